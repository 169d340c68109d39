// Console input as anything may send it: a script file or bytes piped to standard input.
// The reader cuts it into lines, the parser reads each, and the whole script is checked
// against the game's classes as a script file is before it runs. Each line either parses
// or is refused with an error; nothing may crash, hang or misuse memory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/console_parser.hpp"
#include "game_classes.hpp"

namespace {

using namespace hb::engine;

const hb::ClassTable& game_classes() {
    static hb::ClassTable* table = [] {
        auto* t = new hb::ClassTable;
        add_game_classes(*t);
        return t;
    }();
    return *table;
}

const std::vector<std::string> build = {"Splash", "MainMenu", "LevelSelection", "Level1", "AdTest"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    ScriptReader reader(in);
    std::vector<ScriptLine> lines;
    ScriptLine line;
    while (reader.next(line)) {
        // The reader cuts a long line, keeping one byte past the limit to know it is long.
        if (line.text.size() > max_console_line + 1 || line.too_long != (line.text.size() > max_console_line))
            __builtin_trap();
        if (!line.too_long) {
            ParsedLine p = parse_console_line(line.text);
            if (p.kind == ParsedLine::Kind::Error && p.error.empty()) __builtin_trap(); // an error says what
            ConsolePath path;
            std::string error;
            parse_console_path(line.text, path, error);
        }
        lines.push_back(line);
    }
    std::ostringstream err;
    Console::check(lines, "fuzz.hb", game_classes(), build, err);
    return 0;
}
