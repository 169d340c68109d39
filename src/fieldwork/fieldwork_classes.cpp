/*
 * Enters the fieldwork behaviours in the class table it is given, pairing each C++ type with a
 * text name.
 */
#include "fieldwork/color_manager.hpp"
#include "fieldwork/farm2.hpp"
#include "fieldwork/farm_shapes.hpp"
#include "fieldwork/level10_trig.hpp"
#include "fieldwork/level3carriage_fill.hpp"
#include "fieldwork/outside_field_trigger.hpp"
#include "fieldwork/parent_tyre.hpp"
#include "fieldwork/particle_system_cutter.hpp"
#include "fieldwork/thresher_control.hpp"
#include "fieldwork/tractor_cutter_anim.hpp"
#include "fieldwork/unload_gate.hpp"
#include "fieldwork/wheat_color_change.hpp"
#include "game_classes.hpp"
#include "platform/platform.hpp"

// A platform header with any other version number stops the build here.
static_assert(hb::platform_version == 1, "the fieldwork room is written against platform 1");

// Each name is a separate string literal spelled like its class. Renaming a class in C++ therefore
// leaves its registered name unchanged until the literal is edited too.
void add_fieldwork_classes(hb::ClassTable& table) {
    table.add<FarmShapes>("FarmShapes");
    table.add<Farm2>("Farm2");
    table.add<ColorManager>("ColorManager");
    table.add<WheatColorChange>("WheatColorChange");
    table.add<ParticleSystemCutter>("ParticleSystemCutter");
    table.add<TractorCutterAnim>("TractorCutterAnim");
    table.add<ThresherControl>("ThresherControl");
    table.add<OutsideFieldTrigger>("OutsideFieldTrigger");
    table.add<Level10Trig>("Level10Trig");
    table.add<ParentTyre>("ParentTyre");
    table.add<Level3carriageFill>("Level3carriageFill");
    table.add<UnloadGate>("UnloadGate");
}
