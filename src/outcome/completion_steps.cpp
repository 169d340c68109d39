/*
 * Carries out the single steps of an ending on the vehicle, HUD and preferences it is handed or
 * looks up. No state is kept here: the caller owns the `once` flag and the unlock value.
 */
#include "outcome/completion_steps.hpp"

#include "ads/google_ads_plugin.hpp"
#include "outcome/level_complete_manager.hpp"
#include "state/events.hpp"
#include "state/keys.hpp"

namespace completion {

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
    if (LevelCompleteManager* manager = LevelCompleteManager::ins.get()) manager->ui.deactivate();
}

void record_complete(int level) {
    hb::analytics().custom_event(event::complete(level));
}

void unlock(int level, int unlocked_at_start) {
    // With 5 unlocked at the start, finishing level 5 stores 5, while replaying level 3 writes
    // nothing.
    if (level >= unlocked_at_start) hb::prefs().set_int(key::LevelUnlocked, level);
}

void ask_for_interstitial() {
    if (hb::Ref<GoogleAdsPlugin> ads = GoogleAdsPlugin::Instance()) ads->ShowInterstitial();
}

void ask_for_interstitial_once(bool& once) {
    if (!once) return;
    ask_for_interstitial();
    // Spent even when no ad manager was there to ask.
    once = false;
}

} // namespace completion
