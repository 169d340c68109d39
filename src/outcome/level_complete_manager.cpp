/*
 * Counts worked field patches in the static `i` and completes the level once the count passes the
 * limit. Each frame `on_update` copies the count to the slider and tests it; the first frame over
 * the limit starts the routine `LevelComplete` and ends the updates. `on_first_frame` has to come
 * first, because the marker choice and the unlock use the level numbers it reads.
 */
#include "outcome/level_complete_manager.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/events.hpp"
#include "state/keys.hpp"

// Being static, the count outlives the scene's objects, so `on_first_frame` has to put it back to
// 0.
int LevelCompleteManager::i = 0;
hb::Ref<LevelCompleteManager> LevelCompleteManager::ins;

namespace {
// The manager's own object counts an entry only when it carries one of these tags.
constexpr std::array<std::string_view, 5> kCountingTags{"Rower", "SeedLine", "SeedDrop", "WaterTank", "PestTank"};
// The levels played on a field, whose markers are shown.
constexpr std::array<int, 7> kFieldLevels{1, 2, 3, 4, 5, 6, 13};
// More than this many worked patches complete the level.
constexpr int kPatchesBeforeCompletion = 43;
} // namespace

void LevelCompleteManager::describe(hb::Describe<LevelCompleteManager>& d) {
    using hb::Need;
    d.field("LevelCompletePanel", &LevelCompleteManager::LevelCompletePanel);
    d.field("Farmers", &LevelCompleteManager::Farmers);
    d.field("Harvester", &LevelCompleteManager::Harvester, Need::Optional);
    d.field("Tractor", &LevelCompleteManager::Tractor, Need::Optional);
    d.field("HarvesterCam", &LevelCompleteManager::HarvesterCam, Need::Optional);
    d.field("TractorCam", &LevelCompleteManager::TractorCam, Need::Optional);
    d.field("ui", &LevelCompleteManager::ui);
    d.global("i", &LevelCompleteManager::i, 0);
    d.field("Slider", &LevelCompleteManager::Slider);
    d.hidden("LevelNumber", &LevelCompleteManager::LevelNumber);
    d.hidden("LevelToBe", &LevelCompleteManager::LevelToBe);
    d.field("FarmIndicators", &LevelCompleteManager::FarmIndicators);
    d.field("once", &LevelCompleteManager::once);
    d.field("ratebtn", &LevelCompleteManager::ratebtn, Need::Optional);
    d.field("ratePanal", &LevelCompleteManager::ratePanal, Need::Optional);
    d.field("thanksForUrRating", &LevelCompleteManager::thanksForUrRating, Need::Optional);
    d.field("rating", &LevelCompleteManager::rating, Need::Optional);
    d.global("ins", &LevelCompleteManager::ins, hb::Ref<LevelCompleteManager>{});
    d.hidden("farmIndicatorHide", &LevelCompleteManager::farmIndicatorHide);
}

void LevelCompleteManager::on_first_frame() {
    ins = this;
    once = true;
    i = 0;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
    hb::analytics().custom_event(event::start(LevelNumber));
}

void LevelCompleteManager::on_update() {
    Slider.set_value(static_cast<float>(i));
    // With a limit of 43, a count of 43 does not pass yet and 44 does.
    if (i > kPatchesBeforeCompletion) {
        start_routine(LevelComplete());
        // `i` stays above the limit, so another update would start the routine again. The routine
        // itself goes on while the behaviour is disabled.
        set_enabled(false);
        return;
    }
    // Done once per load, as the level number is not read again. Level 13 is in the list and shows
    // the markers; level 7 is not and hides them.
    if (!farmIndicatorHide) {
        bool field_level = std::find(kFieldLevels.begin(), kFieldLevels.end(), LevelNumber) != kFieldLevels.end();
        FarmIndicators.set_active(field_level);
        farmIndicatorHide = true;
    }
}

// Trigger moments also reach a disabled behaviour, so `i` can still rise after completion, but the
// slider then changes only from here.
void LevelCompleteManager::on_trigger_enter(const hb::TriggerInfo&) {
    // The manager's own tag decides, whatever enters.
    std::string own = object().tag();
    if (std::find(kCountingTags.begin(), kCountingTags.end(), own) == kCountingTags.end()) return;
    ++i;
    Slider.set_value(static_cast<float>(i));
}

// Everything up to the wait runs at once, inside the `on_update` call that starts it, so the
// countdown flag and the HUD change in that same frame.
hb::Routine LevelCompleteManager::LevelComplete() {
    LevelController::runTimer = false;
    HarvesterCam.deactivate();
    TractorCam.deactivate();
    Farmers.activate();
    ui.deactivate();
    completion::freeze_vehicle(Harvester);
    completion::freeze_vehicle(Tractor);
    co_await hb::wait_seconds(0.1f);
    LevelCompletePanel.activate();
    completion::unlock(LevelNumber, LevelToBe);
    completion::ask_for_interstitial_once(once);
}
