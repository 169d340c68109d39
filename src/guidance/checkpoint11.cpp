/*
 * Raises the event on a layer match alone, and only when something is subscribed.
 */
#include "guidance/checkpoint11.hpp"

void Checkpoint11::describe(hb::Describe<Checkpoint11>&) {}

void Checkpoint11::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.layer == kPlayerLayer && !CheckpointActivated.empty()) CheckpointActivated.raise();
}
