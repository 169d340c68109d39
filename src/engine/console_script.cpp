/*
 * Splits a stream into numbered lines, reading its buffer directly, so the end shows in next's
 * result and not in the stream's flags.
 */
#include "engine/console_script.hpp"

#include <istream>

namespace hb::engine {

bool ScriptReader::next(ScriptLine& out) {
    std::streambuf* sb = in_.rdbuf();
    out = ScriptLine{};
    int c = sb ? sb->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) return false;
    out.number = ++number_;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        // Storing stops one character past the limit, but reading goes on to the line's end, so
        // the next call starts on a new line.
        if (out.text.size() <= max_console_line)
            out.text += static_cast<char>(c);
        else
            out.too_long = true;
        c = sb->sbumpc();
    }
    if (out.text.size() > max_console_line) out.too_long = true;
    // A Windows line end is not part of the line.
    if (!out.too_long && !out.text.empty() && out.text.back() == '\r') out.text.pop_back();
    return true;
}

} // namespace hb::engine
