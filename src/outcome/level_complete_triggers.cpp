/*
 * Ends the level when the loaded vehicle enters the zone. The entry freezes the vehicle and closes
 * the zone, then `Delay` hides the HUD a frame later and hands over to `LevelComplete`, which
 * records the result, shows the panel and unlocks. `DelayForAnim` and `DelayForAnim2` form a
 * second chain, which the trigger never starts.
 */
#include "outcome/level_complete_triggers.hpp"

#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

namespace {
// The last level: its zone also offers a next button.
constexpr int kLastLevel = 15;
} // namespace

void LevelCompleteTriggers::describe(hb::Describe<LevelCompleteTriggers>& d) {
    using hb::Need;
    d.field("Tractor", &LevelCompleteTriggers::Tractor);
    d.field("LevelComp", &LevelCompleteTriggers::LevelComp);
    d.field("TractorTransform", &LevelCompleteTriggers::TractorTransform, Need::Optional);
    d.field("Particles", &LevelCompleteTriggers::Particles);
    d.field("WrenCam", &LevelCompleteTriggers::WrenCam);
    d.field("Cam", &LevelCompleteTriggers::Cam, Need::Optional);
    d.field("WheatFloor", &LevelCompleteTriggers::WheatFloor);
    d.field("Farmers", &LevelCompleteTriggers::Farmers);
    d.field("nextBtn", &LevelCompleteTriggers::nextBtn);
    d.hidden("LevelNumber", &LevelCompleteTriggers::LevelNumber);
    d.hidden("LevelToBe", &LevelCompleteTriggers::LevelToBe);
    d.field("Anim", &LevelCompleteTriggers::Anim, Need::Optional);
    d.field("AnimWheat", &LevelCompleteTriggers::AnimWheat);
    d.field("isonce", &LevelCompleteTriggers::isonce);

    d.routine("DelayForAnim", &LevelCompleteTriggers::DelayForAnim);
    d.routine("DelayForAnim2", &LevelCompleteTriggers::DelayForAnim2);
}

void LevelCompleteTriggers::on_first_frame() {
    isonce = true;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
}

void LevelCompleteTriggers::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag != "FillTrigger") return;
    completion::freeze_vehicle(Tractor);
    // This is what prevents a second entry; `isonce` concerns only the interstitial. The object
    // itself is kept, because destroying it would end the routines started from here.
    object().collider().set_enabled(false);
    object().renderer().set_enabled(false);
    if (LevelNumber == kLastLevel) nextBtn.activate();
    start_routine(Delay());
}

hb::Routine LevelCompleteTriggers::Delay() {
    // A wait of 0 still resumes on the next frame, never in the current one.
    co_await hb::wait_seconds(0);
    completion::hide_hud();
    start_routine(LevelComplete());
}

// Runs up to its wait in the same frame in which `Delay` hides the HUD.
hb::Routine LevelCompleteTriggers::LevelComplete() {
    completion::record_complete(LevelNumber);
    LevelController::runTimer = false;
    WrenCam.deactivate();
    Farmers.activate();
    completion::freeze_vehicle(Tractor);
    co_await hb::wait_seconds(0.1f);
    LevelComp.activate();
    completion::ask_for_interstitial_once(isonce);
    completion::unlock(LevelNumber, LevelToBe);
}

hb::Routine LevelCompleteTriggers::DelayForAnim() {
    co_await hb::wait_seconds(5);
    AnimWheat.set_trigger("WheatEmpty");
    Particles.activate();
    WheatFloor.activate();
    start_routine(DelayForAnim2());
}

// The wait counts from the start of the pouring, so the panel comes about 15.1 s after
// `DelayForAnim` began: 5 + 10 + 0.1.
hb::Routine LevelCompleteTriggers::DelayForAnim2() {
    co_await hb::wait_seconds(10);
    Particles.deactivate();
    WrenCam.deactivate();
    Farmers.activate();
    co_await hb::wait_seconds(0.1f);
    LevelComp.activate();
    completion::unlock(LevelNumber, LevelToBe);
}
