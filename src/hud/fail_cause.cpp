/*
 * Passes the cause text to the current LevelClock when a collider with the matching tag enters;
 * without a clock the report is dropped.
 */
#include "hud/fail_cause.hpp"

#include "hud/level_clock.hpp"

void FailCause::describe(hb::Describe<FailCause>& d) {
    d.field("tag", &FailCause::tag);
    d.field("cause", &FailCause::cause);
}

void FailCause::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag != tag) return;
    if (LevelClock* clock = LevelClock::ins.get()) clock->note_failure(cause);
}
