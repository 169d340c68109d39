// Scene files made to exhaust the loader, and files that are not what they seem, on the real
// binary: each is one error with its place, and the child's memory is bounded so that a
// loader that runs away dies (and the test fails) instead of taking the machine with it.
#include <sys/stat.h>

#include <fstream>

#include "console/binary_run.hpp"
#include "support/wav_bytes.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

const fs::path bombs = fs::path(HB_TEST_SCENES) / "bombs";

// Far below what any of these files took before its fix (gigabytes), far above what the
// game takes to start (under 300 MiB of address space here).
const BinaryLimits bounded{768, 60};

// A project of one scene, "Bomb", with the test project's click in audio/.
class Project {
public:
    Project() : assets_(dir_.path() / "assets") {
        fs::create_directories(assets_ / "scenes");
        fs::create_directories(assets_ / "audio");
        fs::copy_file(fs::path(HB_TEST_SCENES) / "project/audio/click.wav", assets_ / "audio/click.wav");
        write_bytes(assets_ / "build.yaml", "scenes: [Bomb]\n");
    }
    const fs::path& assets() const { return assets_; }
    fs::path scene() const { return assets_ / "scenes/Bomb.yaml"; }
    fs::path outside() const { return dir_.path(); }
    BinaryOutcome run() const {
        return run_binary(dir_.path(), {"--headless", "--memory-prefs", "--assets", assets_.string()}, "", {}, bounded);
    }
    // What the console prints when the first scene cannot be loaded.
    std::string load_error(const std::string& diagnostic) const {
        return "<stdin>: the first scene of the build, \"Bomb\", couldn't be loaded: " + scene().string() + ":" +
               diagnostic + "\n";
    }

private:
    ScratchDir dir_;
    fs::path assets_;
};

TEST(BadSceneFiles, AScenePastWhatTheGameHoldsIsOneErrorWhereItPassesTheLimit) {
    HB_SKIP_ON_WEB(starts_the_game);
    struct Case {
        const char* fixture;
        const char* diagnostic; // line:column: message
    };
    const Case cases[] = {
        // Refused while the file is read: its aliases alone stand for 10^8 values (and their
        // texts pass the text limit first).
        {"alias_bomb.yaml",
         "17:45: the aliases expand the file to more than 64 MiB of text here; a scene holds at most 64 MiB of text"},
        // The file stands for a million values; its copies are counted before they are read.
        {"copy_bomb.yaml", "18:13: the 100 copies of template \"Stalk\" expand the scene to more than 10000000 "
                           "values; a scene holds at most 10000000 values"},
        // T4's copy would hand T5 6.4 MB of text.
        {"text_bomb.yaml", "27:45: the text made from template parameters here is longer than 1 MiB; a text is at "
                           "most 1 MiB"},
        // Texts of 640 KB each, a thousand times.
        {"text_repeat_bomb.yaml", "22:27: the 1000 copies of template \"T4\" expand the scene to more than 64 MiB "
                                  "of text; a scene holds at most 64 MiB of text"},
        // 97 entries of 100,000 children pass ten million.
        {"star_bomb.yaml", "14:974: ButtonActivator.Buttons entry 96: the paths ending in /* expand the scene to "
                           "more than 10000000 values; a scene holds at most 10000000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Project p;
        fs::copy_file(bombs / c.fixture, p.scene());
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err, p.load_error(c.diagnostic));
    }
}

// Templates that each use the next: every use nests the objects one deeper, with no
// nesting in the file to stop it. Twenty thousand of them overflowed the stack.
TEST(BadSceneFiles, TemplatesThatNestWithoutEndStopAtTheObjectDepthLimit) {
    HB_SKIP_ON_WEB(starts_the_game);
    Project p;
    std::string yaml = "templates:\n";
    const int templates = 20000;
    for (int k = 0; k < templates; ++k)
        yaml += "  T" + std::to_string(k) + ": {object: {name: A, children: [{template: T" + std::to_string(k + 1) +
                "}]}}\n";
    yaml += "  T" + std::to_string(templates) + ": {object: {name: Z}}\nobjects:\n  - template: T0\n";
    write_bytes(p.scene(), yaml);
    BinaryOutcome r = p.run();
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err, p.load_error("51:37: objects nest more than 50 deep here (template copies included); a scene "
                                  "nests at most 50"));
}

// Aliases nest lists in lists past what the file itself nests: each of 449 anchors is 98 lists
// deep around an alias of the one before, so the last stands for lists 44,000 deep in fewer
// than ten million values. A template's copy of it went down all of them, one call inside the
// next: the start overflowed a stack of 4 MiB. Refused at the alias that passes the depth.
TEST(BadSceneFiles, AliasesThatNestPastTheDepthLimitAreRefusedWhereTheyPassIt) {
    HB_SKIP_ON_WEB(starts_the_game);
    Project p;
    std::string yaml = "chain:\n";
    const std::string open(98, '['), close(98, ']');
    for (int k = 0; k < 449; ++k)
        yaml +=
            "  - &a" + std::to_string(k) + " " + open + (k == 0 ? "$p" : "*a" + std::to_string(k - 1)) + close + "\n";
    yaml += "templates:\n  T:\n    params: {p: 1}\n    object: {name: X, components: {renderer: *a448}}\n"
            "objects:\n  - template: T\n";
    write_bytes(p.scene(), yaml);
    BinaryOutcome r = p.run();
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err, p.load_error("3:107: lists and maps nest more than 100 deep here (aliases written out); a scene "
                                  "file nests at most 100"));
}

// A FIFO waits for a writer on open: the start waited for ever.
TEST(BadSceneFiles, ABuildListOrSceneThatIsNoRegularFileIsRefusedAtOnce) {
    HB_SKIP_ON_WEB(starts_the_game);
    {
        Project p;
        fs::remove(p.assets() / "build.yaml");
        ASSERT_EQ(::mkfifo((p.assets() / "build.yaml").c_str(), 0600), 0);
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err,
                  (p.assets() / "build.yaml").string() + ":1:1: cannot read the build list: Not a regular file\n");
    }
    {
        Project p;
        ASSERT_EQ(::mkfifo(p.scene().c_str(), 0600), 0);
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err, (p.assets() / "build.yaml").string() +
                             ":1:10: scene \"Bomb\": scenes/Bomb.yaml is not a regular file\n");
    }
}

// The build list's own mistakes, on a large scale: its checks were quadratic (300,000 tags
// took a minute), 200,000 missing scenes printed 200,000 lines, and an empty list of scenes
// started a game with no scene. Each is refused with its place; the errors of a long list
// are told up to 20 and the rest counted on one line.
TEST(BadSceneFiles, ABuildListPastItsBoundsOrWithNoSceneIsRefusedInAFewLines) {
    HB_SKIP_ON_WEB(starts_the_game);
    auto many = [](const char* prefix, int n, int from = 0) {
        std::string list = "[";
        for (int k = from; k < from + n; ++k)
            list += (k > from ? ", " : "") + std::string(prefix) + std::to_string(k);
        return list + "]";
    };
    struct Case {
        const char* what;
        std::string build;              // the build list's text
        std::vector<std::string> lines; // what the start says, after "<build.yaml>:"
    };
    std::vector<std::string> missing;
    for (int k = 0; k < 20; ++k)
        missing.push_back("1:" + std::to_string(10 + 7 * k) + ": scene \"S" + std::to_string(1000 + k) +
                          "\" has no file scenes/S" + std::to_string(1000 + k) + ".yaml");
    missing.push_back("1:150: and 30 more errors in the build list from here on");
    const Case cases[] = {
        {"no scene", "scenes: []\ntags: [Player]\n",
         {"1:9: scenes: the list is empty; the build list names its scenes, the splash first"}},
        {"200,000 scenes", "scenes: " + many("Scene", 200000) + "\n",
         {"1:9: scenes: 200000 names; a build list names at most 1000 scenes"}},
        {"300,000 tags", "scenes: [Bomb]\ntags: " + many("Tag", 300000) + "\n",
         {"2:7: tags: 300000 names; a build list names at most 1000 tags"}},
        {"50 missing scenes", "scenes: " + many("S", 50, 1000) + "\n", missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        write_bytes(p.assets() / "build.yaml", c.build);
        write_bytes(p.scene(), "objects: [{name: Barn}]\n");
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err.substr(0, 2000);
        std::string expected;
        for (const std::string& line : c.lines)
            expected += (p.assets() / "build.yaml").string() + ":" + line + "\n";
        EXPECT_EQ(r.err.substr(0, 20000), expected);
    }
    // At the bounds the list is a build list like any other.
    Project p;
    write_bytes(p.assets() / "build.yaml", "scenes: [Bomb]\ntags: " + many("Tag", 1000) + "\n");
    write_bytes(p.scene(), "objects: [{name: Barn, tag: Tag999}]\n");
    BinaryOutcome r = p.run();
    EXPECT_EQ(r.code, 0) << r.err;
}

// A file far larger than any scene (here 8 GiB with nothing on disk) was read whole before a
// byte of it was looked at: std::bad_alloc, and the start aborted. Refused by its size.
TEST(BadSceneFiles, ABuildListOrSceneFarLargerThanAnySceneIsRefusedByItsSize) {
    HB_SKIP_ON_WEB(starts_the_game);
    struct Case {
        const char* name;
        fs::path (*file)(const Project&);
        std::string error; // after "FILE:1:1: "
    };
    const Case cases[] = {
        {"the build list", [](const Project& p) { return p.assets() / "build.yaml"; },
         "cannot read the build list: it is larger than 64 MiB; the build list is at most 64 MiB"},
        {"a scene", [](const Project& p) { return p.scene(); },
         "cannot read the scene file: it is larger than 64 MiB; a scene file is at most 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        const fs::path file = c.file(p);
        write_bytes(file, "scenes: [Bomb]\n");
        fs::resize_file(file, std::uintmax_t{8} << 30);
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err;
        const std::string diagnostic = file.string() + ":1:1: " + c.error + "\n";
        EXPECT_EQ(r.err, file == p.scene()
                             ? "<stdin>: the first scene of the build, \"Bomb\", couldn't be loaded: " + diagnostic
                             : diagnostic);
    }
    // A file of just the bound is read, and here refused for what it holds: the zeros that
    // made it long.
    Project p;
    write_bytes(p.scene(), "objects: [{name: Barn}]\n");
    fs::resize_file(p.scene(), (std::uintmax_t{64} << 20));
    BinaryOutcome r = p.run();
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err, p.load_error("2:1: a NUL byte (0x00) in the text; a scene file holds no control bytes but tab and "
                                  "line ends"));
}

// The clips a scene names are checked at load, headless too, at the place that names them.
TEST(BadSceneFiles, AClipThatLeadsOutOfTheAssetsOrIsNoRecordingIsALoadError) {
    HB_SKIP_ON_WEB(starts_the_game);
    struct Case {
        const char* name;
        void (*make)(const Project&);
        std::string message; // after "clip "Moo": "
    };
    const Case cases[] = {
        {"a link out of the assets",
         [](const Project& p) {
             fs::copy_file(p.assets() / "audio/click.wav", p.outside() / "moo.wav");
             fs::create_symlink(p.outside() / "moo.wav", p.assets() / "audio/moo.wav");
         },
         "\"moo.wav\" leads outside the assets (to {outside}/moo.wav)"},
        {"a link to a directory out of the assets",
         [](const Project& p) {
             fs::create_directories(p.outside() / "elsewhere");
             fs::copy_file(p.assets() / "audio/click.wav", p.outside() / "elsewhere/moo.wav");
             fs::create_directory_symlink(p.outside() / "elsewhere", p.assets() / "audio/farm");
         },
         "\"farm/moo.wav\" leads outside the assets (to {outside}/elsewhere/moo.wav)"},
        {"a FIFO", [](const Project& p) { ::mkfifo((p.assets() / "audio/moo.wav").c_str(), 0600); },
         "\"moo.wav\" cannot be read: Not a regular file"},
        {"a text file", [](const Project& p) { write_bytes(p.assets() / "audio/moo.wav", "moo\n"); },
         "\"moo.wav\" is not a WAVE file (it does not begin RIFF ... WAVE)"},
        // A good header before 1.5 GB of samples (sparse): the mixer's loader crashed on it.
        {"a WAV of 1.5 GB",
         [](const Project& p) {
             write_bytes(p.assets() / "audio/moo.wav", wav_bytes({.data_bytes = (3u << 29) - 44}, ""));
             fs::resize_file(p.assets() / "audio/moo.wav", 3ull << 29);
         },
         "\"moo.wav\" is 1610612736 bytes, more than the 16 MiB a sound file may have"},
        {"a header that counts more than the file holds",
         [](const Project& p) { write_bytes(p.assets() / "audio/moo.wav", wav_bytes({.data_bytes = 1000})); },
         "\"moo.wav\" is not a WAVE file the game plays: its header counts 1044 bytes and the file has 48 (cut "
         "short?)"},
        {"12-bit samples",
         [](const Project& p) { write_bytes(p.assets() / "audio/moo.wav", wav_bytes({.bits = 12})); },
         "\"moo.wav\" is not a WAVE file the game plays: its samples are 12-bit PCM; the game plays 8, 16, 24 or "
         "32-bit PCM or 32-bit float"},
        // Both would have the mixer make hundreds of megabytes of its own samples from them.
        {"a rate of 1 Hz", [](const Project& p) { write_bytes(p.assets() / "audio/moo.wav", wav_bytes({.rate = 1})); },
         "\"moo.wav\" is not a WAVE file the game plays: its rate is 1 Hz; a sound plays at 8000 to 192000 Hz"},
        {"ten minutes of sound",
         [](const Project& p) {
             write_bytes(p.assets() / "audio/moo.wav",
                         wav_bytes({.rate = 8000, .bits = 8, .data_bytes = 600 * 8000}, ""));
             fs::resize_file(p.assets() / "audio/moo.wav", 44 + 600 * 8000);
         },
         "\"moo.wav\" is not a WAVE file the game plays: it lasts 600 s; a sound lasts under 120 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        c.make(p);
        std::string file = std::string(c.name).find("directory") != std::string::npos ? "farm/moo.wav" : "moo.wav";
        write_bytes(p.scene(), "clips:\n  Click: click.wav\n  Moo: " + file + "\nobjects: [{name: Barn}]\n");
        std::string message = c.message;
        if (auto at = message.find("{outside}"); at != std::string::npos)
            message.replace(at, 9, fs::weakly_canonical(p.outside()).string());
        BinaryOutcome r = p.run();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_EQ(r.err, p.load_error("3:8: clip \"Moo\": " + message));
    }
    // A link that stays inside the assets is a clip like any other.
    Project p;
    fs::create_symlink("click.wav", p.assets() / "audio/moo.wav");
    write_bytes(p.scene(), "clips:\n  Moo: moo.wav\nobjects: [{name: Barn}]\n");
    BinaryOutcome r = p.run();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace hb::test
