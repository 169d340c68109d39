#include "runner.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "engine/android_emulation.hpp"
#include "engine/bullet_physics.hpp"
#include "engine/console.hpp"
#include "engine/data_directory.hpp"
#include "engine/memory_preference_store.hpp"
#include "engine/recording_services.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_files.hpp"
#include "engine/simulated_ad_network.hpp"
#include "engine/sqlite_analytics.hpp"
#include "engine/sqlite_preference_store.hpp"
#include "engine/system_application.hpp"
#include "game_classes.hpp"

#ifdef HB_HAVE_DESKTOP
#include "desktop/desktop_player.hpp"
#endif

namespace {

using namespace hb::engine;

const char* usage =
    "usage: haybrook [options]\n"
    "  --headless         run without a window: the console (commands from --script or standard input)\n"
    "  --script FILE      the console script to run (- for standard input)\n"
    "  --prefs PATH       the preference store's file (default: the one in the data directory)\n"
    "  --memory-prefs     a fresh in-memory preference store, for QA runs\n"
    "  --strict           load scenes in strict mode (a needed reference left empty is an error)\n"
    "  --assets DIR       the assets directory (default: the project's assets)\n"
    "  --seed N           the seed of the simulated ad network (default 1)\n"
    "  --screenshot FILE  draw --frames frames (after --script, if given) and write the last as a PNG\n"
    "  --frames N         stop the window after N frames\n"
    "  --help             this text\n"
    "Exit codes: 0 success, 1 an expectation failed, 2 bad options, script or store.\n"
    "The console's commands are described in docs/console.md.\n";

std::string quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

struct OptionSpec {
    std::string_view name;
    bool takes_value;
};
constexpr OptionSpec option_specs[] = {
    {"--help", false},   {"--headless", false}, {"--script", true}, {"--prefs", true},      {"--memory-prefs", false},
    {"--strict", false}, {"--assets", true},    {"--seed", true},   {"--screenshot", true}, {"--frames", true},
};

} // namespace

bool parse_runner_options(int argc, const char* const* argv, RunnerOptions& out, std::string& error) {
    out = RunnerOptions{};
    bool seen_prefs = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string where = " (argument " + std::to_string(i) + ")";
        std::string_view name = arg, value;
        bool inline_value = false;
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
        if (spec->takes_value && !inline_value) {
            // A following option is not taken for a missing value.
            if (i + 1 >= argc || !argv[i + 1] || std::string_view(argv[i + 1]).starts_with("--")) {
                error = "option " + std::string(name) + " needs a value" + where;
                return false;
            }
            value = argv[++i];
        }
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
        else if (name == "--seed") {
            auto r = std::from_chars(value.data(), value.data() + value.size(), out.seed);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size()) {
                error = "option --seed needs a whole number from 0, not " + quoted(value) + where;
                return false;
            }
            out.has_seed = true;
        } else if (name == "--screenshot")
            out.screenshot = std::string(value);
        else if (name == "--frames") {
            auto r = std::from_chars(value.data(), value.data() + value.size(), out.frames);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size() || out.frames < 1) {
                error = "option --frames needs a whole number from 1, not " + quoted(value) + where;
                return false;
            }
        }
    }
    if (out.headless && (!out.screenshot.empty() || out.frames > 0)) {
        error = std::string("option ") + (out.screenshot.empty() ? "--frames" : "--screenshot") +
                " is for the window and excludes --headless";
        return false;
    }
    if (seen_prefs && out.memory_prefs) {
        error = "options --prefs and --memory-prefs exclude each other";
        return false;
    }
    return true;
}

namespace {

// The services of a headless run. The store and the analytics sink are the player's SQLite
// file, or memory for QA runs; ads come from the simulated network; the audio device is
// silent; addresses and intents are recorded, never handed to the system.
struct HeadlessServices {
    std::unique_ptr<hb::PreferenceStore> prefs;
    std::unique_ptr<hb::Analytics> analytics;
    const std::vector<std::string>* events = nullptr;
    std::unique_ptr<SimulatedAdNetwork> ads;
    SilentAudioDevice audio;
    RecordingApplication app;
    SystemApplication system_app; // the window's: quitting ends it, addresses really open
    AndroidEmulation android;

    ConsoleRecords records() const {
        return ConsoleRecords{events, &ads->calls, &audio.plays, &android.intents, &app.opened};
    }
};

// Opens the store (and the analytics sink in the same file). On failure says why, naming
// the file, and leaves it as it was.
bool open_store(const RunnerOptions& o, HeadlessServices& s, std::ostream& err) {
    if (o.memory_prefs) {
        s.prefs = std::make_unique<MemoryPreferenceStore>();
        auto recording = std::make_unique<RecordingAnalytics>();
        s.events = &recording->events;
        s.analytics = std::move(recording);
        return true;
    }
    std::filesystem::path path = o.prefs.empty() ? default_store_path() : std::filesystem::path(o.prefs);
    if (path.empty()) {
        err << "haybrook: there is no data directory for the preference store (HOME is not set); give its file "
               "with --prefs PATH\n";
        return false;
    }
    std::string error;
    auto store = SqlitePreferenceStore::open(path, error);
    if (!store) {
        err << "haybrook: " << error << "\n";
        return false;
    }
    auto sink = SqliteAnalytics::open(path, error);
    if (!sink) {
        err << "haybrook: " << error << "\n";
        return false;
    }
    s.events = &sink->events;
    s.prefs = std::move(store);
    s.analytics = std::move(sink);
    return true;
}

// Headless, the console runs the script (or standard input). With `window`, the script (if
// any) runs first and then the window takes over the same runtime.
using WindowRun = std::function<int(Runtime&, const std::filesystem::path& assets)>;

int run_headless(const RunnerOptions& o, std::istream& in, std::ostream& out, std::ostream& err,
                 const WindowRun& window = {}) {
    // Everything that can be wrong with the input is found before the store is opened,
    // so that bad input never touches it.
    bool from_file = !o.script.empty() && o.script != "-";
    std::string script_name = from_file ? o.script : "<stdin>";
    std::vector<ScriptLine> lines;
    if (from_file) {
        std::ifstream file(o.script, std::ios::binary);
        if (!file) {
            err << "haybrook: cannot read the script " << quoted(o.script) << ": " << std::strerror(errno) << "\n";
            return Console::exit_script_error;
        }
        ScriptReader reader(file);
        ScriptLine l;
        while (reader.next(l))
            lines.push_back(l);
        if (file.bad()) {
            err << "haybrook: cannot read the script " << quoted(o.script) << ": " << std::strerror(errno) << "\n";
            return Console::exit_script_error;
        }
    }

    hb::ClassTable classes;
    add_game_classes(classes);
    std::filesystem::path assets = o.assets.empty() ? default_assets_dir() : o.assets;
    SceneLoadOptions load_options;
    load_options.strict = o.strict;
    std::vector<Diagnostic> diagnostics;
    std::unique_ptr<SceneFiles> scenes = SceneFiles::open(assets, classes, load_options, diagnostics);
    if (!scenes) {
        for (const Diagnostic& d : diagnostics)
            if (d.error) err << d.text() << "\n";
        return Console::exit_script_error;
    }
    std::vector<std::string> build = scenes->build_list();

    auto scene_problem = [&](const std::string& name) {
        std::string errors;
        for (const Diagnostic& d : scenes->check(name))
            if (d.error) errors += (errors.empty() ? "" : "\n") + d.text();
        return errors;
    };
    if (from_file && !Console::check(lines, script_name, classes, build, err, scene_problem))
        return Console::exit_script_error;

    HeadlessServices services;
    if (!open_store(o, services, err)) return Console::exit_script_error;
    AdNetworkSettings ad_settings;
    if (o.has_seed) ad_settings.seed = o.seed;
    services.ads = std::make_unique<SimulatedAdNetwork>(ad_settings);

    Services s;
    s.prefs = services.prefs.get();
    s.ads = services.ads.get();
    s.analytics = services.analytics.get();
    s.audio = &services.audio;
    s.app = window && o.screenshot.empty() ? static_cast<Application*>(&services.system_app) : &services.app;
    s.android = &services.android;
    Runtime rt(classes, s);
    rt.set_scene_source(scenes.get());
    // Destroyed before the runtime, as it must be.
    std::unique_ptr<BulletPhysics> physics = attach_physics(rt);
    SimulatedAdNetwork& network = *services.ads;
    rt.event_pumps.push_back([&network, &rt] { network.pump(rt.real_time); });
    rt.game_covered = [&network] { return network.covering(); };

    Console console(rt, services.records(), out, err, script_name);
    console.set_ad_network(&network);
    if (from_file) {
        std::size_t next = 0;
        int code = console.run([&](ScriptLine& l) {
            if (next >= lines.size()) return false;
            l = lines[next++];
            return true;
        });
        if (!window || code != 0) return code;
    } else if (!window) {
        ScriptReader reader(in);
        return console.run([&](ScriptLine& l) { return reader.next(l); });
    }
    // The window opens on the scene the script left, or else on the first of the build list.
    std::string load_error;
    if (rt.active_build_index() < 0 && !build.empty() && !rt.load_now(build.front(), load_error)) {
        err << "haybrook: the scene " << quoted(build.front()) << " couldn't be loaded: " << load_error << "\n";
        return Console::exit_script_error;
    }
    return window(rt, assets);
}

} // namespace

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
    if (!o.headless) {
#ifdef HB_HAVE_DESKTOP
        if (o.script == "-") {
            err << "haybrook: the window reads no commands from standard input; give the script as --script FILE\n";
            return 2;
        }
        if (o.screenshot.empty() && !hb::desktop::display_available()) {
            err << "haybrook: there is no display to open the window on; run with --headless, or draw into a "
                   "file with --screenshot FILE\n";
            return 2;
        }
        return run_headless(o, in, out, err, [&o](Runtime& rt, const std::filesystem::path& assets) {
            hb::desktop::DesktopOptions d;
            d.assets_dir = assets.string();
            d.screenshot = o.screenshot;
            d.frames = o.frames;
            return hb::desktop::run_desktop(rt, d);
        });
#else
        err << "haybrook: the desktop player is not available in this build; run with --headless\n";
        return 2;
#endif
    }
    return run_headless(o, in, out, err);
}

int run_haybrook(int argc, char** argv) {
    return run_haybrook_with(argc, argv, std::cin, std::cout, std::cerr);
}
