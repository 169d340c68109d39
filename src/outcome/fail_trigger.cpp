/*
 * Shows the zone's own fail panel when the tractor enters while `once` still holds.
 */
#include "outcome/fail_trigger.hpp"

#include "state/completion_steps.hpp"

void FailTrigger::describe(hb::Describe<FailTrigger>& d) {
    d.field("LevelFailPanel", &FailTrigger::LevelFailPanel);
    d.hidden("once", &FailTrigger::once);
}

void FailTrigger::on_first_frame() {
    once = true;
}

void FailTrigger::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag != "Attach" || !once) return;
    LevelFailPanel.activate();
    // Takes the flag itself; this class never sets it to false.
    completion::ask_for_interstitial_once(once);
}
