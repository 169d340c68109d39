/*
 * Registers the level scene's behaviours under their names and lets code that knows only
 * `LevelController` reach the `Cutter`.
 */
#include "game_classes.hpp"
#include "level/button_activator.hpp"
#include "level/cutter.hpp"
#include "level/equipment_attach.hpp"
#include "level/tractor_attach_trigger.hpp"
#include "platform/platform.hpp"

static_assert(hb::platform_version == 1, "the level room is written against platform 1");

void add_level_classes(hb::ClassTable& table) {
    table.add<Cutter>("Cutter");
    table.add<EquipmentAttach>("EquipmentAttach");
    table.add<ButtonActivator>("ButtonActivator");
    table.add<TractorAttachTrigger>("TractorAttachTrigger");
    // Reads `Cutter::ins` at each call, so no controller pointer is kept.
    LevelController::find_current_with([]() -> LevelController* { return Cutter::ins.get(); });
}
