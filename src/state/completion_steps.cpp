/*
 * Holds the small steps that a level's ending strings together. The HUD and ad steps go through
 * two function pointers set at registration, so this code needs no knowledge of the rooms behind
 * them.
 */
#include "state/completion_steps.hpp"

#include "state/events.hpp"
#include "state/keys.hpp"

namespace completion {

namespace {
hb::SceneObject (*find_hud)() = nullptr;
void (*ask_ads)() = nullptr;
} // namespace

void find_hud_with(hb::SceneObject (*hud)()) {
    find_hud = hud;
}

void ask_for_interstitial_with(void (*ask)()) {
    ask_ads = ask;
}

void freeze_vehicle(hb::SceneObject vehicle) {
    vehicle.vehicle().set_enabled(false);
    vehicle.rigid_body().set_kinematic(true);
}

void release_vehicle(hb::SceneObject vehicle) {
    vehicle.vehicle().set_enabled(true);
    vehicle.rigid_body().set_kinematic(false);
}

void release_vehicle_body_first(hb::SceneObject vehicle) {
    vehicle.rigid_body().set_kinematic(false);
    vehicle.vehicle().set_enabled(true);
}

void hide_hud() {
    if (find_hud) find_hud().deactivate();
}

void record_complete(int level) {
    hb::analytics().custom_event(event::complete(level));
}

void unlock(int level, int unlocked_at_start) {
    // With 3 read at the start, completing level 2 writes nothing and completing level 3 stores 3.
    if (level >= unlocked_at_start) hb::prefs().set_int(key::LevelUnlocked, level);
}

void ask_for_interstitial() {
    if (ask_ads) ask_ads();
}

void ask_for_interstitial_once(bool& once) {
    if (!once) return;
    ask_for_interstitial();
    // Spent even when no asker is installed.
    once = false;
}

} // namespace completion
