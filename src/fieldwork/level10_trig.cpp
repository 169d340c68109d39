/*
 * Entry and exit test the same tag, so the trigger events alone drive the button and no state is
 * kept.
 */
#include "fieldwork/level10_trig.hpp"

void Level10Trig::describe(hb::Describe<Level10Trig>& d) {
    d.field("GrainDropBtn", &Level10Trig::GrainDropBtn);
}

void Level10Trig::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag == "Level10") GrainDropBtn.activate();
}

void Level10Trig::on_trigger_exit(const hb::TriggerInfo& other) {
    if (other.tag == "Level10") GrainDropBtn.deactivate();
}
