/*
 * Shapes the steering input: a non-finite value counts as centred, and 2 is clamped to 1.
 */
#include "desktop/player/steering_response.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

float SteeringResponse::apply(float steer) {
    float s = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
    return linear_share * s + (1.0f - linear_share) * s * s * s;
}

} // namespace hb::desktop
