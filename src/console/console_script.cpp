#include "console/console_script.hpp"

#include <exception>
#include <istream>

namespace hb::engine {

namespace {

// The file buffer throws when the file cannot be read (a directory, an I/O error). An
// istream would catch that and set badbit; the reader reads the buffer itself, so it does
// the same: the line ends there and the stream says bad.
int next_byte(std::istream& in, std::streambuf* sb) {
    try {
        return sb->sbumpc();
    } catch (const std::exception&) {
        in.setstate(std::ios::badbit);
        return std::char_traits<char>::eof();
    }
}

} // namespace

bool ScriptReader::next(ScriptLine& out) {
    std::streambuf* sb = in_.rdbuf();
    out = ScriptLine{};
    if (!sb || in_.bad()) return false;
    int c = next_byte(in_, sb);
    if (c == std::char_traits<char>::eof()) return false;
    out.number = ++number_;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        if (out.text.size() <= max_console_line)
            out.text += static_cast<char>(c);
        else
            out.too_long = true;
        c = next_byte(in_, sb);
    }
    if (out.text.size() > max_console_line) out.too_long = true;
    // A Windows line end is not part of the line.
    if (!out.too_long && !out.text.empty() && out.text.back() == '\r') out.text.pop_back();
    return true;
}

} // namespace hb::engine
