/*
 * Cuts wheat, unloads the grain and, on one level, ends the level. `CutterAnim` sets `Lowered`,
 * which decides whether `on_trigger_enter` cuts a stalk and raises `Slider`; `on_update` polls
 * that same slider for the finish. Unloading is a separate chain that does not look at the slider:
 * `RotateGrainDropper` starts `Delay1`, which starts `Delay2`. `on_first_frame` has to run before
 * the ending, because `Delay3` uses the level numbers it read.
 */
#include "fieldwork/particle_system_cutter.hpp"

#include "fieldwork/wheat_threshold.hpp"
#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

namespace {
// The one level that the harvest slider completes by itself.
constexpr int kSliderLevel = 13;
// The value of "Truck" once the harvester has unloaded.
constexpr int kTruckUnloaded = 2;

// Returns an empty handle when the list is too short, so a scene with fewer animators never causes
// a read past the end.
hb::Animator entry(const std::vector<hb::Animator>& list, std::size_t k) {
    return k < list.size() ? list[k] : hb::Animator{};
}
} // namespace

void ParticleSystemCutter::describe(hb::Describe<ParticleSystemCutter>& d) {
    using hb::Need;
    // The count 3 matches the entries used below: 0 and 1 in `CutterAnim`, 2 in
    // `RotateGrainDropper`.
    d.list("anim", &ParticleSystemCutter::anim, 3);
    d.field("WheatStart", &ParticleSystemCutter::WheatStart);
    d.field("Lowered", &ParticleSystemCutter::Lowered);
    d.field("entering", &ParticleSystemCutter::entering);
    d.field("leaving", &ParticleSystemCutter::leaving);
    d.field("GrainDrop", &ParticleSystemCutter::GrainDrop);
    d.field("Slider", &ParticleSystemCutter::Slider);
    d.field("once", &ParticleSystemCutter::once);
    d.field("LevelCompletePanel", &ParticleSystemCutter::LevelCompletePanel);
    d.field("TractorWheat", &ParticleSystemCutter::TractorWheat);
    d.field("HarvesterCam", &ParticleSystemCutter::HarvesterCam);
    d.field("TractorCam", &ParticleSystemCutter::TractorCam);
    d.field("Tractor", &ParticleSystemCutter::Tractor);
    d.field("Harvester", &ParticleSystemCutter::Harvester);
    d.field("LevelCompleteTrigger", &ParticleSystemCutter::LevelCompleteTrigger);
    d.field("GrainBtn", &ParticleSystemCutter::GrainBtn);
    d.field("ArrowTrigger", &ParticleSystemCutter::ArrowTrigger);
    d.field("ThresherBtn", &ParticleSystemCutter::ThresherBtn);
    d.field("ArrowIndicator", &ParticleSystemCutter::ArrowIndicator, Need::Optional);
    d.field("HarvesterTransform", &ParticleSystemCutter::HarvesterTransform);
    d.field("Farmers", &ParticleSystemCutter::Farmers);
    d.hidden("LevelNumber", &ParticleSystemCutter::LevelNumber);
    d.hidden("LevelToBe", &ParticleSystemCutter::LevelToBe);

    d.op("CutterAnim", &ParticleSystemCutter::CutterAnim);
    d.op("RotateGrainDropper", &ParticleSystemCutter::RotateGrainDropper);
}

void ParticleSystemCutter::on_first_frame() {
    once = true;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
}

// `entering` and `leaving` swap on each press, so exactly one branch runs. From the defaults, the
// first press triggers "Activate" and sets `Lowered`, the second triggers "Stop" and clears it,
// and the third acts like the first. If a scene sets both flags to false, a press only hides the
// button.
void ParticleSystemCutter::CutterAnim() {
    if (entering) {
        entry(anim, 0).set_trigger("Activate");
        entry(anim, 1).set_trigger("Activate");
        Lowered = true;
        entering = false;
        leaving = true;
    } else if (leaving) {
        entry(anim, 0).set_trigger("Stop");
        entry(anim, 1).set_trigger("Stop");
        leaving = false;
        Lowered = false;
        entering = true;
    }
    ThresherBtn.deactivate();
}

// A raised cutter leaves the stalk standing, so it can still be cut on a later pass.
void ParticleSystemCutter::on_trigger_enter(const hb::TriggerInfo& other) {
    if (!Lowered || other.tag != "Wheat") return;
    other.other.destroy();
    Slider.set_value(Slider.value() + wheat::kStalkStep);
}

void ParticleSystemCutter::RotateGrainDropper() {
    entry(anim, 2).set_trigger("Activate");
    LevelCompleteTrigger.activate();
    HarvesterCam.deactivate();
    TractorCam.activate();
    // The harvester is put in its parking place before it is frozen, and the button goes before
    // the routine starts, so a second press cannot start a second pour.
    Harvester.set_position(HarvesterTransform.position());
    Harvester.set_rotation(HarvesterTransform.rotation());
    completion::freeze_vehicle(Harvester);
    GrainBtn.deactivate();
    start_routine(Delay1());
}

hb::Routine ParticleSystemCutter::Delay1() {
    co_await hb::wait_seconds(6);
    GrainDrop.play();
    TractorWheat.activate();
    WheatStart.set_trigger("WheatStart");
    start_routine(Delay2());
}

// Its 10 s begin when the grain starts to pour, so the tractor is released 16 s after the
// unloading button was pressed.
hb::Routine ParticleSystemCutter::Delay2() {
    co_await hb::wait_seconds(10);
    hb::prefs().set_int(key::Truck, kTruckUnloaded);
    GrainDrop.stop();
    completion::release_vehicle(Tractor);
    ArrowTrigger.activate();
}

// The slider is tested first, so the stored level number is read only once the total is reached.
// On any other level the method keeps returning here and the component stays enabled.
void ParticleSystemCutter::on_update() {
    if (Slider.value() < wheat::kCompletion) return;
    if (hb::prefs().get_int(key::LevelNumber) != kSliderLevel) return;
    // Stops further updates; otherwise the slider, still above the limit, would start `Delay3`
    // again on the next frame.
    set_enabled(false);
    Farmers.activate();
    completion::freeze_vehicle(Harvester);
    HarvesterCam.deactivate();
    completion::hide_hud();
    start_routine(Delay3());
}

hb::Routine ParticleSystemCutter::Delay3() {
    completion::record_complete(LevelNumber);
    LevelController::runTimer = false;
    co_await hb::wait_seconds(4);
    completion::unlock(LevelNumber, LevelToBe);
    // This ending asks for no interstitial: the flag is spent without a request.
    once = false;
    LevelCompletePanel.activate();
}
