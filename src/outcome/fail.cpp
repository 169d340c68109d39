#include "outcome/fail.hpp"

#include "frontend/sfx_handler.hpp"
#include "state/level_controller.hpp"

namespace {
constexpr float kStopWatchBonus = 30;  // seconds added to the countdown
constexpr float kPickupEffectLife = 2; // seconds the effect copy stays
} // namespace

void fail::describe(hb::Describe<fail>& d) {
    d.field("showAds", &fail::showAds);
    d.field("collet", &fail::collet);
}

void fail::on_first_frame() {
    showAds = true;
}

void fail::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag == "fail" && showAds) {
        if (LevelController* controller = LevelController::current()) controller->show_fail_panel();
        showAds = false;
    }
    if (other.tag == "StopWatch") {
        if (LevelController* controller = LevelController::current()) controller->add_time(kStopWatchBonus);
        // The stop watch's handle goes empty once it is destroyed: take its place first.
        hb::Vec3 where = other.other.position();
        other.other.destroy();
        hb::SceneObject effect = hb::instantiate(collet, where, hb::Quat{});
        effect.destroy_after(kPickupEffectLife);
        if (SFXHandler* sfx = SFXHandler::ins.get()) sfx->PlayByName("pickup");
    }
}
