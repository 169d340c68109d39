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
    hands_->drive(vehicle, 0, 1, 0);
    stuck_for_ = backing_ = 0;
}

bool Driver::towards(SceneObject vehicle, Point goal, float speed_kmh, float tolerance, bool reverse, float dt) {
    return drive(vehicle, goal, goal, speed_kmh, tolerance, reverse, true, dt);
}

bool Driver::along(SceneObject vehicle, Point from, Point goal, float speed_kmh, float tolerance, bool last, float dt) {
    constexpr float lookahead = 5; // metres along the line ahead of the vehicle's foot point
    constexpr float off_line = 10; // further than this from the line: head for the goal
    Vec3 p = vehicle.position();
    float dx = goal.x - from.x, dz = goal.z - from.z;
    float length = std::hypot(dx, dz);
    Point aim = goal;
    if (length > 0.1f) {
        float ux = dx / length, uz = dz / length;
        float t = (p.x - from.x) * ux + (p.z - from.z) * uz;
        float across = std::fabs((p.x - from.x) * uz - (p.z - from.z) * ux);
        float ahead = std::clamp(t, 0.0f, length) + lookahead;
        if (across < off_line && ahead < length) aim = {from.x + ux * ahead, from.z + uz * ahead};
    }
    return drive(vehicle, aim, goal, speed_kmh, tolerance, false, last, dt);
}

bool Driver::drive(SceneObject vehicle, Point aim, Point goal, float speed_kmh, float tolerance, bool reverse,
                   bool slow_in, float dt) {
    VehicleController controller = vehicle.vehicle();
    if (distance(vehicle, goal) <= tolerance) return true;
    Vec3 p = vehicle.position();
    Quat q = vehicle.rotation();
    Vec3 forward = rotate(q, {0, 0, 1});
    Vec3 side_axis = rotate(q, {1, 0, 0}); // positive steering turns the front towards the chassis' +X
    Vec3 to{aim.x - p.x, 0, aim.z - p.z};
    float ahead = dot(to, forward);
    float side = dot(to, side_axis);
    // Steer towards the goal's side: forwards the front turns that way; backing up, the
    // rear swings the way the wheels point.
    float error = std::atan2(side, reverse ? -ahead : ahead);
    float steer = std::clamp(error / full_lock_radians, -1.0f, 1.0f);
    float speed = std::fabs(controller.speed_kmh());
    // Slow down for tight turns and for the last few metres.
    float want = speed_kmh * std::clamp(1.0f - std::fabs(error) / 2.0f, 0.35f, 1.0f);
    if (slow_in) want = std::min(want, 4.0f + 3.0f * distance(vehicle, goal));
    float throttle = std::clamp((want - speed) * 0.25f + 0.25f, 0.0f, 1.0f);
    float brake = speed > want + 3 ? 0.5f : 0.0f;

    // A stall (against a fence, a wheel in a ditch): back out for a moment, then go on.
    if (throttle > 0.3f && speed < 0.5f)
        stuck_for_ += dt;
    else
        stuck_for_ = 0;
    if (stuck_for_ > 3) {
        backing_ = 1.5f;
        stuck_for_ = 0;
    }
    if (backing_ > 0) {
        backing_ -= dt;
        hands_->drive(vehicle, reverse ? 0.6f : -0.6f, 0, -steer);
        return false;
    }
    hands_->drive(vehicle, reverse ? -throttle : throttle, brake, steer);
    return false;
}

} // namespace hb::bot
