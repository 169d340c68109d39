/*
 * Enters the ten front-end classes in the class table, each under a string equal to its type name,
 * including the lower-case `soundd`.
 */
#include "frontend/debug_canvas.hpp"
#include "frontend/fps_display.hpp"
#include "frontend/level_manager.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/menu_manager.hpp"
#include "frontend/sfx_handler.hpp"
#include "frontend/share.hpp"
#include "frontend/sound_cue.hpp"
#include "frontend/soundd.hpp"
#include "frontend/start_game.hpp"
#include "game_classes.hpp"
#include "platform/platform.hpp"

// Stops the build if the platform's version number is not 1, rather than letting a mismatch show
// up at run time.
static_assert(hb::platform_version == 1, "the frontend room is written against platform 1");

void add_frontend_classes(hb::ClassTable& table) {
    table.add<StartGame>("StartGame");
    table.add<MainMenu>("MainMenu");
    table.add<MenuManager>("MenuManager");
    table.add<LevelManager>("LevelManager");
    table.add<SFXHandler>("SFXHandler");
    table.add<soundd>("soundd");
    table.add<SoundCue>("SoundCue");
    table.add<Share>("Share");
    table.add<FPSDisplay>("FPSDisplay");
    table.add<DebugCanvas>("DebugCanvas");
}
