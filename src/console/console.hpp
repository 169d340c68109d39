#pragma once
// The headless console: runs a script of commands against a runtime, one line at a time,
// between frames. QA scripts load scenes, step frames or seconds, read and write fields,
// stored keys and settings, call operations, press buttons, inject trigger reports and
// check what they expect. The commands are documented in docs/console.md.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_parser.hpp"
#include "console/console_paths.hpp"
#include "console/console_script.hpp"

namespace hb::engine {

class Runtime;
class SimulatedAdNetwork;

enum class ConsoleOutcome { Done, ExpectationFailed, ScriptError };

class Console {
public:
    // Exit codes of a run.
    static constexpr int exit_ok = 0, exit_expectation_failed = 1, exit_script_error = 2;

    Console(Runtime& rt, ConsoleRecords records, std::ostream& out, std::ostream& err, std::string script_name);

    // What is wrong with a scene's files, or empty when it would load.
    using SceneCheck = std::function<std::string(const std::string& scene)>;

    // Checks a whole script without running it: every line parses, every `load` names a
    // scene of the build list, and every class, global and member that does not depend on
    // the scene state exists. With `scenes`, the scenes the script loads (the first of the
    // build too, unless the script starts with a load) are checked as well. Prints the first
    // problem as `<script>:<line>: ...` on `err`.
    static bool check(const std::vector<ScriptLine>& lines, std::string_view script_name, const ClassTable& classes,
                      const std::vector<std::string>& build, std::ostream& err, const SceneCheck& scenes = {});

    // Runs lines until `next` gives no more or a script error stops the run. Before the
    // first command the build list's first scene is loaded, unless that command is a load.
    // Returns exit_ok, exit_expectation_failed (at least one expectation failed; the script
    // still ran to its end) or exit_script_error (the run stopped at that line).
    int run(const std::function<bool(ScriptLine&)>& next);

    // One line, without the start-up load.
    ConsoleOutcome run_line(const ScriptLine& line);
    ConsoleOutcome run_line(std::string_view text, int number = 1) {
        return run_line(ScriptLine{number, std::string(text)});
    }

    // The simulated ad network that `adnet` commands script; without one they are refused.
    void set_ad_network(SimulatedAdNetwork* network) { ad_network_ = network; }

    int expectations() const { return expectations_; }
    int failed_expectations() const { return failed_; }
    // The probe objects made for `enter ... tag=`, which survive scene loads.
    const std::vector<SceneObject>& probes() const { return probe_objects_; }

private:
    struct Probe {
        std::string tag;
        int layer = 0;
        SceneObject object;
    };

    ConsoleOutcome execute(const ConsoleCommand& c, const ScriptLine& line);
    ConsoleOutcome script_error(const ScriptLine& line, const std::string& what);
    bool load_start_scene();

    // One per command.
    ConsoleOutcome load(const LoadCommand& c, const ScriptLine& line);
    ConsoleOutcome frames(const FramesCommand& c);
    ConsoleOutcome seconds(const SecondsCommand& c, const ScriptLine& line);
    ConsoleOutcome pref_set(const PrefSetCommand& c, const ScriptLine& line);
    ConsoleOutcome pref_get(const PrefGetCommand& c, const ScriptLine& line);
    ConsoleOutcome get(const GetCommand& c, const ScriptLine& line);
    ConsoleOutcome set(const SetCommand& c, const ScriptLine& line);
    ConsoleOutcome call(const CallCommand& c, const ScriptLine& line);
    ConsoleOutcome press(const PressCommand& c, const ScriptLine& line);
    ConsoleOutcome drive(const DriveCommand& c, const ScriptLine& line);
    ConsoleOutcome trigger(const TriggerCommand& c, const ScriptLine& line);
    ConsoleOutcome show(const ShowCommand& c);
    ConsoleOutcome expect(const ExpectCommand& c, const ScriptLine& line);
    ConsoleOutcome expect_list(const ExpectListCommand& c, const ScriptLine& line);
    ConsoleOutcome adnet(const AdnetCommand& c, const ScriptLine& line);
    ConsoleOutcome echo(const EchoCommand& c);
    ConsoleOutcome help();

    // The place an expectation reads: a resolved path, or the outcome when there is none
    // to compare (a script error, or a failed expectation when it names nothing).
    std::optional<ConsoleOutcome> expected_place(const ConsolePath& path, const ScriptLine& line, ConsolePlace& out);

    // The value a literal stands for; a path literal is resolved. False with `why` set
    // (and `script` telling whether it is a script error) when it names nothing.
    bool literal_value(const ConsoleLiteral& l, Value& out, std::string& why, bool& script);
    // The object a path names (a behaviour stands for its object).
    bool object_at(const ConsolePath& p, SceneObject& out, std::string& why, bool& script);
    SceneObject probe(const std::string& tag, int layer);
    void expectation_failed(const ScriptLine& line, const std::string& detail);

    Runtime& rt_;
    std::vector<SceneObject> probe_objects_; // before paths_, which keeps a pointer to it
    ConsolePaths paths_;
    std::ostream& out_;
    std::ostream& err_;
    std::string script_;
    std::vector<Probe> probes_;
    SimulatedAdNetwork* ad_network_ = nullptr;
    int expectations_ = 0;
    int failed_ = 0;
};

// The default assets directory: the project's own assets/.
std::string default_assets_dir();

} // namespace hb::engine
