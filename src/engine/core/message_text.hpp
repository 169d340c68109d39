#pragma once
// How the engine's messages write what they name: a text in double quotes as it was written,
// a number in its shortest exact form. The console, the scene files and the program's
// options report alike through these.
#include <string>
#include <string_view>

namespace hb::engine {

// `"text"`, the text as it stands (nothing escaped): the word or name a message is about.
std::string quoted(std::string_view text);
// The shortest text that reads back as the same float: 2.5, 90, 1e-07, 3.4028235e+38.
std::string format_float(float value);

} // namespace hb::engine
