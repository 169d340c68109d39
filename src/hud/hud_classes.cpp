/*
 * Adds the hud behaviours to the class table it is given, each under its C++ class name;
 * add_game_classes calls it last, after the other directories.
 */
#include "game_classes.hpp"
#include "hud/best_time_record.hpp"
#include "hud/countdown_warning.hpp"
#include "hud/fail_cause.hpp"
#include "hud/level_clock.hpp"
#include "hud/level_grid.hpp"
#include "hud/level_report.hpp"
#include "hud/left_mark.hpp"
#include "hud/level_sections.hpp"
#include "hud/panel_closer.hpp"
#include "hud/progress_count.hpp"
#include "hud/shown_with.hpp"
#include "hud/steering_mode_label.hpp"
#include "hud/wheat_left.hpp"
#include "platform/platform.hpp"

// Compilation stops here when the platform version is not 1, so a platform change cannot reach the
// hud classes unnoticed.
static_assert(hb::platform_version == 1, "the hud room is written against platform 1");

// A behaviour added to this directory needs its header above and a line here to be registered.
void add_hud_classes(hb::ClassTable& table) {
    table.add<ProgressCount>("ProgressCount");
    table.add<SteeringModeLabel>("SteeringModeLabel");
    table.add<CountdownWarning>("CountdownWarning");
    table.add<LevelClock>("LevelClock");
    table.add<FailCause>("FailCause");
    table.add<LevelReport>("LevelReport");
    table.add<PanelCloser>("PanelCloser");
    table.add<ShownWith>("ShownWith");
    table.add<LevelSections>("LevelSections");
    table.add<BestTimeRecord>("BestTimeRecord");
    table.add<LevelGrid>("LevelGrid");
    table.add<LeftMark>("LeftMark");
    table.add<WheatLeft>("WheatLeft");
}
