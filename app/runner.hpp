#pragma once
// The haybrook program's entry: options, the headless console, the autopilot and the
// desktop player. main() only forwards here, so tests can run it in-process.
#include <cstdint>
#include <iosfwd>
#include <string>

struct RunnerOptions {
    bool help = false;
    bool headless = false;
    std::string script; // empty or "-": commands from standard input
    std::string prefs;  // the store's file; empty: the one in the data directory
    bool memory_prefs = false;
    bool strict = false; // scene loading in strict mode
    std::string assets;  // empty: the project's assets directory
    bool has_seed = false;
    std::uint64_t seed = 0; // for the simulated services
    bool autoplay = false;  // the autopilot plays levels autoplay_first..autoplay_last
    int autoplay_first = 1, autoplay_last = 15;
    bool keyboard = false;          // the autopilot plays in the window, through the player's keys and mouse
    std::string screenshot;         // the window draws `frames` frames into this PNG, then the run ends
    int frames = 0;                 // the window stops after this many frames (0: when it is closed)
    int width = 1280, height = 720; // the window's size at the start
};

// Reads the options. On bad input returns false and says in `error`, in one line, what
// is wrong and at which argument.
bool parse_runner_options(int argc, const char* const* argv, RunnerOptions& out, std::string& error);

// The program's exit code when a save of the run did not reach the store's file; it wins
// over 0, 1 and 2, for the progress is not what the run left behind.
constexpr int exit_save_failed = 3;

// The whole program, with its standard streams passed in. Exit codes: 0 success, 1 an
// expectation of the script failed, 2 bad options, a bad script or a store that failed to
// open, 3 a save that failed (exit_save_failed).
int run_haybrook_with(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err);
int run_haybrook(int argc, char** argv);
