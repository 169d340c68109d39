/*
 * Enters the completing and failing behaviours in the class table; each `add` also records which
 * moments the class overrides.
 */
#include "game_classes.hpp"
#include "outcome/fail.hpp"
#include "outcome/fail_trigger.hpp"
#include "outcome/level_complete_manager.hpp"
#include "outcome/level_complete_triggers.hpp"

void add_outcome_classes(hb::ClassTable& table) {
    table.add<LevelCompleteManager>("LevelCompleteManager");
    table.add<LevelCompleteTriggers>("LevelCompleteTriggers");
    table.add<FailTrigger>("FailTrigger");
    table.add<fail>("fail");
}
