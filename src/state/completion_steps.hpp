#pragma once
// The shared steps of completing (and failing) a level, as each completing behaviour
// strings them together in its own order. Every step tolerates an empty reference: a
// missing vehicle, HUD or ad manager is skipped and the rest of the sequence goes on.
#include "platform/platform.hpp"

namespace completion {

// The HUD and the ad manager live in rooms above the floor; those rooms name them here when
// they register their classes. Until then the steps that need them skip, as they skip a
// missing manager.
// The HUD root every completion hides (the outcome room's `LevelCompleteManager.ins.ui`).
void find_hud_with(hb::SceneObject (*hud)());
// Asks the ads room's ad manager for an interstitial, skipping when there is none.
void ask_for_interstitial_with(void (*ask)());

// Disables the vehicle controller, then makes the rigid body kinematic.
void freeze_vehicle(hb::SceneObject vehicle);
// Enables the vehicle controller, then makes the rigid body non-kinematic.
void release_vehicle(hb::SceneObject vehicle);
// The loading places release the body first, then the controller.
void release_vehicle_body_first(hb::SceneObject vehicle);
// Deactivates the HUD root, when there is one.
void hide_hud();
// Records "Complete" followed by the level number.
void record_complete(int level);
// Stores "LevelUnlocked" := `level` when `level` is at least `unlocked_at_start` (the value
// the behaviour read on its first frame), so the stored value never goes down.
void unlock(int level, int unlocked_at_start);
// Asks the ad manager for an interstitial; skipped when there is no ad manager.
void ask_for_interstitial();
// Asks for the one interstitial an ending owes while `once` says it is still owed, and
// spends it: a second pass through the ending asks for none.
void ask_for_interstitial_once(bool& once);

} // namespace completion
