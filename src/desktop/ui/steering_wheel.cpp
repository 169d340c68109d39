/*
 * Turns pointer drags, or a steering target when nobody holds the wheel, into a clamped wheel
 * angle. A drag adds the change in the pointer's angle round the centre, so taking hold does not
 * make the wheel jump.
 */
#include "desktop/ui/steering_wheel.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
constexpr float degrees = 180.0f / 3.14159265f;
float pointer_angle(const Rect& r, float x, float y) {
    // Window y grows downward, so a growing angle turns clockwise on screen.
    return std::atan2(y - r.centre_y(), x - r.centre_x()) * degrees;
}
} // namespace

bool SteeringWheel::grab(const Rect& r, float x, float y) {
    float dx = x - r.centre_x(), dy = y - r.centre_y(), radius = r.width() * 0.5f;
    if (dx * dx + dy * dy > radius * radius) return false;
    held_ = true;
    pointer_angle_ = pointer_angle(r, x, y);
    return true;
}

void SteeringWheel::drag(const Rect& r, float x, float y) {
    if (!held_) return;
    float a = pointer_angle(r, x, y);
    // Takes the short way across the seam: from 179 to -179 degrees the difference of -358 becomes
    // 2.
    float delta = std::remainder(a - pointer_angle_, 360.0f);
    // Stored even when the wheel is at its stop, so dragging back turns it at once.
    pointer_angle_ = a;
    angle_ = std::clamp(angle_ + delta, -max_degrees, max_degrees);
}

void SteeringWheel::update(float seconds, float target) {
    if (held_ || seconds <= 0) return;
    float goal = std::clamp(target, -1.0f, 1.0f) * max_degrees;
    float rate = goal == 0 ? 540.0f : 360.0f; // degrees per second
    float step = rate * seconds;
    // The min and max stop the last step at the goal. Full lock to straight takes 135 / 540 = 0.25
    // s.
    angle_ = goal > angle_ ? std::min(goal, angle_ + step) : std::max(goal, angle_ - step);
}

} // namespace hb::desktop
