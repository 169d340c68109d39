/*
 * Registers the behaviours that end a level under their names and tells the shared completion
 * steps how to find the HUD.
 */
#include "game_classes.hpp"
#include "outcome/fail.hpp"
#include "outcome/fail_trigger.hpp"
#include "outcome/level_complete_manager.hpp"
#include "outcome/level_complete_triggers.hpp"
#include "platform/platform.hpp"
#include "state/completion_steps.hpp"

static_assert(hb::platform_version == 1, "the outcome room is written against platform 1");

void add_outcome_classes(hb::ClassTable& table) {
    table.add<LevelCompleteManager>("LevelCompleteManager");
    table.add<LevelCompleteTriggers>("LevelCompleteTriggers");
    table.add<FailTrigger>("FailTrigger");
    table.add<fail>("fail");
    completion::find_hud_with([] {
        // Looked up at each call; without a live manager the result is an empty object.
        LevelCompleteManager* manager = LevelCompleteManager::ins.get();
        return manager ? manager->ui : hb::SceneObject{};
    });
}
