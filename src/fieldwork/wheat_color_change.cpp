/*
 * Counts sprayed stalks and ends the level when the total is reached. `StartSpray` sets `spray`,
 * without which `on_trigger_enter` ignores the wheat; each accepted stalk raises `WheatSprayed`,
 * which `on_update` compares with the limit before it starts `Delay3`. The level numbers read in
 * `on_first_frame` are used only in that ending.
 */
#include "fieldwork/wheat_color_change.hpp"

#include "fieldwork/wheat_threshold.hpp"
#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

void WheatColorChange::describe(hb::Describe<WheatColorChange>& d) {
    d.hidden("rend", &WheatColorChange::rend);
    d.field("LevelComplete", &WheatColorChange::LevelComplete);
    d.field("Farmers", &WheatColorChange::Farmers);
    d.field("Tractor", &WheatColorChange::Tractor);
    d.field("TractorCam", &WheatColorChange::TractorCam);
    d.field("Mat", &WheatColorChange::Mat);
    d.hidden("spray", &WheatColorChange::spray);
    d.field("Spray", &WheatColorChange::Spray);
    d.field("spraybtn", &WheatColorChange::spraybtn);
    d.hidden("WheatSprayed", &WheatColorChange::WheatSprayed);
    d.field("Slider", &WheatColorChange::Slider);
    d.hidden("LevelNumber", &WheatColorChange::LevelNumber);
    d.hidden("LevelToBe", &WheatColorChange::LevelToBe);
    d.field("once", &WheatColorChange::once);

    d.op("StartSpray", &WheatColorChange::StartSpray);
}

void WheatColorChange::on_first_frame() {
    once = true;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
}

void WheatColorChange::StartSpray() {
    Spray.activate();
    spray = true;
    spraybtn.deactivate();
}

// Wheat entered before the spray is on keeps its collider, so it can still be counted later.
void WheatColorChange::on_trigger_enter(const hb::TriggerInfo& other) {
    if (!spray || other.tag != "Wheat") return;
    // Sprayed once: the stalk reports no further entries.
    other.other.collider().set_enabled(false);
    rend = other.other.renderer();
    rend.set_shared_material(Mat);
    WheatSprayed += wheat::kStalkStep;
    // The slider only displays the total. The finish is judged on `WheatSprayed`, so the slider's
    // range cannot hold it back.
    Slider.set_value(WheatSprayed);
}

void WheatColorChange::on_update() {
    if (WheatSprayed < wheat::kCompletion) return;
    // The total never falls, so without this every later frame would start another `Delay3`.
    set_enabled(false);
    Farmers.activate();
    completion::freeze_vehicle(Tractor);
    TractorCam.deactivate();
    completion::hide_hud();
    start_routine(Delay3());
}

hb::Routine WheatColorChange::Delay3() {
    completion::record_complete(LevelNumber);
    LevelController::runTimer = false;
    co_await hb::wait_seconds(0.1f);
    LevelComplete.activate();
    completion::unlock(LevelNumber, LevelToBe);
    completion::ask_for_interstitial_once(once);
}
