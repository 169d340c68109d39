#pragma once
// The console's line grammar: one command per line, parsed into a ConsoleCommand before
// anything runs, so a malformed line never does half of what it says. docs/console.md is
// the reference for every form accepted here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/console_lists.hpp"
#include "platform/math.hpp"

namespace hb::engine {

// Where a value lives: a root, then members (`.name`) and list indices (`[i]`).
struct ConsolePath {
    enum class Root {
        Name,   // a class (`Cutter`, `Cutter#2`) or a global (`scene`, `listener`)
        Tag,    // `tag:Wheat#12`
        Object, // `/Obj/Child`
        Pref,   // `pref.int.<key>`, `pref.text.<key>`
    };
    struct Step {
        bool is_index = false;
        std::string member;
        std::size_t index = 0;
    };

    Root root = Root::Name;
    std::string name;               // class, global, tag or stored key
    std::vector<std::string> names; // Object: the names from the root down
    int ordinal = 0;                // Name and Tag: k of `#k`; 0 when not written (the first)
    bool pref_text = false;         // Pref: the text value rather than the integer
    std::vector<Step> steps;
    std::string text; // as written, for messages
};

struct NoneLiteral {
    friend bool operator==(NoneLiteral, NoneLiteral) = default;
};
// A value written on a line: none, true/false, a whole number, a number, "text",
// (x, y, z), (x, y, z, w), or a path whose value is meant.
using ConsoleLiteral = std::variant<NoneLiteral, bool, int, float, std::string, Vec3, Quat, ConsolePath>;

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Near };
std::string_view compare_op_text(CompareOp op);

// One struct per command, holding what its line said; the parser has checked its form.
struct LoadCommand {
    std::string scene;
    int build_index = -1; // `load #n`; -1: by name
};
struct FramesCommand {
    long long frames = 0;
};
struct SecondsCommand {
    double seconds = 0;
};
struct PrefSetCommand {
    std::string key;
    std::variant<int, std::string> value; // the store holds only those
};
struct PrefGetCommand {
    std::string key;
};
struct GetCommand {
    ConsolePath path;
};
struct SetCommand {
    ConsolePath path;
    ConsoleLiteral value;
};
struct CallCommand {
    ConsolePath path; // the behaviour
    std::string operation;
    std::optional<ConsoleLiteral> argument;
};
struct PressCommand {
    ConsolePath path;
};
struct DriveCommand {
    ConsolePath path;
    float throttle = 0, brake = 0, steer = 0;
};
enum class TriggerReport { Enter, Leave };
// `enter` and `leave`: the other collider is an object, or a probe with a tag and layer.
struct TriggerCommand {
    TriggerReport report = TriggerReport::Enter;
    ConsolePath path;
    std::optional<ConsolePath> from;
    std::string tag;
    int layer = 0;
};
// `log`, `events`, `ads`, `plays`, `intents`, `opened`
struct ShowCommand {
    ConsoleList list = ConsoleList::Log;
};
struct ExpectCommand {
    ConsolePath path;
    CompareOp op = CompareOp::Equal;
    ConsoleLiteral value;
};
enum class ListTest { Contains, Lacks, Count };
// `expect <list> contains|lacks "<text>"`, `expect <list> count "<text>" <op> <N>`
struct ExpectListCommand {
    ConsolePath path;
    ListTest test = ListTest::Contains;
    std::string needle;
    CompareOp op = CompareOp::Equal; // count
    int count = 0;
};
enum class AdnetAction { Fill, Fail, Latency, CloseAfter, Close };
// Scripts the simulated ad network: fill on|off, fail <count> [<ErrorCode>], latency <s>,
// close_after <s>, close.
struct AdnetCommand {
    AdnetAction action = AdnetAction::Close;
    bool fill = true;
    int fail_count = 0;
    std::string error_code = "NoFill";
    double seconds = 0;
};
struct EchoCommand {
    std::string text;
};
struct HelpCommand {};

using ConsoleCommand =
    std::variant<LoadCommand, FramesCommand, SecondsCommand, PrefSetCommand, PrefGetCommand, GetCommand, SetCommand,
                 CallCommand, PressCommand, DriveCommand, TriggerCommand, ShowCommand, ExpectCommand,
                 ExpectListCommand, AdnetCommand, EchoCommand, HelpCommand>;

struct ParsedLine {
    enum class Kind { Blank, Command, Error };
    Kind kind = Kind::Blank;
    ConsoleCommand command;
    std::string error; // what is wrong, naming the token at fault
};

// Longest line the console reads; longer lines are script errors.
inline constexpr std::size_t max_console_line = 4096;

// Blank lines and lines whose first visible character is `#` are Blank.
ParsedLine parse_console_line(std::string_view line);
// A path on its own (as in `get`): for tests and the runner's messages.
bool parse_console_path(std::string_view text, ConsolePath& out, std::string& error);

} // namespace hb::engine
