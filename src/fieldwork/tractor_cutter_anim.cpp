#include "fieldwork/tractor_cutter_anim.hpp"

#include <array>

#include "fieldwork/wheat_threshold.hpp"
#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

namespace {
// A straw drop shows while the slider value, widened to double, lies in [low, high]. With
// 0.02 added per stalk in single precision exactly one stalk's total lands in each window:
// the 273rd (5.459996) in the first, the 522nd (10.440049) in the second.
struct StrawDropWindow {
    std::size_t element;
    double low;
    double high;
};
constexpr std::array<StrawDropWindow, 2> kStrawDrops{{
    {0, 5.44, 5.46},
    {1, 10.44, 10.46},
}};
// The straw drop shown at completion.
constexpr std::size_t kLastStrawDrop = 2;

hb::SceneObject entry(const std::vector<hb::SceneObject>& list, std::size_t k) {
    return k < list.size() ? list[k] : hb::SceneObject{};
}
} // namespace

void TractorCutterAnim::describe(hb::Describe<TractorCutterAnim>& d) {
    d.field("anim", &TractorCutterAnim::anim);
    d.field("cutter_Button", &TractorCutterAnim::cutter_Button);
    d.field("lowered", &TractorCutterAnim::lowered);
    d.field("WheatSlider", &TractorCutterAnim::WheatSlider);
    d.list("StrawDrops", &TractorCutterAnim::StrawDrops, 3);
    d.field("once", &TractorCutterAnim::once);
    d.field("LevelComplete", &TractorCutterAnim::LevelComplete);
    d.field("ButtonActivator", &TractorCutterAnim::ButtonActivator);
    d.field("Tractor", &TractorCutterAnim::Tractor);
    d.field("TractorCam", &TractorCutterAnim::TractorCam);
    d.field("Farmer", &TractorCutterAnim::Farmer);
    d.hidden("LevelNumber", &TractorCutterAnim::LevelNumber);
    d.hidden("LevelToBe", &TractorCutterAnim::LevelToBe);

    d.op("TractorCutterDown", &TractorCutterAnim::TractorCutterDown);
}

void TractorCutterAnim::on_first_frame() {
    lowered = false;
    once = true;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
}

void TractorCutterAnim::TractorCutterDown() {
    anim.set_trigger("TractorCutterDown");
    cutter_Button.deactivate();
    lowered = true;
    ButtonActivator.deactivate();
}

void TractorCutterAnim::on_trigger_enter(const hb::TriggerInfo& other) {
    if (!lowered || other.tag != "Wheat") return;
    other.other.destroy();
    WheatSlider.set_value(WheatSlider.value() + wheat::kStalkStep);
}

void TractorCutterAnim::on_update() {
    for (const StrawDropWindow& drop : kStrawDrops) {
        double total = WheatSlider.value();
        if (total >= drop.low && total <= drop.high) entry(StrawDrops, drop.element).activate();
    }
    if (WheatSlider.value() < wheat::kCompletion) return;
    set_enabled(false);
    // Stored before the wait, so leaving the level during it keeps the unlock.
    completion::unlock(LevelNumber, LevelToBe);
    entry(StrawDrops, kLastStrawDrop).activate();
    Farmer.activate();
    // Only the controller stops here: the tractor's body is left free, not kinematic.
    Tractor.vehicle().set_enabled(false);
    Tractor.rigid_body().set_kinematic(false);
    TractorCam.deactivate();
    completion::hide_hud();
    start_routine(Delay());
}

hb::Routine TractorCutterAnim::Delay() {
    completion::record_complete(LevelNumber);
    LevelController::runTimer = false;
    co_await hb::wait_seconds(4);
    LevelComplete.activate();
    completion::ask_for_interstitial_once(once);
}
