#pragma once
// The autopilot's plans: per-level lists of steps kept as data beside the scenes
// (assets/plans/*.yaml). A step names what a player would look at: objects by their scene
// path, points on the ground, buttons and labels.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hb::bot {

struct Point {
    float x = 0, z = 0;
};

enum class StepKind {
    Press,       // press a visible, usable button
    DriveTo,     // drive to a point or to a visible object
    Follow,      // drive along a path of points
    Sweep,       // cover a rectangle lane by lane
    Reverse,     // back up to a point or object
    WaitVisible, // wait until an object is visible
    WaitText,    // wait until a label shows a text
    Wait,        // wait seconds of game time
    Stop,        // brake to a standstill
};

struct Step {
    StepKind kind = StepKind::Wait;
    int line = 0;               // in the plan file
    std::string target;         // object path (Press, DriveTo, Reverse, WaitVisible, WaitText)
    std::optional<Point> point; // DriveTo, Reverse
    std::vector<Point> path;    // Follow
    Point from, to;             // Sweep: opposite corners
    float lane = 3;             // Sweep: lane width, metres
    float overrun = 6;          // Sweep: metres driven past the rectangle before turning (a
                                // trailed implement must clear its far edge)
    float speed_kmh = 12;       // driving steps
    float tolerance = 1.5f;     // metres from the goal that count as there
    std::string text;           // WaitText: the text shown (substring)
    float seconds = 0;          // Wait; and the time limit of a waiting step (0: none)
    std::string vehicle;        // which vehicle drives (object path); empty: the plan's
    std::string until;          // driving steps: done once this object shows (an arrival that
                                // moves the vehicle, a button that appears)
};

struct Plan {
    std::string file;
    std::string vehicle; // the vehicle the plan drives, by object path
    std::vector<Step> steps;
};

// The most bytes a plan file or the campaign may have: the largest plan is about 1 KB.
inline constexpr std::size_t max_plan_bytes = 1u << 20;

// A plan is named by its file name in the plans directory (assets/plans): not empty, not
// an absolute path, no "..".
bool is_plan_name(std::string_view name);

// Reads the plan `name` of the directory `plans` with the scene files' open rules: a plan
// name whose file (links followed) is inside `plans`, opened without waiting, a regular
// file of at most max_plan_bytes, read once. On failure returns nothing and sets `error` to
// "file:line: what" or "file: what"; a file refused unread shows nothing of its content.
// `{n}` in any text is replaced by `level`.
std::optional<Plan> load_plan_in(const std::filesystem::path& plans, const std::string& name, int level,
                                 std::string& error);
// The same for a file named by its path: the plan of its own directory.
std::optional<Plan> load_plan(const std::filesystem::path& file, int level, std::string& error);
// The text of the plan file `name` in `plans`, by the same rules; `what` is "a plan" or
// "the campaign", for the size bound's message.
std::optional<std::string> read_plan_file(const std::filesystem::path& plans, const std::string& name,
                                          const std::string& what, std::string& error);

} // namespace hb::bot
