#pragma once
// Which of the scene's things the player's controls reach.
//
// The driven vehicle: the vehicle the view's chase camera follows (the followed object or
// its nearest ancestor with a vehicle controller); without one, the last active chase
// camera's; failing both, the first enabled vehicle controller on an active object.
//
// The pause key: Escape (or the gamepad's Start) presses the scene's pause button, the
// first active, interactable button with a binding to an operation named "Pause". While the
// game is paused (time scale 0) it presses the first such button bound to "Back" instead,
// which resumes. Buttons wired only in code (click listeners) cannot be found this way.
#include <string_view>

#include "engine/core/world.hpp"

namespace hb::desktop {

class GameControls {
public:
    static SceneObject driven_vehicle(engine::World& world, SceneObject view_camera);
    static SceneObject button_calling(engine::World& world, std::string_view operation);
    static SceneObject pause_button(engine::World& world, bool game_paused);
};

} // namespace hb::desktop
