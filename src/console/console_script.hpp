#pragma once
// Reading a console script: numbered lines, each at most max_console_line bytes.
#include <iosfwd>
#include <string>

#include "console/console_parser.hpp"

namespace hb::engine {

struct ScriptLine {
    int number = 0;
    std::string text;
    // The line was longer than max_console_line; `text` holds only its start.
    bool too_long = false;
};

// Reads a script line by line. A line longer than max_console_line is cut (and marked)
// without reading the rest of it into memory.
class ScriptReader {
public:
    explicit ScriptReader(std::istream& in) : in_(in) {}
    bool next(ScriptLine& out);

private:
    std::istream& in_;
    int number_ = 0;
};

} // namespace hb::engine
