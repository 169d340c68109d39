#include "engine/core/message_text.hpp"

#include <charconv>

namespace hb::engine {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string format_float(float value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace hb::engine
