/*
 * Builds message text by plain quoting and by write_float's default, shortest form.
 */
#include "engine/core/message_text.hpp"

#include "engine/core/number_text.hpp"

namespace hb::engine {

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string format_float(float value) {
    return write_float(value);
}

} // namespace hb::engine
