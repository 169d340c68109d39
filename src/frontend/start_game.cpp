/*
 * Schedules Starting by its registered name on the first frame; when the wait ends, it loads the
 * menu scene.
 */
#include "frontend/start_game.hpp"

#include "state/scenes.hpp"

void StartGame::describe(hb::Describe<StartGame>& d) {
    d.op("Starting", &StartGame::Starting);
}

void StartGame::on_first_frame() {
    call_later("Starting", 4);
}

void StartGame::Starting() {
    hb::load_scene(scene::MainMenu);
}
