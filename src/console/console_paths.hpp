#pragma once
// Resolves console paths to what they name in a running runtime: behaviours and their
// fields through the describe registry, objects and their components, stored keys, the
// engine-wide settings and the recorded lists. Without a runtime it checks a path's names
// only, so a script file can be checked before anything runs.
#include <functional>
#include <string>
#include <vector>

#include "console/console_lists.hpp"
#include "console/console_parser.hpp"
#include "platform/describe.hpp"

namespace hb::engine {

class Runtime;

// A group of settings under an object (one of its components) or a global: not a value of
// its own.
enum class ConsolePart { None, Component, Listener, Steering };

struct ConsolePlace {
    Value value;
    ConsolePart part = ConsolePart::None;
    std::string_view component; // a Component part: its key in the component tables
    // Writes a new value; returns what is wrong with it, or empty. Empty function: read-only.
    std::function<std::string(const Value&)> write;
    // Not empty: the path names nothing at the moment (an empty reference, an index past
    // the end, an object without that component), and this says why.
    std::string missing;
    // For a value of none: why (no such behaviour or object), for members of it.
    std::string why_none;
};

struct ConsoleResolution {
    ConsolePlace place;
    // Not empty: the path itself is wrong (an unknown class, member or global): a script error.
    std::string error;
};

class ConsolePaths {
public:
    // `hidden` are the console's own objects (trigger probes), which paths never find.
    ConsolePaths(Runtime& rt, ConsoleRecords records, const std::vector<SceneObject>* hidden = nullptr);

    // `writing`: the path is about to be set, so a read-only one is an error.
    ConsoleResolution resolve(const ConsolePath& path, bool writing = false) const;

    // "/Root/Child", with names quoted where they hold path characters.
    static std::string object_path(SceneObject obj);
    // The console's printed form of a value: 3, 0.25, true, "text", none, (x, y, z), a path ...
    static std::string format(const Value& v);
    // The line form used by contains / lacks / count: texts unquoted, the rest as format().
    static std::string line(const Value& v);
    // A group of settings with its members: {enabled true, trigger false}.
    static std::string format_part(const ConsolePlace& place);

private:
    Runtime& rt_;
    ConsoleRecords records_;
    const std::vector<SceneObject>* hidden_;
};

// Checks the names along a path without a runtime: the class or global, the members the
// path's shape allows. Returns what is wrong, or empty. `writing`: the path is set.
std::string check_console_path(const ConsolePath& path, const ClassTable& classes, bool writing);

} // namespace hb::engine
