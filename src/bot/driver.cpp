#include "bot/driver.hpp"

#include <algorithm>
#include <cmath>

namespace hb::bot {

namespace {
constexpr float full_lock_radians = 0.6f; // an error this large steers at full lock
}

float Driver::distance(SceneObject vehicle, Point goal) {
    Vec3 p = vehicle.position();
    return std::hypot(goal.x - p.x, goal.z - p.z);
}

bool Driver::behind(SceneObject vehicle, Point goal, float metres) {
    Vec3 p = vehicle.position();
    Vec3 forward = rotate(vehicle.rotation(), {0, 0, 1});
    Vec3 to{goal.x - p.x, 0, goal.z - p.z};
    return dot(to, forward) < 0 && distance(vehicle, goal) < metres;
}

void Driver::stop(SceneObject vehicle) {
    vehicle.vehicle().set_input(0, 1, 0);
    stuck_for_ = backing_ = 0;
}

bool Driver::towards(SceneObject vehicle, Point goal, float speed_kmh, float tolerance, bool reverse, float dt) {
    VehicleController controller = vehicle.vehicle();
    if (distance(vehicle, goal) <= tolerance) return true;
    Vec3 p = vehicle.position();
    Quat q = vehicle.rotation();
    Vec3 forward = rotate(q, {0, 0, 1});
    Vec3 side_axis = rotate(q, {1, 0, 0}); // positive steering turns the front towards the chassis' +X
    Vec3 to{goal.x - p.x, 0, goal.z - p.z};
    float ahead = dot(to, forward);
    float side = dot(to, side_axis);
    // Forwards, steer towards the goal's side; backing up, the rear swings against the
    // wheels, so steer the other way.
    float error = std::atan2(side, reverse ? -ahead : ahead);
    float steer = std::clamp((reverse ? -error : error) / full_lock_radians, -1.0f, 1.0f);
    float speed = std::fabs(controller.speed_kmh());
    // Slow down for tight turns and for the last few metres.
    float want = speed_kmh * std::clamp(1.0f - std::fabs(error) / 2.0f, 0.35f, 1.0f);
    want = std::min(want, 4.0f + 3.0f * distance(vehicle, goal));
    float throttle = std::clamp((want - speed) * 0.25f + 0.25f, 0.0f, 1.0f);
    float brake = speed > want + 3 ? 0.5f : 0.0f;

    // A stall (against a fence, a wheel in a ditch): back out for a moment, then go on.
    if (throttle > 0.3f && speed < 0.5f) stuck_for_ += dt;
    else stuck_for_ = 0;
    if (stuck_for_ > 3) {
        backing_ = 1.5f;
        stuck_for_ = 0;
    }
    if (backing_ > 0) {
        backing_ -= dt;
        controller.set_input(reverse ? 0.6f : -0.6f, 0, -steer);
        return false;
    }
    controller.set_input(reverse ? -throttle : throttle, brake, steer);
    return false;
}

} // namespace hb::bot
