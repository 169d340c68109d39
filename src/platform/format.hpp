#pragma once
// The number and text formats the game's labels use.
#include <string>
#include <string_view>

namespace hb {

std::string to_decimal(int value);
// The numeric format "00": at least two digits, rounded to the nearest whole number with
// halves away from zero (59.6 gives "60", 2 gives "02"). Negative values keep their sign
// ("-05"); a value that rounds to zero prints "00", without a sign (-0.4 gives "00").
std::string format_00(double value);
// The composite format: "{0}" and "{1}" in `pattern` replaced by the two arguments.
std::string format_composite(std::string_view pattern, std::string_view arg0, std::string_view arg1);

} // namespace hb
