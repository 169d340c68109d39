/*
 * Turns the command line into one of three kinds of run: the console on a script or standard
 * input, the desktop window, or the autopilot. parse_runner_options fills a RunnerOptions,
 * run_haybrook_with picks the run from it, and run_headless or run_autoplay builds a GameSession
 * and plays on it. Both check their input between read_scenes and start, so a bad script or plan
 * ends the run with the store still unopened. Once the game has played, the exit code passes
 * through with_saves, which lets a failed save override it.
 */
#include "runner.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "bot/campaign.hpp"
#include "console/console.hpp"
#include "console/console_script.hpp"
#include "engine/core/message_text.hpp"
#include "engine/services/system_application.hpp"
#include "game_session.hpp"
#include "state/keys.hpp"

#ifdef HB_HAVE_DESKTOP
#include "desktop/player/desktop_player.hpp"
#include "desktop/player/keyboard_pilot.hpp"
#endif

namespace {

using namespace hb::engine;

// Written by hand beside option_specs and the parser's branches, so a new option has to be added
// in all three places.
const char* usage =
    "usage: haybrook [options]\n"
    "  --headless         run without a window: the console (commands from --script or standard input)\n"
    "  --script FILE      the console script to run (- for standard input)\n"
    "  --prefs PATH       the preference store's file (default: the one in the data directory)\n"
    "  --memory-prefs     a fresh in-memory preference store, for QA runs\n"
    "  --strict           load scenes in strict mode (a needed reference left empty is an error)\n"
    "  --assets DIR       the assets directory (default: the project's assets)\n"
    "  --seed N           the seed of the simulated ad network (default 1)\n"
    "  --autoplay A-B     the autopilot plays levels A to B from the splash, headless\n"
    "  --keyboard         with --autoplay: it plays in the window, through the keys and the mouse\n"
    "  --screenshot FILE  draw --frames frames (after --script, if given) and write the last as a PNG\n"
    "  --frames N         stop the window after N frames\n"
    "  --window WxH       the window's size at the start, in pixels (default 1280x720)\n"
    "  --help             this text\n"
    "Exit codes: 0 success, 1 an expectation failed, 2 bad options, script or store, 3 a save failed.\n"
    "The console's commands are described in docs/console.md.\n";

// `takes_value` decides whether the parser uses up the next argument, so it must be right even for
// an option whose value is seldom given.
struct OptionSpec {
    std::string_view name;
    bool takes_value;
};
// A name listed here but given no branch in parse_runner_options would be accepted and do nothing;
// a branch without an entry here is never reached.
constexpr OptionSpec option_specs[] = {
    {"--help", false},   {"--headless", false}, {"--script", true}, {"--prefs", true},    {"--memory-prefs", false},
    {"--strict", false}, {"--assets", true},    {"--seed", true},   {"--autoplay", true}, {"--screenshot", true},
    {"--frames", true},  {"--keyboard", false}, {"--window", true},
};

} // namespace

bool parse_runner_options(int argc, const char* const* argv, RunnerOptions& out, std::string& error) {
    // Clears what an earlier call left in `out`. After a failure it holds the options read up to
    // the bad one, so callers should use it only when the result is true.
    out = RunnerOptions{};
    bool seen_prefs = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string where = " (argument " + std::to_string(i) + ")";
        std::string_view name = arg, value;
        bool inline_value = false;
        // Splits at the first equals sign only, so a value may contain more of them: --prefs=a=b
        // gives the name --prefs and the value a=b.
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : option_specs)
            if (s.name == name) spec = &s;
        if (!spec) {
            error = (arg.starts_with("-") ? "unknown option " : "unexpected argument ") + quoted(arg) + where +
                    "; see --help";
            return false;
        }
        if (!spec->takes_value && inline_value) {
            error = "option " + std::string(name) + " takes no value" + where;
            return false;
        }
        // Only a double dash marks the next argument as an option, so `--script -` still passes
        // the single dash on as its value. A value that does begin with two dashes can be given in
        // the form --prefs=--name.
        if (spec->takes_value && !inline_value) {
            // A following option is not taken for a missing value.
            if (i + 1 >= argc || !argv[i + 1] || std::string_view(argv[i + 1]).starts_with("--")) {
                error = "option " + std::string(name) + " needs a value" + where;
                return false;
            }
            value = argv[++i];
        }
        // Catches `--prefs=` and an empty argument. An empty string in RunnerOptions stands for
        // the default, so letting it through would quietly pick the default instead of reporting
        // the mistake.
        if (spec->takes_value && value.empty()) {
            error = "option " + std::string(name) + " needs a value" + where;
            return false;
        }
        if (name == "--help")
            out.help = true;
        else if (name == "--headless")
            out.headless = true;
        else if (name == "--script")
            out.script = std::string(value);
        else if (name == "--prefs") {
            out.prefs = std::string(value);
            seen_prefs = true;
        } else if (name == "--memory-prefs")
            out.memory_prefs = true;
        else if (name == "--strict")
            out.strict = true;
        else if (name == "--assets")
            out.assets = std::string(value);
        else if (name == "--autoplay") {
            int a = 0, b = 0;
            char dash = 0, extra = 0;
            std::string text(value);
            // The last %c is there to catch trailing text, as the count tells the forms apart: "3"
            // gives 1, "3-5" gives 3, "3-" gives 2 and "3-5x" gives 4. Only 1 and 3 are accepted,
            // and a single level becomes a range of one, so "3" plays 3 to 3.
            int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
            if (n == 1) b = a;
            // The game has fifteen levels.
            if (!((n == 1) || (n == 3 && dash == '-')) || a < 1 || b < a || b > 15) {
                error = "option --autoplay needs levels as A-B with 1 <= A <= B <= 15, not " + quoted(value) + where;
                return false;
            }
            out.autoplay = true;
            out.autoplay_first = a;
            out.autoplay_last = b;
        } else if (name == "--window") {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            std::string text(value);
            // Exactly three fields must match: "800x600" gives 3, while "800x600px" also fills
            // `extra`, gives 4 and is refused.
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 100 || h < 100 ||
                w > 8192 || h > 8192) {
                error = "option --window needs a size WxH, each from 100 to 8192 pixels, not " + quoted(value) + where;
                return false;
            }
            out.width = w;
            out.height = h;
        } else if (name == "--keyboard") {
            out.keyboard = true;
        } else if (name == "--screenshot") {
            out.screenshot = std::string(value);
        } else if (name == "--frames") {
            // from_chars stops at the first character it can't use, so the end pointer has to be
            // compared too: "30s" parses as 30 but leaves the s over. A number too large for an
            // int comes back as an error code, and 0 or a negative one falls to the last test.
            auto r = std::from_chars(value.data(), value.data() + value.size(), out.frames);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size() || out.frames < 1) {
                error = "option --frames needs a whole number from 1, not " + quoted(value) + where;
                return false;
            }
        } else if (name == "--seed") {
            // The target is unsigned, so from_chars refuses a minus sign instead of wrapping the
            // number round, and a value beyond 64 bits is an error as well.
            auto r = std::from_chars(value.data(), value.data() + value.size(), out.seed);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size()) {
                error = "option --seed needs a whole number from 0, not " + quoted(value) + where;
                return false;
            }
            // Zero is a valid seed, so a flag of its own records that one was given; without it
            // the ad network keeps its default.
            out.has_seed = true;
        }
    }
    // Conflicts between options are looked for after the loop, so the order in which they were
    // typed makes no difference.
    if (seen_prefs && out.memory_prefs) {
        error = "options --prefs and --memory-prefs exclude each other";
        return false;
    }
    // When both reasons apply, the clash with --headless is the one reported.
    if (out.keyboard && (!out.autoplay || out.headless)) {
        error = out.headless ? "options --keyboard and --headless exclude each other"
                             : "option --keyboard is for the autopilot and needs --autoplay A-B";
        return false;
    }
    // The message names one option from each side, with --screenshot before --frames and
    // --headless before --autoplay when both were given.
    if ((out.headless || out.autoplay) && (!out.screenshot.empty() || out.frames > 0)) {
        error = std::string("option ") + (out.screenshot.empty() ? "--frames" : "--screenshot") +
                " is for the window and excludes " + (out.headless ? "--headless" : "--autoplay");
        return false;
    }
    return true;
}

namespace {

// Empty strings become empty paths, which GameSession reads as a request for its defaults.
SessionOptions session_options(const RunnerOptions& o) {
    SessionOptions s;
    s.assets = o.assets;
    s.strict = o.strict;
    s.prefs = o.prefs;
    s.memory_prefs = o.memory_prefs;
    s.has_seed = o.has_seed;
    s.seed = o.seed;
    return s;
}

// A run in which a save failed ends with exit_save_failed, whatever else it ends with; the
// failures were each said as they happened, this says how the run ends.
int with_saves(const GameSession& session, int code, std::ostream& err) {
    // A memory store has no file and counts 0, so `code` comes back unchanged. With 2 failed
    // saves, a run that would have ended with 1 ends with 3.
    const int failed = session.failed_saves();
    if (failed == 0) return code;
    err << "haybrook: " << failed << (failed == 1 ? " save" : " saves")
        << " of this run did not reach the preference store's file (said above); exit code " << exit_save_failed
        << "\n";
    return exit_save_failed;
}

// Headless, the console runs the script (or standard input). With `window`, the script (if
// any) runs first and then the window takes over the same runtime.
using WindowRun = std::function<int(GameSession&)>;

int run_headless(const RunnerOptions& o, std::istream& in, std::ostream& out, std::ostream& err,
                 const WindowRun& window = {}) {
    // Everything that can be wrong with the input is found before the store is opened,
    // so that bad input never touches it.
    bool from_file = !o.script.empty() && o.script != "-";
    std::string script_name = from_file ? o.script : "<stdin>";
    std::vector<ScriptLine> lines;
    if (from_file) {
        auto cannot_read = [&] {
            err << "haybrook: cannot read the script " << quoted(o.script) << ": " << std::strerror(errno) << "\n";
            return Console::exit_script_error;
        };
        std::ifstream file(o.script, std::ios::binary);
        if (!file) return cannot_read();
        ScriptReader reader(file);
        // The whole file is kept in memory because its lines are used twice, first by the check
        // and then by the run.
        ScriptLine l;
        while (reader.next(l))
            lines.push_back(l);
        // Reaching the end of the file doesn't set bad(), so this catches only a read that broke
        // off partway.
        if (file.bad()) return cannot_read();
    }

    std::unique_ptr<GameSession> session = GameSession::read_scenes(session_options(o), err);
    if (!session) return Console::exit_script_error;
    std::vector<std::string> build = session->scenes().build_list();
    // Joins the errors of one scene, one to a line; an empty string means it has none.
    auto scene_problem = [&](const std::string& name) {
        std::string errors;
        for (const Diagnostic& d : session->scenes().check(name))
            if (d.error) errors += (errors.empty() ? "" : "\n") + d.text();
        return errors;
    };
    // The check needs the class table and build list, so it comes after read_scenes. Commands from
    // standard input aren't checked ahead, as they are read one by one while the console runs.
    if (from_file && !Console::check(lines, script_name, session->classes(), build, err, scene_problem))
        return Console::exit_script_error;
    // In the window, quitting ends it and addresses really open; a screenshot run opens none.
    SystemApplication system_app;
    // This has to come before start, which puts the recording application in any place still
    // empty.
    if (window && o.screenshot.empty()) session->use_application(&system_app);
    if (!session->start(err)) return Console::exit_script_error;
    Runtime& rt = session->runtime();

    Console console(rt, session->records(), out, err, script_name);
    console.set_ad_network(&session->ads());
    if (from_file) {
        std::size_t next = 0;
        // Hands the checked lines to the console one at a time; false tells it that the script is
        // over.
        int code = console.run([&](ScriptLine& l) {
            if (next >= lines.size()) return false;
            l = lines[next++];
            return true;
        });
        // A script that ends with a code other than 0 also ends a windowed run here, before the
        // window opens.
        if (!window || code != 0) return with_saves(*session, code, err);
    } else if (!window) {
        ScriptReader reader(in);
        // The console runs while the arguments are evaluated, so with_saves counts the failures
        // after the last command and not before the first.
        return with_saves(*session, console.run([&](ScriptLine& l) { return reader.next(l); }), err);
    }
    // The window opens on the scene the script left, or else on the first of the build list.
    std::string load_error;
    // A negative index means that no scene of the build list is active, as when there was no
    // script or it loaded none.
    if (rt.active_build_index() < 0 && !build.empty() && !rt.load_now(build.front(), load_error)) {
        err << "haybrook: the scene " << quoted(build.front()) << " couldn't be loaded: " << load_error << "\n";
        return with_saves(*session, Console::exit_script_error, err);
    }
    return with_saves(*session, window(*session), err);
}

// The autopilot: from the splash through the menus, then the levels asked for in order.
int run_autoplay(const RunnerOptions& o, std::ostream& out, std::ostream& err) {
    std::unique_ptr<GameSession> session = GameSession::read_scenes(session_options(o), err);
    if (!session) return 2;
    std::string error;
    // The plans for the chosen levels are checked before start, so a missing or bad one is
    // reported without opening the store.
    auto campaign_plan = hb::bot::load_campaign(session->assets_dir() / "plans" / "campaign.yaml", error);
    if (!campaign_plan || !hb::bot::check_campaign_plans(*campaign_plan, o.autoplay_first, o.autoplay_last, error)) {
        err << "haybrook: " << error << "\n";
        return 2;
    }
    if (!session->start(err)) return 2;
    // The autopilot chooses its first level on the level grid as a player would, so that
    // level must be open on this farm: say so before it waits in vain for the button.
    if (int open = session->services().prefs->get_int(key::LevelUnlocked) + 1; o.autoplay_first > open) {
        err << "haybrook: level " << o.autoplay_first << " is not open on this farm: levels 1 to " << open
            << " are. Play from an open level (--autoplay " << open << "-" << o.autoplay_last
            << "), or open the levels first for practice with the store's console: printf 'pref set LevelUnlocked "
            << o.autoplay_first - 1 << "\\n' | haybrook --headless (with the same --prefs, not --memory-prefs; "
            << "docs/desktop.md)\n";
        return 2;
    }
    Runtime& rt = session->runtime();
    std::string load_error;
    if (!rt.load_now(session->scenes().build_list().front(), load_error)) {
        err << "haybrook: " << load_error << "\n";
        return with_saves(*session, 2, err);
    }
    std::vector<hb::bot::LevelResult> results;
    if (o.keyboard) {
#ifdef HB_HAVE_DESKTOP
        hb::desktop::DesktopOptions d;
        d.assets_dir = session->assets_dir().string();
        d.width = o.width;
        d.height = o.height;
        if (!hb::desktop::KeyboardPilot::play_campaign(rt, d, session->ads(), &session->android(),
                                                       std::move(*campaign_plan), o.autoplay_first,
                                                       o.autoplay_last, stderr, results, error)) {
            err << "haybrook: the desktop player could not start: " << error << "\n";
            return with_saves(*session, 2, err);
        }
#endif
    } else {
        hb::bot::Campaign campaign(rt, std::move(*campaign_plan), o.autoplay_first, o.autoplay_last);
        results = campaign.run(stderr);
    }
    // The count matters as well as the results: levels 3 to 5 need three of them, so a campaign
    // that stops early fails even if each level it did play was completed.
    bool all = static_cast<int>(results.size()) == o.autoplay_last - o.autoplay_first + 1;
    for (const auto& r : results) {
        out << hb::bot::Campaign::line(r) << "\n";
        all = all && r.complete;
    }
    return with_saves(*session, all ? 0 : 1, err);
}

} // namespace

// The order of the tests is what settles mixed options. Parsing comes first, so --help beside an
// unknown option is still an error, and --autoplay is looked at before --headless, so the two
// together play the autopilot without a window.
int run_haybrook_with(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
    RunnerOptions o;
    std::string error;
    if (!parse_runner_options(argc, argv, o, error)) {
        err << "haybrook: " << error << "\n";
        return 2;
    }
    if (o.help) {
        out << usage;
        return 0;
    }
    if (o.keyboard) {
#ifdef HB_HAVE_DESKTOP
        // Asked before any session is made, so a machine without a display gets this message at
        // once and the store isn't touched.
        if (!hb::desktop::display_available()) {
            err << "haybrook: --keyboard plays in the window and there is no display to open it in\n";
            return 2;
        }
#else
        err << "haybrook: --keyboard plays in the window and this build has no desktop player\n";
        return 2;
#endif
    }
    if (o.autoplay) return run_autoplay(o, out, err);
    if (!o.headless) {
#ifdef HB_HAVE_DESKTOP
        // With a window, run_headless reads commands only from a script file, so a "-" let through
        // here would be ignored without a word.
        if (o.script == "-") {
            err << "haybrook: the window reads no commands from standard input; give the script as --script FILE\n";
            return 2;
        }
        // A screenshot run goes ahead without asking for a display; only a window meant for a
        // player needs one.
        if (!o.screenshot.empty() || hb::desktop::display_available())
            return run_headless(o, in, out, err, [&o](GameSession& session) {
                // Called by run_headless once the session has started and the script has ended
                // well, so the runtime and ad network exist by now. Holding `o` by reference is
                // fine, as run_headless returns before `o` goes away.
                hb::desktop::DesktopOptions d;
                d.assets_dir = session.assets_dir().string();
                d.screenshot = o.screenshot;
                d.frames = o.frames;
                d.width = o.width;
                d.height = o.height;
                // In the window a full-screen ad stays until the player clicks its close
                // button; a screenshot run keeps the headless close, so it is repeatable.
                hb::desktop::ShownServices shown{&session.ads(), &session.android()};
                if (o.screenshot.empty()) shown = hb::desktop::player_closes_ads(session.ads(), &session.android());
                return hb::desktop::run_desktop(session.runtime(), d, shown);
            });
#endif
        // Without a window to play in, show the game playing itself, on a store of its own.
        err << "haybrook: no display to open the player's window in; playing the autopilot demo headless\n";
        // Works on a copy with the player's own store path cleared, so the demo can't change saved
        // progress. --autoplay wasn't given on this path, so the range is still the default,
        // levels 1 to 15.
        RunnerOptions demo = o;
        demo.autoplay = true;
        demo.memory_prefs = true;
        demo.prefs.clear();
        return run_autoplay(demo, out, err);
    }
    return run_headless(o, in, out, err);
}

int run_haybrook(int argc, char** argv) {
    return run_haybrook_with(argc, argv, std::cin, std::cout, std::cerr);
}
