/*
 * Runs a console script against a live Runtime, or checks one without running it. Each line is
 * parsed into a ConsoleCommand; check applies the tests that need no running scene, while run goes
 * through execute, which visits the command and calls its handler. Handlers turn paths into values
 * through paths_, and the expect commands compare those values with compare. A script error ends
 * run at once, whereas a failed expectation only adds to failed_ and the script goes on, so run
 * can report the total at the end. Trigger reports without a source object come from inactive
 * probe objects that are kept and reused.
 */
#include "console/console.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>

#include "engine/core/message_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::engine {

namespace {

// Bounds the loop in seconds, so game time that stands still cannot hang the console. At 60 frames
// a second and a time scale of 1, this allows about 16,666 seconds of game time. The frames
// command does not consult it.
constexpr long long max_frames_per_command = 1'000'000;
// An absolute tolerance, not one relative to the size of the values. Neighbouring floats from 1024
// upwards are already about 0.00012 apart, so for two floats of that size ~= holds only when they
// are equal.
constexpr float near_tolerance = 1e-4f;
// Where trigger probes wait between their reports, far from anything in a scene.
constexpr Vec3 probe_position{0, -10000, 0};

// Carriage returns are stripped only at the end, where a script with Windows line endings leaves
// them. A string of blanks alone comes back empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// None has three forms here: the empty value, an object handle that tests false, and a behaviour
// id that no longer resolves. Treating them alike lets a script write == none for a reference
// whose target has gone as well as for one that was never set.
bool none_like(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto* o = std::get_if<SceneObject>(&v)) return !*o;
    if (auto* b = std::get_if<BehaviourId>(&v)) return !resolve(*b);
    return false;
}

// A value's kind as messages name it, from its type: a new kind of value does not
// compile until it has a name here.
struct KindName {
    const char* operator()(std::monostate) const { return "none"; }
    const char* operator()(bool) const { return "true/false"; }
    const char* operator()(int) const { return "number"; }
    const char* operator()(float) const { return "number"; }
    const char* operator()(const std::string&) const { return "text"; }
    const char* operator()(SceneObject) const { return "object"; }
    const char* operator()(BehaviourId) const { return "behaviour"; }
    const char* operator()(Vec3) const { return "vector"; }
    const char* operator()(Quat) const { return "quaternion"; }
    const char* operator()(const ValueList&) const { return "list"; }
};

// The none test comes first so that a dead reference is named "none" and not "object" or
// "behaviour", in line with how compare treats it. The cast gives std::visit the variant that
// Value is built on.
std::string kind_name(const Value& v) {
    if (none_like(v)) return "none";
    return std::visit(KindName{}, static_cast<const Value::variant&>(v));
}

// Only int and float count as numbers; a bool does not, so true never equals 1. Both convert to
// double without loss, which leaves any rounding decision to compare. On false, out is left as it
// was.
bool numeric(const Value& v, double& out) {
    if (auto* i = std::get_if<int>(&v)) {
        out = *i;
        return true;
    }
    if (auto* f = std::get_if<float>(&v)) {
        out = *f;
        return true;
    }
    return false;
}

bool ordering(CompareOp op) {
    return op == CompareOp::Less || op == CompareOp::LessEqual || op == CompareOp::Greater ||
           op == CompareOp::GreaterEqual;
}

// A NaN on either side makes this false, even when both sides are NaN, because the difference is
// then NaN too.
bool near(float a, float b) {
    return std::fabs(a - b) <= near_tolerance;
}

// The object a reference value stands for (a behaviour stands for its object).
SceneObject object_of(const Value& v) {
    // Returns an empty handle for a dead behaviour and for any value that is not a reference, so
    // callers must test the result before they use it.
    if (auto* o = std::get_if<SceneObject>(&v)) return *o;
    if (auto* b = std::get_if<BehaviourId>(&v))
        if (Behaviour* beh = resolve(*b)) return beh->object();
    return {};
}

// When error is set, holds means nothing: callers look at error first, since false alone would
// read as a failed expectation.
struct Comparison {
    bool holds = false;
    std::string error; // the two values cannot be compared that way: a script error
};

// Compares the actual value a with the expected value e. The order of the tests matters: numbers
// are settled first, then lists and ordering operators are refused, then none is handled, and only
// after that must the two kinds agree. Because none comes before the kind tests, a text or a
// vector may be compared with none without a script error.
Comparison compare(const Value& a, CompareOp op, const Value& e) {
    Comparison r;
    auto wrong = [&](std::string why) {
        r.error = std::move(why);
        return r;
    };
    bool ne = op == CompareOp::NotEqual;
    // Takes the answer to "are they the same" and turns it round for !=, so the branches below
    // need to work out equality only once. For the ordering operators and ~= it passes the answer
    // through unchanged.
    auto result = [&](bool same) {
        r.holds = ne ? !same : same;
        return r;
    };
    std::string op_text(compare_op_text(op));
    double x = 0, y = 0;
    if (numeric(a, x) && numeric(e, y)) {
        switch (op) {
        case CompareOp::Equal:
        case CompareOp::NotEqual:
            // A float compared with an int is compared in float precision, because the float may
            // already have been rounded when it was stored. With a float holding 16777216 and an
            // expected 16777217, the doubles differ but both round to the same float, so == holds.
            // An int on the left, or two values of one type, is compared exactly as doubles.
            if (a.index() == e.index() || !std::holds_alternative<float>(a)) return result(x == y);
            return result(static_cast<float>(x) == static_cast<float>(y));
        case CompareOp::Near:
            return result(std::fabs(x - y) <= near_tolerance);
        case CompareOp::Less:
            return result(x < y);
        case CompareOp::LessEqual:
            return result(x <= y);
        case CompareOp::Greater:
            return result(x > y);
        case CompareOp::GreaterEqual:
            return result(x >= y);
        }
    }
    // Comes before the none test, so even "list == none" is a script error and does not quietly
    // give false. An empty list is still a list; its size is tested with count.
    if (std::holds_alternative<ValueList>(a) || std::holds_alternative<ValueList>(e))
        return wrong("a list is checked with contains, lacks or count, not " + op_text);
    // Two numbers have returned by now, so an ordering operator here has at least one side that is
    // no number. That includes none: "x < 5" with x none stops the script, where "x == 5" would
    // just fail.
    if (ordering(op)) return wrong(op_text + " compares numbers, not a " + kind_name(a) + " with a " + kind_name(e));
    // At least one side is none here. Equality holds only if both are, so a dead object equals
    // none and also equals another dead object, while "text" == none is false and "text" != none
    // is true.
    if (none_like(e) || none_like(a)) {
        if (op == CompareOp::Near) return wrong("~= compares numbers, vectors and quaternions, not none");
        return result(none_like(a) && none_like(e));
    }
    if (auto* p = std::get_if<Vec3>(&a)) {
        auto* q = std::get_if<Vec3>(&e);
        if (!q) return wrong("a vector cannot be compared with a " + kind_name(e));
        if (op == CompareOp::Near) return result(near(p->x, q->x) && near(p->y, q->y) && near(p->z, q->z));
        return result(*p == *q);
    }
    if (auto* p = std::get_if<Quat>(&a)) {
        auto* q = std::get_if<Quat>(&e);
        if (!q) return wrong("a quaternion cannot be compared with a " + kind_name(e));
        if (op == CompareOp::Near) {
            // q and -q are the same rotation.
            bool same = near(p->x, q->x) && near(p->y, q->y) && near(p->z, q->z) && near(p->w, q->w);
            bool flipped = near(p->x, -q->x) && near(p->y, -q->y) && near(p->z, -q->z) && near(p->w, -q->w);
            return result(same || flipped);
        }
        return result(*p == *q);
    }
    if (op == CompareOp::Near) return wrong("~= compares numbers, vectors and quaternions, not a " + kind_name(a));
    if (auto* s = std::get_if<std::string>(&a)) {
        auto* t = std::get_if<std::string>(&e);
        if (!t) return wrong("a text cannot be compared with a " + kind_name(e));
        return result(*s == *t);
    }
    if (auto* b = std::get_if<bool>(&a)) {
        auto* c = std::get_if<bool>(&e);
        if (!c) return wrong("true/false cannot be compared with a " + kind_name(e));
        return result(*b == *c);
    }
    bool ref_a = std::holds_alternative<SceneObject>(a) || std::holds_alternative<BehaviourId>(a);
    bool ref_e = std::holds_alternative<SceneObject>(e) || std::holds_alternative<BehaviourId>(e);
    if (ref_a && ref_e) {
        // Two behaviours are the same only if their ids are, so two behaviours on one object
        // differ. When one side is an object, the behaviour's owner is compared instead, so each
        // of those two equals the object they share.
        if (std::holds_alternative<BehaviourId>(a) && std::holds_alternative<BehaviourId>(e))
            return result(std::get<BehaviourId>(a) == std::get<BehaviourId>(e));
        return result(object_of(a) == object_of(e));
    }
    return wrong("a " + kind_name(a) + " cannot be compared with a " + kind_name(e));
}

// One lambda per command: a command without one does not compile.
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} work out its base classes from the lambdas passed to it, whose types cannot
// be written by hand.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// The static checks of each command, as far as they hold whatever the scene state.
std::string check_path(const ConsolePath& p, const ClassTable& classes, bool writing = false) {
    return check_console_path(p, classes, writing);
}

// Only a path used as a value can be wrong at this stage; plain literals pass. As in the other
// check functions, an empty string means no problem was found.
std::string check_literal(const ConsoleLiteral& l, const ClassTable& classes) {
    if (auto* p = std::get_if<ConsolePath>(&l)) return check_path(*p, classes);
    return {};
}

// A build_index of 0 or more picks the scene by its position and anything below 0 means it is
// given by name. Positions start at 0: with 3 scenes in the build list, #2 is the last one and #3
// is refused.
std::string check_load(const LoadCommand& c, const std::vector<std::string>& build) {
    if (c.build_index >= 0) {
        if (c.build_index >= static_cast<int>(build.size()))
            return "load #" + std::to_string(c.build_index) + ": the build list has " + std::to_string(build.size()) +
                   " scenes";
        return {};
    }
    for (const auto& s : build)
        if (s == c.scene) return {};
    return "unknown scene " + quoted(c.scene) + ": it is not in the build list";
}

std::string check_set(const SetCommand& c, const ClassTable& classes) {
    // The path is checked for writing, which can refuse something that may be read. Its problem is
    // reported before one in the value.
    if (auto e = check_path(c.path, classes, true); !e.empty()) return e;
    return check_literal(c.value, classes);
}

std::string check_trigger(const TriggerCommand& c, const ClassTable& classes) {
    if (auto e = check_path(c.path, classes); !e.empty()) return e;
    return c.from ? check_path(*c.from, classes) : std::string();
}

std::string check_expect(const ExpectCommand& c, const ClassTable& classes) {
    if (auto e = check_path(c.path, classes); !e.empty()) return e;
    if (auto e = check_literal(c.value, classes); !e.empty()) return e;
    // Catches operators that can never fit the written value, such as "< true" or "~= none",
    // before anything runs. A path as the value passes, since its kind is known only when it is
    // resolved; compare then gives the script error.
    bool text = std::holds_alternative<std::string>(c.value) || std::holds_alternative<bool>(c.value);
    bool none = std::holds_alternative<NoneLiteral>(c.value);
    if ((ordering(c.op) || c.op == CompareOp::Near) && (text || none))
        return std::string(compare_op_text(c.op)) + " needs a number" +
               (c.op == CompareOp::Near ? ", a vector or a quaternion" : "");
    return {};
}

std::string check_call(const CallCommand& c, const ClassTable& classes) {
    if (auto e = check_path(c.path, classes); !e.empty()) return e;
    // The class is known before the scene runs when the path names it: Cutter,
    // Cutter#2 or /Obj.Cutter.
    const ClassInfo* cls = nullptr;
    if (c.path.root == ConsolePath::Root::Name && c.path.steps.empty())
        cls = classes.find(c.path.name);
    else if (!c.path.steps.empty() && !c.path.steps.back().is_index)
        cls = classes.find(c.path.steps.back().member);
    // The path's class cannot be told from its text, for instance when it ends in an index or in a
    // field name. That is no error here: call looks the operation up again on the behaviour it
    // really finds.
    if (!cls) return {};
    const OperationInfo* op = cls->find_operation(c.operation);
    if (!op) return cls->name + " has no operation " + quoted(c.operation);
    // Only the presence of an argument is checked against the operation. Whether it has the right
    // type is decided in call, once a path given as the argument has a value.
    if (op->arg == ArgKind::None && c.argument) return cls->name + "." + op->name + " takes no argument";
    if (op->arg != ArgKind::None && !c.argument) return cls->name + "." + op->name + " needs an argument";
    return c.argument ? check_literal(*c.argument, classes) : std::string();
}

std::string check_command(const ConsoleCommand& command, const ClassTable& classes,
                          const std::vector<std::string>& build) {
    auto path_only = [&](const auto& c) { return check_path(c.path, classes); };
    auto nothing = [](const auto&) { return std::string(); }; // the parser checked all it says
    return std::visit(Overloaded{
                          [&](const LoadCommand& c) { return check_load(c, build); },
                          [&](const GetCommand& c) { return path_only(c); },
                          [&](const PressCommand& c) { return path_only(c); },
                          [&](const DriveCommand& c) { return path_only(c); },
                          [&](const ExpectListCommand& c) { return path_only(c); },
                          [&](const SetCommand& c) { return check_set(c, classes); },
                          [&](const TriggerCommand& c) { return check_trigger(c, classes); },
                          [&](const ExpectCommand& c) { return check_expect(c, classes); },
                          [&](const CallCommand& c) { return check_call(c, classes); },
                          [&](const FramesCommand& c) { return nothing(c); },
                          [&](const SecondsCommand& c) { return nothing(c); },
                          [&](const PrefSetCommand& c) { return nothing(c); },
                          [&](const PrefGetCommand& c) { return nothing(c); },
                          [&](const ShowCommand& c) { return nothing(c); },
                          [&](const AdnetCommand& c) { return nothing(c); },
                          [&](const EchoCommand& c) { return nothing(c); },
                          [&](const HelpCommand& c) { return nothing(c); },
                      },
                      command);
}

// The names of the recorded lists are joined from console_lists, so a list added to that table
// shows up in the help without a change here.
std::string help_text() {
    std::string lists;
    for (const ConsoleListInfo& l : console_lists)
        lists += (lists.empty() ? "" : " | ") + std::string(l.name);
    return "load <Scene> | load #<n>            load a scene now (between frames)\n"
           "frames <N>                          run N frames at 60 Hz\n"
           "seconds <S>                         run frames until S seconds of game time have passed\n"
           "pref set <key> <int>|\"<text>\"       write a stored key\n"
           "pref get <key>                      print a stored key as integer and text\n"
           "get <path>                          print a value\n"
           "set <path> <value>                  write a value\n"
           "call <path>.<Operation> [<arg>]     run a named operation\n"
           "press <path>                        click a button as a player does\n"
           "drive <path> throttle=<t> brake=<b> steer=<s>   set a vehicle's input\n"
           "enter|leave <path> from=<path>      report a trigger enter or leave from an object\n"
           "enter|leave <path> tag=<Tag> [layer=<N>]        ... or from a probe with that tag\n" +
           lists +
           "   print a recorded list\n"
           "expect <path> <op> <value>          op: == != < <= > >= ~=\n"
           "expect <list> contains|lacks \"<text>\"\n"
           "expect <list> count \"<text>\" <op> <N>\n"
           "adnet fill on|off | fail <n> [<Code>] | latency <s> | close_after <s> | close\n"
           "                                    script the simulated ad network\n"
           "echo <text>                         print the text\n"
           "See docs/console.md for paths and values.\n";
}

} // namespace

// paths_ receives the address of probe_objects_ and not a copy, which is why probe refills that
// same vector in place whenever the set of probes changes.
Console::Console(Runtime& rt, ConsoleRecords records, std::ostream& out, std::ostream& err, std::string script_name)
    : rt_(rt), paths_(rt, records, &probe_objects_), out_(out), err_(err), script_(std::move(script_name)) {}

// Goes through the whole script without running it and stops at the first problem, written as
// "script:line: what". It mirrors run: a script whose first command is not a load also depends on
// the first scene of the build. Loads are checked with the scenes callback, which may be left
// empty to skip reading scenes.
bool Console::check(const std::vector<ScriptLine>& lines, std::string_view script_name, const ClassTable& classes,
                    const std::vector<std::string>& build, std::ostream& err, const SceneCheck& scenes) {
    std::vector<std::string> checked;
    // Each scene is checked once, at the first line that loads it.
    auto scene_problem = [&](const std::string& name) -> std::string {
        // Gives an empty text for a scene already checked. This cannot hide an earlier failure,
        // because check returns false as soon as one scene has a problem.
        if (!scenes || std::find(checked.begin(), checked.end(), name) != checked.end()) return {};
        checked.push_back(name);
        std::string why = scenes(name);
        return why.empty() ? why : "scene " + quoted(name) + " couldn't be loaded: " + why;
    };
    bool first = true;
    for (const ScriptLine& l : lines) {
        std::string problem;
        if (l.too_long) {
            problem = "the line is longer than " + std::to_string(max_console_line) + " bytes";
        } else {
            ParsedLine p = parse_console_line(l.text);
            if (p.kind == ParsedLine::Kind::Error) {
                problem = p.error;
            } else if (p.kind == ParsedLine::Kind::Command) {
                const ConsoleCommand& c = p.command;
                const LoadCommand* load = std::get_if<LoadCommand>(&c);
                // The start scene is checked before the command itself, as run would load it
                // before executing that command. Blank lines leave first set, so only a real
                // command decides this.
                if (first && !load && !build.empty()) {
                    if (std::string why = scene_problem(build.front()); !why.empty()) {
                        err << script_name << ": the first " << why << "\n";
                        return false;
                    }
                }
                first = false;
                problem = check_command(c, classes, build);
                // Runs only after check_command found nothing wrong, so a build_index used here
                // has already been tested against the size of the build list. Indexing before that
                // check could read past its end.
                if (problem.empty() && load)
                    problem = scene_problem(load->build_index >= 0 ? build[static_cast<std::size_t>(load->build_index)]
                                                                   : load->scene);
            }
        }
        if (!problem.empty()) {
            err << script_name << ":" << l.number << ": " << problem << "\n";
            return false;
        }
    }
    // A script without a single command still makes run load the start scene, so it is checked
    // here as well.
    if (first && !build.empty()) {
        if (std::string why = scene_problem(build.front()); !why.empty()) {
            err << script_name << ": the first " << why << "\n";
            return false;
        }
    }
    return true;
}

// Pulls lines from next until it returns false and executes each before asking for another, so
// lines can come from a file or be typed. A script error returns at once, even when expectations
// failed earlier, and then the summary of failures is not printed.
int Console::run(const std::function<bool(ScriptLine&)>& next) {
    bool started = false;
    ScriptLine line;
    while (next(line)) {
        ParsedLine p;
        if (line.too_long) {
            p.kind = ParsedLine::Kind::Error;
            p.error = "the line is longer than " + std::to_string(max_console_line) + " bytes";
        } else {
            p = parse_console_line(line.text);
        }
        if (p.kind == ParsedLine::Kind::Blank) continue;
        if (p.kind == ParsedLine::Kind::Error) {
            script_error(line, p.error);
            return exit_script_error;
        }
        if (!started) {
            // The start scene is loaded only when the first command turns out not to be a load. A
            // script that opens with its own load therefore never runs the start scene first.
            started = true;
            if (!std::holds_alternative<LoadCommand>(p.command) && !load_start_scene()) return exit_script_error;
        }
        ConsoleOutcome o = execute(p.command, line);
        // Flushed after each command, before a script error can end the run, so the output of a
        // command is out before the next one starts, which may take many frames.
        out_.flush();
        if (o == ConsoleOutcome::ScriptError) return exit_script_error;
    }
    if (!started && !load_start_scene()) return exit_script_error;
    // Reached only when no script error occurred. With 5 expectations of which 2 failed, this
    // prints "2 of 5 expectations failed" and gives the exit code for failed expectations.
    if (failed_) {
        err_ << script_ << ": " << failed_ << " of " << expectations_ << " expectations failed\n";
        return exit_expectation_failed;
    }
    return exit_ok;
}

// A runtime without a scene source, or with an empty build list, counts as success with nothing
// loaded, so scripts that need no scene can still run. A failure is reported without a line
// number, as no line of the script asked for this scene.
bool Console::load_start_scene() {
    SceneSource* source = rt_.scene_source();
    std::vector<std::string> build = source ? source->build_list() : std::vector<std::string>{};
    if (build.empty()) return true;
    std::string error;
    if (rt_.load_now(build.front(), error)) return true;
    err_ << script_ << ": the first scene of the build, " << quoted(build.front()) << ", couldn't be loaded: " << error
         << "\n";
    return false;
}

// Executes one line for a caller that keeps its own loop. Unlike run it neither loads the start
// scene nor flushes the output, and it leaves it to the caller to act on the outcome. Failed
// expectations still count towards failed_.
ConsoleOutcome Console::run_line(const ScriptLine& line) {
    if (line.too_long)
        return script_error(line, "the line is longer than " + std::to_string(max_console_line) + " bytes");
    ParsedLine p = parse_console_line(line.text);
    if (p.kind == ParsedLine::Kind::Blank) return ConsoleOutcome::Done;
    if (p.kind == ParsedLine::Kind::Error) return script_error(line, p.error);
    return execute(p.command, line);
}

// Returns the outcome as well as printing the message, so a handler can report and leave in one
// return statement. Script errors do not add to failed_.
ConsoleOutcome Console::script_error(const ScriptLine& line, const std::string& what) {
    err_ << script_ << ":" << line.number << ": " << what << "\n";
    return ConsoleOutcome::ScriptError;
}

// std::visit needs every lambda to return the same type, so each handler gives a ConsoleOutcome,
// even those that cannot fail. The handlers that take no line are the ones that never report a
// problem.
ConsoleOutcome Console::execute(const ConsoleCommand& command, const ScriptLine& line) {
    return std::visit(Overloaded{
                          [&](const LoadCommand& c) { return load(c, line); },
                          [&](const FramesCommand& c) { return frames(c); },
                          [&](const SecondsCommand& c) { return seconds(c, line); },
                          [&](const PrefSetCommand& c) { return pref_set(c, line); },
                          [&](const PrefGetCommand& c) { return pref_get(c, line); },
                          [&](const GetCommand& c) { return get(c, line); },
                          [&](const SetCommand& c) { return set(c, line); },
                          [&](const CallCommand& c) { return call(c, line); },
                          [&](const PressCommand& c) { return press(c, line); },
                          [&](const DriveCommand& c) { return drive(c, line); },
                          [&](const TriggerCommand& c) { return trigger(c, line); },
                          [&](const ShowCommand& c) { return show(c); },
                          [&](const ExpectCommand& c) { return expect(c, line); },
                          [&](const ExpectListCommand& c) { return expect_list(c, line); },
                          [&](const AdnetCommand& c) { return adnet(c, line); },
                          [&](const EchoCommand& c) { return echo(c); },
                          [&](const HelpCommand&) { return help(); },
                      },
                      command);
}

ConsoleOutcome Console::frames(const FramesCommand& c) {
    // Each frame gets the fixed step and not measured time, so the result does not depend on how
    // fast the machine runs. The time scale is not looked at, which makes this the way to move on
    // while the game is paused; a count of 0 does nothing.
    for (long long k = 0; k < c.frames; ++k)
        rt_.frame(Runtime::fixed_step);
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::pref_set(const PrefSetCommand& c, const ScriptLine& line) {
    PreferenceStore* store = rt_.services().prefs;
    if (!store) return script_error(line, "there is no preference store");
    // The type of the value decides how the key is stored: a bare number goes in as an integer, a
    // quoted one as text. Anything but an int is taken to be text.
    if (auto* i = std::get_if<int>(&c.value))
        store->set_int(c.key, *i);
    else
        store->set_string(c.key, std::get<std::string>(c.value));
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::pref_get(const PrefGetCommand& c, const ScriptLine& line) {
    PreferenceStore* store = rt_.services().prefs;
    if (!store) return script_error(line, "there is no preference store");
    // The key is read both ways because the store is not asked which type was written; the
    // script's reader sees what the game would get from either call.
    out_ << "pref " << c.key << ": int " << store->get_int(c.key) << ", text "
         << ConsolePaths::format(Value(store->get_string(c.key))) << "\n";
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::show(const ShowCommand& c) {
    // Builds the path a script would write for the list by name alone, so that show and "expect
    // <list>" read the same list through the same resolver. An empty list prints nothing.
    ConsolePath p;
    p.name = std::string(console_list_info(c.list).name);
    p.text = p.name;
    ConsoleResolution r = paths_.resolve(p);
    if (auto* l = std::get_if<ValueList>(&r.place.value))
        for (const Value& v : *l)
            out_ << ConsolePaths::line(v) << "\n";
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::echo(const EchoCommand& c) {
    out_ << c.text << "\n";
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::help() {
    out_ << help_text();
    return ConsoleOutcome::Done;
}

// Repeats the tests of check_load, because a line given to run_line need not have been through
// check and the build list now comes from the runtime itself. Without a scene source the list is
// empty and each load is refused.
ConsoleOutcome Console::load(const LoadCommand& c, const ScriptLine& line) {
    SceneSource* source = rt_.scene_source();
    std::vector<std::string> build = source ? source->build_list() : std::vector<std::string>{};
    std::string name = c.scene;
    if (c.build_index >= 0) {
        if (c.build_index >= static_cast<int>(build.size()))
            return script_error(line, "load #" + std::to_string(c.build_index) + ": the build list has " +
                                          std::to_string(build.size()) + " scenes");
        name = build[static_cast<std::size_t>(c.build_index)];
    } else {
        bool known = false;
        for (const auto& s : build)
            known = known || s == name;
        if (!known) return script_error(line, "unknown scene " + quoted(name) + ": it is not in the build list");
    }
    std::string error;
    if (!rt_.load_now(name, error))
        return script_error(line, "scene " + quoted(name) + " couldn't be loaded: " + error);
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::seconds(const SecondsCommand& c, const ScriptLine& line) {
    // Game time only passes while the time scale is above 0; rather than loop for ever,
    // refuse (the script can run real frames with `frames`).
    if (rt_.clock().scale <= 0)
        return script_error(line, "seconds: the time scale is 0, so game time does not pass; use frames <N> to run "
                                  "frames regardless");
    double start = rt_.clock().game_time;
    long long n = 0;
    // A hair of slack so that 60 frames of 1/60 s make one second despite rounding.
    while (rt_.clock().game_time - start < c.seconds - 1e-6) {
        // Tested before every frame because the game can set the time scale to 0 during the loop,
        // for example by opening a pause menu. The message says how far it got, which helps to
        // find the frame that stopped time.
        if (rt_.clock().scale <= 0) {
            char done[32];
            std::snprintf(done, sizeof done, "%.3f", rt_.clock().game_time - start);
            return script_error(line, "seconds: the time scale became 0 after " + std::string(done) + " s (" +
                                          std::to_string(n) + " frames), so game time stopped");
        }
        // The loop condition is tested first, so reaching the goal on exactly the last allowed
        // frame is still a success. A time scale above 0 can end up here too, when it is very
        // small or when a full-screen ad holds up the game; the message names the ad if there is
        // one.
        if (n == max_frames_per_command) {
            bool covered = rt_.game_covered();
            return script_error(
                line, "seconds: game time did not reach " + format_float(static_cast<float>(c.seconds)) +
                          " s in " + std::to_string(max_frames_per_command) + " frames" +
                          (covered ? " (a full-screen ad covers the game; adnet close closes it)" : ""));
        }
        rt_.frame(Runtime::fixed_step);
        ++n;
    }
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::get(const GetCommand& c, const ScriptLine& line) {
    ConsoleResolution r = paths_.resolve(c.path);
    if (!r.error.empty()) return script_error(line, r.error);
    // The order matters: a place that does not exist has no value to print, and a group of
    // settings needs its own format. Finding nothing is an answer here and not a script error,
    // unlike in set, so get can be used to probe what is there.
    if (!r.place.missing.empty())
        out_ << c.path.text << " = nothing (" << r.place.missing << ")\n";
    else if (r.place.part != ConsolePart::None)
        out_ << c.path.text << " = " << ConsolePaths::format_part(r.place) << "\n";
    else if (none_like(r.place.value) && !r.place.why_none.empty())
        out_ << c.path.text << " = none (" << r.place.why_none << ")\n";
    else
        out_ << c.path.text << " = " << ConsolePaths::format(r.place.value) << "\n";
    return ConsoleOutcome::Done;
}

// Turns a literal into a value, resolving it when it is a path. On false, why holds the reason,
// and script tells a mistake in the script (true) from a path that finds nothing in the present
// scene (false). Only expect uses that difference; set and call treat both as script errors.
bool Console::literal_value(const ConsoleLiteral& l, Value& out, std::string& why, bool& script) {
    script = false;
    struct Visitor {
        Value operator()(NoneLiteral) const { return {}; }
        Value operator()(bool b) const { return b; }
        Value operator()(int i) const { return i; }
        Value operator()(float f) const { return f; }
        Value operator()(const std::string& s) const { return s; }
        Value operator()(Vec3 v) const { return v; }
        Value operator()(Quat q) const { return q; }
        // Paths are sorted out before the visit, so this overload is never called. It must exist
        // because std::visit has to cover each alternative of the literal.
        Value operator()(const ConsolePath&) const { return {}; }
    };
    auto* p = std::get_if<ConsolePath>(&l);
    if (!p) {
        out = std::visit(Visitor{}, l);
        return true;
    }
    ConsoleResolution r = paths_.resolve(*p);
    if (!r.error.empty()) {
        why = r.error;
        script = true;
        return false;
    }
    if (!r.place.missing.empty()) {
        why = p->text + ": " + r.place.missing;
        return false;
    }
    if (r.place.part != ConsolePart::None) {
        why = p->text + " is a group of settings, not a value";
        script = true;
        return false;
    }
    if (none_like(r.place.value) && !r.place.why_none.empty()) {
        // A path that finds nothing is not the value none.
        why = p->text + ": " + r.place.why_none;
        return false;
    }
    out = r.place.value;
    return true;
}

ConsoleOutcome Console::set(const SetCommand& c, const ScriptLine& line) {
    // The target is resolved for writing and tested before the value is looked at, so a bad target
    // is reported first. No frame runs between this and the write, so the game does not advance in
    // between.
    ConsoleResolution r = paths_.resolve(c.path, true);
    if (!r.error.empty()) return script_error(line, r.error);
    if (!r.place.missing.empty()) return script_error(line, "set " + c.path.text + ": " + r.place.missing);
    Value v;
    std::string why;
    bool script = false;
    if (!literal_value(c.value, v, why, script)) return script_error(line, "set " + c.path.text + ": " + why);
    if (auto e = r.place.write(v); !e.empty()) return script_error(line, "set " + c.path.text + ": " + e);
    return ConsoleOutcome::Done;
}

// Resolves the path to a live behaviour, finds the operation on its class, checks the argument and
// only then invokes it. Nothing has been changed if any step before the invoke fails.
ConsoleOutcome Console::call(const CallCommand& c, const ScriptLine& line) {
    std::string what = "call " + c.path.text + "." + c.operation;
    ConsoleResolution r = paths_.resolve(c.path);
    if (!r.error.empty()) return script_error(line, r.error);
    if (!r.place.missing.empty()) return script_error(line, what + ": " + r.place.missing);
    auto* id = std::get_if<BehaviourId>(&r.place.value);
    Behaviour* b = id ? resolve(*id) : nullptr;
    if (!b) {
        // Separates a path that leads to nothing from one that leads to the wrong kind of thing.
        // An object is refused as well: the script must name the behaviour on it, since an object
        // can have several.
        if (none_like(r.place.value))
            return script_error(line,
                                what + ": " + (r.place.why_none.empty() ? c.path.text + " is none" : r.place.why_none));
        return script_error(line, what + ": " + c.path.text + " is a " + kind_name(r.place.value) +
                                      ", not a behaviour (name one, as in /Obj.Cutter." + c.operation + ")");
    }
    // The class is taken from the behaviour itself, so this also covers paths such as indexed ones
    // whose class check_call could not tell in advance.
    const ClassInfo& cls = b->class_info();
    const OperationInfo* op = cls.find_operation(c.operation);
    if (!op) return script_error(line, cls.name + " has no operation " + quoted(c.operation));
    Value arg;
    if (op->arg == ArgKind::None) {
        if (c.argument) return script_error(line, what + " takes no argument");
    } else {
        if (!c.argument) return script_error(line, what + " needs an argument");
        std::string why;
        bool script = false;
        if (!literal_value(*c.argument, arg, why, script)) return script_error(line, what + ": " + why);
        bool ok = false;
        switch (op->arg) {
        case ArgKind::Int:
            ok = std::holds_alternative<int>(arg);
            break;
        case ArgKind::Float:
            // A whole number is accepted where a float is wanted, so a script may write 3 for 3.0.
            // It is not converted: invoke then receives an int inside arg.
            ok = std::holds_alternative<int>(arg) || std::holds_alternative<float>(arg);
            break;
        case ArgKind::String:
            ok = std::holds_alternative<std::string>(arg);
            break;
        case ArgKind::Slider: {
            // A path to a behaviour is accepted if its object has a slider. The argument is
            // replaced by that object, so invoke gets an object in either case.
            SceneObject o = object_of(arg);
            ok = o && o.slider();
            if (ok) arg = o;
            break;
        }
        case ArgKind::None:
            break;
        }
        if (!ok) {
            // Indexed by the number of the ArgKind, so the entries must stay in the order of that
            // enum. A new kind of argument needs its text at the matching position, or the message
            // names the wrong type or reads past the end.
            static const char* wanted[] = {"no argument", "a whole number", "a number", "a quoted text",
                                           "the path of an object with a slider"};
            return script_error(line, what + " takes " + wanted[static_cast<int>(op->arg)] + ", not " +
                                          ConsolePaths::format(arg));
        }
    }
    op->invoke(*b, arg);
    return ConsoleOutcome::Done;
}

// Resolves a path that must lead to an object; a behaviour stands for the object it is on. The
// script flag has the same meaning as in literal_value, though press, drive and trigger report
// both cases as script errors.
bool Console::object_at(const ConsolePath& p, SceneObject& out, std::string& why, bool& script) {
    ConsoleResolution r = paths_.resolve(p);
    script = !r.error.empty();
    if (script) {
        why = r.error;
        return false;
    }
    if (!r.place.missing.empty()) {
        why = p.text + ": " + r.place.missing;
        return false;
    }
    bool reference =
        std::holds_alternative<SceneObject>(r.place.value) || std::holds_alternative<BehaviourId>(r.place.value);
    // A none value is let through on purpose, so that it gets the more exact message below, with
    // the reason nothing was found, and not "is not an object".
    if (r.place.part != ConsolePart::None || (!reference && !none_like(r.place.value))) {
        why = p.text + " is not an object";
        script = true;
        return false;
    }
    out = object_of(r.place.value);
    if (!out) {
        why = r.place.why_none.empty() ? p.text + " is none" : p.text + ": " + r.place.why_none;
        return false;
    }
    return true;
}

ConsoleOutcome Console::press(const PressCommand& c, const ScriptLine& line) {
    SceneObject o;
    std::string why;
    bool script = false;
    if (!object_at(c.path, o, why, script)) return script_error(line, "press: " + why);
    std::string refuse;
    // The checks go from missing to merely unusable, and the first that applies is reported. The
    // button must be known to exist before interactable can be asked of it. A refused press is a
    // script error, so a script cannot go on as if the click had happened.
    if (!o.button())
        refuse = "it has no button";
    else if (!o.active_in_hierarchy())
        refuse = "it is not active";
    else if (!o.button().interactable())
        refuse = "it is not interactable";
    if (!refuse.empty()) return script_error(line, "cannot press " + c.path.text + ": " + refuse);
    rt_.press(o);
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::drive(const DriveCommand& c, const ScriptLine& line) {
    SceneObject o;
    std::string why;
    bool script = false;
    if (!object_at(c.path, o, why, script)) return script_error(line, "drive: " + why);
    if (!o.vehicle()) return script_error(line, "drive: " + c.path.text + " has no vehicle controller");
    // Only sets the input. No frame runs here, so the script has to follow with frames or seconds
    // before the vehicle can move.
    o.vehicle().set_input(c.throttle, c.brake, c.steer);
    return ConsoleOutcome::Done;
}

// Gives one probe for each pair of tag and layer, so the leave of a script comes from the same
// object as its enter. A probe whose object has gone is made anew. The returned probe is inactive,
// and the caller switches it on for the report.
SceneObject Console::probe(const std::string& tag, int layer) {
    for (Probe& p : probes_)
        if (p.tag == tag && p.layer == layer && p.object) return p.object;
    World& w = rt_.world();
    SceneObject o = w.create_object("console probe " + tag);
    ObjectData* d = w.get(o);
    d->tag = tag;
    d->layer = layer;
    d->kept = true;         // the same probe across scene loads, so leaves match enters
    d->active_self = false; // inactive between reports: the game's tag searches never find it
    d->local_position = probe_position;
    // An entry with this tag and layer can only be left over from an object that no longer exists,
    // since a live one was returned above. It is dropped to keep one entry per pair.
    std::erase_if(probes_, [&](const Probe& p) { return p.tag == tag && p.layer == layer; });
    probes_.push_back({tag, layer, o});
    // Rebuilt in full because an entry may have been removed as well as added, and paths_ was
    // given a pointer to this very vector.
    probe_objects_.clear();
    for (const Probe& p : probes_)
        probe_objects_.push_back(p.object);
    return o;
}

// Delivers a report directly, without moving anything in the scene. The other side is either the
// object named with from= or a probe with the given tag and layer. Both named objects must be able
// to report, and the target is tested first.
ConsoleOutcome Console::trigger(const TriggerCommand& c, const ScriptLine& line) {
    bool enter = c.report == TriggerReport::Enter;
    std::string verb = enter ? "enter" : "leave";
    SceneObject target;
    std::string why;
    bool script = false;
    if (!object_at(c.path, target, why, script)) return script_error(line, verb + ": " + why);
    World& w = rt_.world();
    // Being unable to report is printed as a note and counted as done, not as an error: an
    // inactive or disabled object gets no report and the script goes on. An expectation after it
    // can then show that nothing happened.
    auto not_delivered = [&](SceneObject o, const std::string& name) {
        std::string reason = !o.active_in_hierarchy() ? "is not active" : "has its collider disabled";
        out_ << verb << ": not delivered: " << name << " " << reason << "\n";
        return ConsoleOutcome::Done;
    };
    if (!w.can_report(target)) return not_delivered(target, c.path.text);
    if (c.from) {
        SceneObject other;
        if (!object_at(*c.from, other, why, script)) return script_error(line, verb + ": " + why);
        if (!w.can_report(other)) return not_delivered(other, c.from->text);
        w.deliver_trigger(target, other, enter);
        return ConsoleOutcome::Done;
    }
    SceneObject p = probe(c.tag, c.layer);
    // The probe is active for the length of the delivery only. It has to be switched off again
    // afterwards, or the game's searches by tag could find it in later frames.
    w.set_active(p, true);
    w.deliver_trigger(target, p, enter);
    w.set_active(p, false);
    return ConsoleOutcome::Done;
}

// Only counts and prints; the caller must still return ExpectationFailed. The line is trimmed so
// that an indented script gives an even message, with the detail on a second, indented line.
void Console::expectation_failed(const ScriptLine& line, const std::string& detail) {
    ++failed_;
    err_ << script_ << ":" << line.number << ": expectation failed: " << trimmed(line.text) << "\n    " << detail
         << "\n";
}

// The shared start of both expect commands. It returns nothing when out has been filled and the
// caller should go on; otherwise it returns the outcome with the message already printed, and the
// caller must pass that on without reporting again.
std::optional<ConsoleOutcome> Console::expected_place(const ConsolePath& path, const ScriptLine& line,
                                                      ConsolePlace& out) {
    ConsoleResolution r = paths_.resolve(path);
    if (!r.error.empty()) return script_error(line, r.error);
    // Counted after the path has resolved without an error, but before the test for a missing
    // place. A missing place is a failed expectation, so the count of failures can never exceed
    // this total.
    ++expectations_;
    if (!r.place.missing.empty()) {
        expectation_failed(line, path.text + " names nothing: " + r.place.missing);
        return ConsoleOutcome::ExpectationFailed;
    }
    if (r.place.part != ConsolePart::None)
        return script_error(line, path.text + " is a group of settings; expect one of its members");
    out = std::move(r.place);
    return std::nullopt;
}

ConsoleOutcome Console::expect(const ExpectCommand& c, const ScriptLine& line) {
    ConsolePlace place;
    if (auto outcome = expected_place(c.path, line, place)) return *outcome;
    Value wanted;
    std::string why;
    bool script = false;
    // Here the script flag decides: an expected path that is badly written stops the script, while
    // one that finds nothing in this scene is a failed expectation and the script continues.
    if (!literal_value(c.value, wanted, why, script)) {
        if (script) return script_error(line, why);
        expectation_failed(line, "the expected value names nothing: " + why);
        return ConsoleOutcome::ExpectationFailed;
    }
    Comparison cmp = compare(place.value, c.op, wanted);
    // Kinds that cannot be compared stop the script, because a false result would look as if the
    // game had the wrong value.
    if (!cmp.error.empty()) return script_error(line, "expect " + c.path.text + ": " + cmp.error);
    if (cmp.holds) return ConsoleOutcome::Done;
    std::string actual = ConsolePaths::format(place.value);
    if (none_like(place.value) && !place.why_none.empty()) actual += " (" + place.why_none + ")";
    expectation_failed(line, c.path.text + " is " + actual + "; expected " + std::string(compare_op_text(c.op)) + " " +
                                 ConsolePaths::format(wanted));
    return ConsoleOutcome::ExpectationFailed;
}

ConsoleOutcome Console::expect_list(const ExpectListCommand& c, const ScriptLine& line) {
    ConsolePlace place;
    if (auto outcome = expected_place(c.path, line, place)) return *outcome;
    const Value& list = place.value;
    auto* l = std::get_if<ValueList>(&list);
    if (!l) return script_error(line, c.path.text + " is a " + kind_name(list) + ", not a list");
    std::vector<std::string> matches;
    // Matching is a plain, case-sensitive substring search in the text of each entry, the same
    // text that the show commands print. One entry counts once however often it contains the
    // needle.
    for (const Value& v : *l)
        if (std::string s = ConsolePaths::line(v); s.find(c.needle) != std::string::npos) matches.push_back(s);
    int n = static_cast<int>(matches.size());
    // Keeps a failure message short by joining at most 8 lines. With 11 lines it shows the first 8
    // and ends in "... (3 more)".
    auto some = [&](const std::vector<std::string>& lines) {
        std::string out;
        std::size_t shown = std::min<std::size_t>(lines.size(), 8);
        for (std::size_t k = 0; k < shown; ++k)
            out += (k ? " | " : "") + lines[k];
        if (lines.size() > shown) out += " | ... (" + std::to_string(lines.size() - shown) + " more)";
        return out;
    };
    std::string needle = quoted(c.needle);
    switch (c.test) {
    case ListTest::Contains:
        if (n > 0) return ConsoleOutcome::Done;
        {
            // There are no matches to show in this case, so the list's own lines are given
            // instead, which often reveals a near miss in spelling.
            std::vector<std::string> all;
            for (const Value& v : *l)
                all.push_back(ConsolePaths::line(v));
            expectation_failed(
                line,
                c.path.text + " has no line containing " + needle +
                    (all.empty() ? "; it is empty" : "; its " + std::to_string(all.size()) + " lines: " + some(all)));
        }
        return ConsoleOutcome::ExpectationFailed;
    case ListTest::Lacks:
        if (n == 0) return ConsoleOutcome::Done;
        expectation_failed(line, c.path.text + " has " + std::to_string(n) + (n == 1 ? " line" : " lines") +
                                     " containing " + needle + ": " + some(matches));
        return ConsoleOutcome::ExpectationFailed;
    case ListTest::Count: {
        // Both sides are ints, so compare settles this in its number branch and sets no error to
        // look at. With 3 matching lines, "count ... >= 2" holds and "count ... == 2" fails.
        Comparison cmp = compare(Value(n), c.op, Value(c.count));
        if (cmp.holds) return ConsoleOutcome::Done;
        expectation_failed(line, c.path.text + " has " + std::to_string(n) + (n == 1 ? " line" : " lines") +
                                     " containing " + needle + "; expected " + std::string(compare_op_text(c.op)) +
                                     " " + std::to_string(c.count));
        return ConsoleOutcome::ExpectationFailed;
    }
    }
    return ConsoleOutcome::Done;
}

ConsoleOutcome Console::adnet(const AdnetCommand& c, const ScriptLine& line) {
    // Tested for every action, as ad_network_ is null when the run does not use the simulated
    // network. A script error is better here than going on with ads the script believes it
    // controls.
    if (!ad_network_) return script_error(line, "adnet: the ad SDK of this run is not the simulated ad network");
    switch (c.action) {
    case AdnetAction::Fill:
        ad_network_->set_fill(c.fill);
        break;
    case AdnetAction::Fail: {
        // NoFill is the code used unless parse_error_code puts another one in its place, which is
        // why the variable is set before that call.
        AdErrorCode code = AdErrorCode::NoFill;
        parse_error_code(c.error_code, code);
        ad_network_->fail_next(c.fail_count, code);
        break;
    }
    case AdnetAction::Latency:
        ad_network_->set_latency(static_cast<float>(c.seconds));
        break;
    case AdnetAction::CloseAfter:
        ad_network_->set_close_after(static_cast<float>(c.seconds));
        break;
    case AdnetAction::Close:
        // Closing with nothing on show is a script error and not ignored, since the script
        // expected an ad at this point and what follows would rest on a wrong state.
        if (!ad_network_->close_shown()) return script_error(line, "adnet close: no full-screen ad is showing");
        break;
    }
    return ConsoleOutcome::Done;
}

std::string default_assets_dir() {
    // Two string literals joined by the compiler, so HB_SOURCE_DIR has to be a quoted string set
    // by the build. The path is fixed at compile time and does not follow the program when it is
    // moved.
    return HB_SOURCE_DIR "/assets";
}

} // namespace hb::engine
