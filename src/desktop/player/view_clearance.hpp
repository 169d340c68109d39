#pragma once
// Keeps the player's eye out of buildings, fences, trees and the hills: a chase view whose
// eye a solid hides from the vehicle (a zoomed-out or turned view by the barn, the rig
// swung behind a wall) is brought in along the line to the vehicle, to `margin` in front of
// the first solid on it, looking the same way. Only the view moves, never the rig the game
// sees (as with the player's turn and zoom). A view without a chase target is left alone.
#include "desktop/draw/view_camera.hpp"
#include "engine/physics/bullet_physics.hpp"

namespace hb::desktop {

class ViewClearance {
public:
    static constexpr float margin = 0.6f; // metres: the near plane (0.3 m) stays out of the wall

    static View keep_clear(const View& v, engine::World& world, const engine::BulletPhysics& physics);
};

} // namespace hb::desktop
