#include "platform/format.hpp"

#include <cmath>
#include <cstdio>

namespace hb {

std::string to_decimal(int value) {
    return std::to_string(value);
}

std::string format_00(double value) {
    double r = std::round(value); // halves away from zero
    if (r == 0) return "00";
    // Sized by a first pass: a large double prints hundreds of digits, none may be cut off.
    const char* sign = r < 0 ? "-" : "";
    int length = std::snprintf(nullptr, 0, "%s%02.0f", sign, std::fabs(r));
    std::string out(static_cast<std::size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, "%s%02.0f", sign, std::fabs(r));
    return out;
}

std::string format_composite(std::string_view pattern, std::string_view arg0, std::string_view arg1) {
    std::string out;
    for (std::size_t k = 0; k < pattern.size(); ++k) {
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
