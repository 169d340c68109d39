#pragma once
// The console's line grammar: one command per line, parsed into a ConsoleCommand before
// anything runs, so a malformed line never does half of what it says. docs/console.md is
// the reference for every form accepted here.
#include <cstddef>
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

enum class ListTest { None, Contains, Lacks, Count };

enum class ConsoleVerb {
    Load,
    Frames,
    Seconds,
    PrefSet,
    PrefGet,
    Get,
    Set,
    Call,
    Press,
    Drive,
    Enter,
    Leave,
    Show, // `log`, `events`, `ads`, `plays`, `intents`, `opened`
    Expect,
    Adnet, // scripts the simulated ad network
    Echo,
    Help,
};

enum class AdnetAction { Fill, Fail, Latency, CloseAfter, Close };

struct ConsoleCommand {
    ConsoleVerb verb = ConsoleVerb::Help;

    // load
    std::string scene;
    int build_index = -1; // `load #n`
    // frames, seconds
    long long frames = 0;
    double seconds = 0;
    // pref set / get; for Show the list's name
    std::string key;
    // set, pref set, call's argument, expect's value
    ConsoleLiteral value;
    bool has_value = false;
    // get, set, call (the behaviour), press, drive, enter, leave, expect
    ConsolePath path;
    std::string operation; // call
    // enter / leave: the other collider is an object, or a probe with a tag and layer
    bool has_from = false;
    ConsolePath from;
    std::string tag;
    int layer = 0;
    // drive
    float throttle = 0, brake = 0, steer = 0;
    // expect
    CompareOp op = CompareOp::Equal;
    ListTest list_test = ListTest::None;
    std::string needle;
    // adnet: fill on|off, fail <count> [<ErrorCode>], latency <s>, close_after <s>, close
    AdnetAction adnet = AdnetAction::Close;
    bool fill = true;
    int fail_count = 0;
    std::string error_code = "NoFill";
    // echo
    std::string text;
};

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
