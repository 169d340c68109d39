/*
 * Turns an out-of-range time scale into a message for the reader, and an acceptable one into an
 * empty string.
 */
#include "engine/core/time_scale.hpp"

#include <cmath>
#include <cstdio>

namespace hb::engine {

std::string time_scale_problem(float scale) {
    // NaN compares false with everything, so untested it would reach the message for scales above
    // the limit.
    if (std::isnan(scale)) return "the time scale must be a number";
    if (scale < 0) return "the time scale cannot be negative";
    if (scale <= max_time_scale) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
    return "the time scale cannot be above " + std::to_string(static_cast<int>(max_time_scale)) +
           " (game time would stop moving), found " + text;
}

} // namespace hb::engine
