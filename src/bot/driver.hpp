#pragma once
// Steers a vehicle towards a point as a player would with the keys: throttle to hold a
// speed, steer by the angle to the goal, brake near it. It reads only where the vehicle is
// and which way it faces, and sends its input through the autopilot's hands.
#include "bot/hands.hpp"
#include "bot/plan.hpp"
#include "platform/scene_object.hpp"

namespace hb::bot {

class Driver {
public:
    explicit Driver(Hands& hands) : hands_(&hands) {}

    // One frame of driving towards `goal`; true once within `tolerance` metres.
    // Reversing drives backwards, aiming the vehicle's rear at the goal.
    bool towards(SceneObject vehicle, Point goal, float speed_kmh, float tolerance, bool reverse, float dt);
    // The same along the line from `from` to `goal`: it steers for a point a few metres
    // ahead on the line, so it closes on the line instead of cutting towards the goal.
    // A waypoint on the way (`last` false) is passed at speed.
    bool along(SceneObject vehicle, Point from, Point goal, float speed_kmh, float tolerance, bool last, float dt);
    void stop(SceneObject vehicle);
    // Metres on the ground from the vehicle to the goal.
    static float distance(SceneObject vehicle, Point goal);
    // The goal is behind the vehicle and within `metres`: a waypoint it has gone past.
    static bool behind(SceneObject vehicle, Point goal, float metres);

private:
    bool drive(SceneObject vehicle, Point aim, Point goal, float speed_kmh, float tolerance, bool reverse, bool slow_in,
               float dt);

    Hands* hands_;
    float stuck_for_ = 0; // seconds at a standstill while trying to move
    float backing_ = 0;   // seconds left of backing out of a stall
};

} // namespace hb::bot
