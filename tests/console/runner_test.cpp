// The haybrook program's options, and whole runs of the real binary.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../app/runner.hpp"

#include <algorithm>
#include <unistd.h>
#include "support/web_skips.hpp"

namespace {

namespace fs = std::filesystem;

// Puts a program name in slot 0, as main receives it, so the argument numbers in the error
// messages count from 1 at the first real option. The pointers in argv borrow from args, which is
// passed by value and lives until the call returns. No null pointer closes the array, so the count
// is its only bound.
bool parse(std::vector<std::string> args, RunnerOptions& o, std::string& error) {
    std::vector<const char*> argv{"haybrook"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    return parse_runner_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(RunnerOptions, GoodOptions) {
    RunnerOptions o;
    std::string error;
    // Both spellings of an option with a value are mixed on purpose: "--assets=/a" is one
    // argument, "--seed" and "42" are two.
    ASSERT_TRUE(parse({"--headless", "--script", "qa.hb", "--memory-prefs", "--strict", "--assets=/a", "--seed", "42"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "qa.hb");
    EXPECT_TRUE(o.memory_prefs);
    EXPECT_TRUE(o.strict);
    EXPECT_EQ(o.assets, "/a");
    EXPECT_TRUE(o.has_seed);
    EXPECT_EQ(o.seed, 42u);
    ASSERT_TRUE(parse({"--prefs=/tmp/p.db", "--script", "-"}, o, error));
    EXPECT_EQ(o.prefs, "/tmp/p.db");
    EXPECT_EQ(o.script, "-");
    // The same o served the first call, which left headless true. It is false here only because a
    // parse starts again from the defaults instead of adding to what the struct held.
    EXPECT_FALSE(o.headless);
    ASSERT_TRUE(parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    ASSERT_TRUE(parse({"--screenshot", "shot.png", "--frames=5"}, o, error)) << error;
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.frames, 5);
    // No --window was given, so this is the default width. The next call asks for 640x360 and must
    // replace it.
    EXPECT_EQ(o.width, 1280);
    ASSERT_TRUE(parse({"--autoplay", "2-4", "--keyboard", "--window", "640x360"}, o, error)) << error;
    EXPECT_TRUE(o.keyboard);
    EXPECT_EQ(o.autoplay_first, 2);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
}

TEST(RunnerOptions, BadOptionsSayWhatAndWhere) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The number in a message is the position of the option, not of its value: in "--headless
    // --script" the missing value is reported for argument 2. A following word such as
    // "--headless" is not taken as a value, yet "-1" after --seed is, and is then refused as a
    // number. Messages about two options that exclude each other carry no number.
    const Case cases[] = {
        {{"--headles"}, "unknown option \"--headles\" (argument 1); see --help"},
        {{"--headless", "-x"}, "unknown option \"-x\" (argument 2); see --help"},
        {{"--headless", "qa.hb"}, "unexpected argument \"qa.hb\" (argument 2); see --help"},
        {{"--headless", "--script"}, "option --script needs a value (argument 2)"},
        {{"--script", "--headless"}, "option --script needs a value (argument 1)"},
        {{"--script="}, "option --script needs a value (argument 1)"},
        {{"--prefs"}, "option --prefs needs a value (argument 1)"},
        {{"--headless=yes"}, "option --headless takes no value (argument 1)"},
        {{"--seed", "x1"}, "option --seed needs a whole number from 0, not \"x1\" (argument 1)"},
        {{"--seed", "-1"}, "option --seed needs a whole number from 0, not \"-1\" (argument 1)"},
        {{"--prefs", "p.db", "--memory-prefs"}, "options --prefs and --memory-prefs exclude each other"},
        {{"--frames", "0"}, "option --frames needs a whole number from 1, not \"0\" (argument 1)"},
        {{"--frames", "2x"}, "option --frames needs a whole number from 1, not \"2x\" (argument 1)"},
        {{"--headless", "--screenshot", "a.png"}, "option --screenshot is for the window and excludes --headless"},
        {{"--frames", "3", "--headless"}, "option --frames is for the window and excludes --headless"},
        {{"--keyboard"}, "option --keyboard is for the autopilot and needs --autoplay A-B"},
        {{"--autoplay", "1-3", "--keyboard", "--headless"}, "options --keyboard and --headless exclude each other"},
        {{"--keyboard=yes", "--autoplay", "1"}, "option --keyboard takes no value (argument 1)"},
        {{"--window", "640"},
         "option --window needs a size WxH, each from 100 to 8192 pixels, not \"640\" (argument 1)"},
        {{"--window=64x48"},
         "option --window needs a size WxH, each from 100 to 8192 pixels, not \"64x48\" (argument 1)"},
        {{"--window", "640x360x"},
         "option --window needs a size WxH, each from 100 to 8192 pixels, not \"640x360x\" (argument 1)"},
    };
    // Options and error text are new for each case, so a message left by one case cannot satisfy
    // the next. The expected text is also printed on failure to show which row it was.
    for (const Case& c : cases) {
        RunnerOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// A code of -1 means that the command did not end by a normal exit. No real exit code can be
// mistaken for it, as those run from 0 to 255.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Returns the bytes unchanged. A missing file gives an empty string just as an empty one does, so
// tests that care about the difference ask fs::exists.
std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Between single quotes the shell takes each character literally except the single quote itself.
// That one is written by closing the quotes, adding an escaped quote and opening them again: it's
// becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Gives each test a directory of its own, where its scripts, stores and captured output live. A
// store written by one run stays there for the next run of the same test and is gone when the test
// ends.
class RunnerBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test name
        // does so for the tests within one program.
        dir = fs::temp_directory_path() / ("haybrook_runner_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a directory left by a test run that was cut short
        // may already have this name. Its old stores would change the results.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so the program started next sees the whole text. Parent directories are
        // not created here.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Runs the real program with these arguments and standard input.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "") {
        // These three files are overwritten by each run, which is why Outcome holds copies of the
        // text. Standard input is a file even when input is empty, so a program that reads
        // commands meets the end at once and does not wait for a terminal.
        fs::path in = write("stdin.txt", input), out = dir / "stdout.txt", err = dir / "stderr.txt";
        // The default store goes to a data directory of the test's own, never the user's.
        std::string cmd = "env XDG_DATA_HOME=" + shell_quote((dir / "xdg").string()) + " " + shell_quote(HB_BINARY);
        for (const auto& a : args)
            cmd += " " + shell_quote(a);
        // The console tests' own small project, unless the test names the assets.
        bool headless = std::find(args.begin(), args.end(), "--headless") != args.end();
        // Matching by prefix covers both "--assets DIR" and "--assets=DIR".
        bool assets =
            std::any_of(args.begin(), args.end(), [](const std::string& a) { return a.starts_with("--assets"); });
        // The assets go last so that the argument numbers expected by the tests don't shift. A
        // test ending in a bare "--script" still gets its "needs a value" error, because the next
        // word is then "--assets", which is not accepted as a value. Runs without --headless get
        // exactly the arguments the test gave.
        if (headless && !assets) cmd += " --assets " + shell_quote(fixture);
        cmd += " <" + shell_quote(in) + " >" + shell_quote(out) + " 2>" + shell_quote(err);
        // Blocks until the program has ended, so its output files are complete when they are read
        // below. The result is a wait status and has to be decoded before it can be compared with
        // an exit code.
        int status = std::system(cmd.c_str());
        Outcome r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
    }
    // Counts newline characters, not pieces of text: a message without its final newline counts as
    // 0 lines, so a result of 1 also shows that the line was ended.
    static int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

    fs::path dir;
    const std::string fixture = HB_TEST_SCENES "/console";
};

TEST_F(RunnerBinary, BadInputIsOneLineOnStderrAndExitTwo) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path unknown_scene = write("unknown_scene.hb", "echo start\nload NoSuchScene\n");
    fs::path bad_line = write("bad_line.hb", "frames 1\nfrobnicate now\n");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Two forms of message are expected: faults in the options or in reaching the script start
    // with "haybrook:", while faults inside a script or the assets start with the file and the
    // line.
    const Case cases[] = {
        {{"--headless", "--frobnicate"}, "haybrook: unknown option \"--frobnicate\" (argument 2); see --help\n"},
        {{"--headless", "--memory-prefs", "--script"}, "haybrook: option --script needs a value (argument 3)\n"},
        {{"--headless", "--memory-prefs", "--script", (dir / "missing.hb").string()},
         "haybrook: cannot read the script \"" + (dir / "missing.hb").string() + "\": No such file or directory\n"},
        {{"--headless", "--memory-prefs", "--script", unknown_scene.string()},
         unknown_scene.string() + ":2: unknown scene \"NoSuchScene\": it is not in the build list\n"},
        {{"--headless", "--memory-prefs", "--script", bad_line.string()},
         bad_line.string() + ":2: unknown command \"frobnicate\" (help lists the commands)\n"},
        {{"--autoplay", "3-1"},
         "haybrook: option --autoplay needs levels as A-B with 1 <= A <= B <= 15, not \"3-1\" (argument 1)\n"},
        {{"--memory-prefs", "--script", "-"},
         "haybrook: the window reads no commands from standard input; give the script as --script FILE\n"},
        {{"--headless", "--memory-prefs", "--assets", (dir / "nowhere").string()},
         (dir / "nowhere" / "build.yaml").string() + ":1:1: cannot read the build list\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.error;
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(lines(r.err), 1);
        // A script file is checked whole before it runs: not even its first line ran.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(RunnerBinary, TheAutopilotSaysWhenItsFirstLevelIsNotOpenAndHowToOpenIt) {
    HB_SKIP_ON_WEB(starts_the_game);
    std::string prefs = (dir / "farm.db").string();
    // The directory is new, so farm.db doesn't exist yet and the farm has only level 1 open. The
    // game's own assets are named because run would otherwise add the small test project.
    Outcome locked = run({"--headless", "--prefs", prefs, "--assets", HB_ASSETS, "--autoplay", "13-13"});
    EXPECT_EQ(locked.code, 2);
    EXPECT_EQ(lines(locked.err), 1) << locked.err;
    EXPECT_NE(locked.err.find("level 13 is not open on this farm: levels 1 to 1 are"), std::string::npos) << locked.err;
    EXPECT_NE(locked.err.find("pref set LevelUnlocked 12"), std::string::npos) << locked.err;

    // Opened as the message says, the same level plays.
    ASSERT_EQ(run({"--headless", "--prefs", prefs, "--assets", HB_ASSETS}, "pref set LevelUnlocked 12\n").code, 0);
    // All three runs share farm.db: the value 12 stored by the second run is what opens level 13
    // here.
    Outcome open = run({"--headless", "--prefs", prefs, "--assets", HB_ASSETS, "--autoplay", "13-13"});
    EXPECT_EQ(open.code, 0) << open.err;
    EXPECT_NE(open.out.find("level=13 result=complete"), std::string::npos) << open.out;
}

TEST_F(RunnerBinary, ScriptsRunFromAFileOrStandardInput) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path ok = write("ok.hb", "pref set LevelNumber 3\npref get LevelNumber\nexpect pref.int.LevelNumber == 3\n");
    Outcome r = run({"--headless", "--memory-prefs", "--script", ok.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelNumber: int 3, text \"\"\n");
    EXPECT_EQ(r.err, "");

    r = run({"--headless", "--memory-prefs"},
            "pref set audio1 \"off\"\nexpect pref.text.audio1 == \"on\"\necho done\n");
    // Code 1 stands for a failed expectation and code 2 for input that can't be run. A failed
    // expectation doesn't stop the script, so "done" is still printed and the totals come at the
    // end.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "done\n");
    EXPECT_EQ(r.err, "<stdin>:2: expectation failed: expect pref.text.audio1 == \"on\"\n"
                     "    pref.text.audio1 is \"off\"; expected == \"on\"\n"
                     "<stdin>: 1 of 1 expectations failed\n");

    // Standard input runs line by line: what came before a bad line has run.
    r = run({"--headless", "--memory-prefs", "--script", "-"}, "echo first\nget Nobody\necho never\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "first\n");
    EXPECT_EQ(r.err, "<stdin>:2: unknown class or global \"Nobody\"\n");

    r = run({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--memory-prefs"), std::string::npos);
}

TEST_F(RunnerBinary, BadInputLeavesThePreferenceFileAlone) {
    HB_SKIP_ON_WEB(starts_the_game);
    // This text is not a store either, so both a write to the file and an attempt to set it up as
    // a new store would show as a difference.
    const std::string before = "not touched\n";
    fs::path prefs = write("prefs.db", before);
    fs::path fresh = dir / "fresh.db";
    fs::path script = write("bad.hb", "pref set LevelNumber 5\nload NoSuchScene\n");
    fs::path broken = write("broken.hb", "pref set LevelNumber 5\nload Broken\n");
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--prefs", prefs.string(), "--bogus"},
        {"--headless", "--prefs", prefs.string(), "--script", (dir / "missing.hb").string()},
        {"--headless", "--prefs", prefs.string(), "--script", script.string()},
        {"--headless", "--prefs", fresh.string(), "--script", script.string()},
        {"--headless", "--prefs", fresh.string(), "--script", broken.string()},
        {"--headless", "--prefs", fresh.string(), "--strict", "--script", broken.string()},
    };
    for (const auto& args : runs) {
        Outcome r = run(args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_EQ(read_file(prefs), before);
        // The runs share this path and it is checked after each, so the failure points at the run
        // that created the file.
        EXPECT_FALSE(fs::exists(fresh));
    }
}

TEST_F(RunnerBinary, TheStoreKeepsWhatARunWroteForTheNext) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path write_it = write("write.hb", "pref set LevelUnlocked 4\npref set audio1 \"off\"\n");
    fs::path read_it = write("read.hb", "expect pref.int.LevelUnlocked == 4\nexpect pref.text.audio1 == \"off\"\n");
    // SetUp doesn't make the saves directory, so the program has to create it together with the
    // store.
    fs::path prefs = dir / "saves" / "prefs.db";
    Outcome r = run({"--headless", "--prefs", prefs.string(), "--script", write_it.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(prefs));
    r = run({"--headless", "--prefs", prefs.string(), "--script", read_it.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    // The control: the same script must fail with an empty store in memory. Otherwise the run
    // before it could have passed on default values without reading the file.
    r = run({"--headless", "--memory-prefs", "--script", read_it.string()});
    EXPECT_EQ(r.code, 1);

    // Without --prefs the store is the one in the data directory.
    r = run({"--headless", "--script", write_it.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "xdg" / "haybrook" / "haybrook.db"));
    r = run({"--headless", "--script", read_it.string()});
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(RunnerBinary, AStoreThatFailsToOpenIsNamedAndLeftAsItWas) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path prefs = write("prefs.db", "my own notes, not a store\n");
    fs::path script = write("ok.hb", "pref set LevelNumber 1\n");
    Outcome r = run({"--headless", "--prefs", prefs.string(), "--script", script.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(r.err.rfind("haybrook: " + prefs.string() + ": not a preference store", 0), 0u) << r.err;
    EXPECT_EQ(read_file(prefs), "my own notes, not a store\n");
}

TEST_F(RunnerBinary, ScenesFromTheAssetsRunTheGame) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path prefs = dir / "prefs.db";
    // The splash comes up first and opens the main menu after four seconds by itself.
    fs::path menu = write("menu.hb", "expect scene == \"Splash\"\n"
                                     "seconds 4.2\n"
                                     "expect scene == \"MainMenu\"\n"
                                     "expect build count \"\" == 4\n"
                                     "expect /Canvas/VolumeOff.active == false\n"
                                     "press /Canvas/VolumeOn\n"
                                     "expect /Canvas/VolumeOff.active == true\n"
                                     "expect pref.int.SoundOn == 1\n"
                                     "expect tag:Player.layer == 8\n"
                                     "expect /Tractor.position ~= (0, 0.5, -12)\n");
    Outcome r = run({"--headless", "--prefs", prefs.string(), "--script", menu.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The next run finds what the last one stored.
    fs::path again = write("again.hb", "expect pref.int.SoundOn == 1\nexpect pref.int.LevelNumber == 0\n");
    r = run({"--headless", "--prefs", prefs.string(), "--script", again.string()});
    EXPECT_EQ(r.code, 0) << r.err;

    // Loading MainMenu directly skips the splash. Whether a button can be pressed is known only
    // once its scene is up, so this fault appears while the script runs, and it still gives code 2
    // and the script's line.
    fs::path quit = write("quit.hb", "load MainMenu\npress /Canvas/Quit\n");
    r = run({"--headless", "--memory-prefs", "--script", quit.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, quit.string() + ":2: cannot press /Canvas/Quit: it is not interactable\n");
}

TEST_F(RunnerBinary, StrictLoadingRefusesANeededReferenceLeftEmpty) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path loose = write("loose.hb", "load Loose\nexpect scene == \"Loose\"\n");
    // The script is the same in both runs and only --strict differs: without it the scene loads
    // with its references empty, with it the load is refused.
    Outcome r = run({"--headless", "--memory-prefs", "--script", loose.string()});
    EXPECT_EQ(r.code, 0) << r.err;
    r = run({"--headless", "--memory-prefs", "--strict", "--script", loose.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(loose.string() + ":1: scene \"Loose\" couldn't be loaded: "), std::string::npos) << r.err;
    // The three empty references are reported together on one line. Only part of the message is
    // compared, so the directory in front of Loose.yaml doesn't matter.
    EXPECT_NE(r.err.find("Loose.yaml:4:18: MainMenu.VolumeOn, MainMenu.Volumeoff, MainMenu.QuitPanel are not assigned"),
              std::string::npos)
        << r.err;
}

} // namespace
