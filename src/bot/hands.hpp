#pragma once
// How the autopilot's decisions reach the game, and how it lets the game go on. Headless,
// its hands act at once on the vehicle controller and the button (DirectHands); in the
// window they are the player's keys and mouse, a reaction time later.
#include "platform/scene_object.hpp"

namespace hb::bot {

class Hands {
public:
    virtual ~Hands() = default;
    // What the driver of `vehicle` wants this frame: throttle -1 (reverse) to 1, brake 0 to
    // 1, steering -1 to 1. It holds until the next call.
    virtual void drive(SceneObject vehicle, float throttle, float brake, float steer) = 0;
    // Presses a visible, usable button; true once the press has happened. Hands that take
    // time to reach it answer false until then and are asked again each frame about the
    // same button, which may be gone by then (the press closed its menu).
    virtual bool press(SceneObject button) = 0;
    // One frame of the game passes; false when it cannot go on (its window was closed).
    virtual bool frame() = 0;
};

} // namespace hb::bot
