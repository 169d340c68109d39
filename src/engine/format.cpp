/*
 * Turns numbers into text and fills patterns that have two slots, with no state shared between
 * calls.
 */
#include "platform/format.hpp"

#include <cmath>
#include <cstdio>

namespace hb {

std::string to_decimal(int value) { return std::to_string(value); }

std::string format_00(double value) {
    double r = std::round(value); // halves away from zero
    if (r == 0) return "00";
    char buf[48];
    // The sign is written apart so the padding counts digits only: -4.5 rounds to -5 and gives
    // "-05".
    std::snprintf(buf, sizeof buf, "%s%02.0f", r < 0 ? "-" : "", std::fabs(r));
    return buf;
}

std::string format_composite(std::string_view pattern, std::string_view arg0, std::string_view arg1) {
    std::string out;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        // Only the pattern is scanned, so a "{1}" inside arg0 stays as it is.
        if (pattern.compare(k, 3, "{0}") == 0) {
            out += arg0;
            k += 2;
        } else if (pattern.compare(k, 3, "{1}") == 0) {
            out += arg1;
            k += 2;
        } else {
            out += pattern[k];
        }
    }
    return out;
}

} // namespace hb
