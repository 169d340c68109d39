#pragma once
// Numbers in text the same way on every platform: std::from_chars/std::to_chars where the
// standard library has their floating-point forms, an equivalent where it does not (the
// web's libc++ 13). Reading takes the whole text or nothing: no spaces, no leading '+',
// no hexadecimal, no "inf" or "nan" (the scene and console files have no use for them).
#include <string>
#include <string_view>

namespace hb::engine {
bool read_float(std::string_view text, float& out);
bool read_double(std::string_view text, double& out);
enum class FloatForm {
    Shortest,    // the shortest text that reads back as the same float, as std::to_chars writes it
    SixDecimals, // rounded to six decimals, trailing zeros and a bare point dropped: 0.1, 2.5, 90
};
std::string write_float(float value, FloatForm form = FloatForm::Shortest);
} // namespace hb::engine
