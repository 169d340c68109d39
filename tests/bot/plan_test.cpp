// The autopilot's plan files: what they read into, and one clear error with its line for
// each kind of mistake.
#include "bot/plan.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "bot/campaign.hpp"
#include "console/binary_run.hpp"
#include "support/web_skips.hpp"

namespace hb::bot {
namespace {

// Tests the plan loaders twice over: in process, on small YAML files written to a directory of
// each test's own, and through the real binary, on a copy of the assets with one plan file
// tampered with. A fixture test writes a file and hands the returned path to load_plan or
// load_campaign, which gives back either a result or an empty one with the reason in an error
// string. The binary test then checks that such an error ends the run with exit code 2. The last
// test loads the game's own campaign and its fifteen level plans.
class PlanFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture running at once in
        // separate processes neither overwrite nor delete each other's files.
        dir = std::filesystem::temp_directory_path() /
              ("haybrook_plans_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left behind by a run that crashed before TearDown is accepted here and
        // reused.
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned. Writing a name again replaces the earlier text, which the table of
    // mistakes relies on.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::filesystem::path dir;
};

TEST_F(PlanFiles, ReadsEveryStepWithItsOptionsAndTheLevelNumber) {
    auto file = write("plan.yaml", R"(vehicle: /Tractor
steps:
  - press: /UI/Instructions/Panel{n}/OK
  - drive_to: [1.5, -2]
    speed: 20
    within: 0.5
  - drive_to: /Places/LogStore
  - reverse_to: [3, 4]
  - follow: [[0, 1], [2, 3]]
    until: /Levels/Level{n}/Button
  - sweep: {from: [0, 0], to: [10, 20], lane: 6}
    vehicle: /Levels/Level{n}/Harvester
  - wait_visible: /Tractor/Rower
    timeout: 5
  - wait_text: {label: /HUD/TimeText, shows: "00:"}
  - wait: 1.5
  - stop
)");
    std::string error;
    // The 7 is what {n} becomes in every path of the plan, without padding: Panel{n} reads as
    // Panel7.
    auto plan = load_plan(file, 7, error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->vehicle, "/Tractor");
    ASSERT_EQ(plan->steps.size(), 10u);
    const auto& s = plan->steps;
    EXPECT_EQ(s[0].kind, StepKind::Press);
    EXPECT_EQ(s[0].target, "/UI/Instructions/Panel7/OK");
    EXPECT_EQ(s[1].kind, StepKind::DriveTo);
    // The point is optional and is dereferenced below, so the test has to stop here if it is
    // empty.
    ASSERT_TRUE(s[1].point);
    EXPECT_FLOAT_EQ(s[1].point->x, 1.5f);
    // The second number of a pair is z, not y: plans place things on the ground plane.
    EXPECT_FLOAT_EQ(s[1].point->z, -2);
    EXPECT_FLOAT_EQ(s[1].speed_kmh, 20);
    EXPECT_FLOAT_EQ(s[1].tolerance, 0.5f);
    EXPECT_EQ(s[2].target, "/Places/LogStore");
    // drive_to takes a pair or an object path. A path fills target and leaves the point empty.
    EXPECT_FALSE(s[2].point);
    EXPECT_EQ(s[3].kind, StepKind::Reverse);
    EXPECT_EQ(s[4].path.size(), 2u);
    // The level number is put into options as well as into a step's main value.
    EXPECT_EQ(s[4].until, "/Levels/Level7/Button");
    EXPECT_EQ(s[5].kind, StepKind::Sweep);
    // The sweep in the plan gives no overrun, so this 6 is filled in by the loader.
    EXPECT_FLOAT_EQ(s[5].overrun, 6);
    EXPECT_FLOAT_EQ(s[5].to.z, 20);
    EXPECT_FLOAT_EQ(s[5].lane, 6);
    // A step's own vehicle is kept on that step, while the plan's vehicle stays /Tractor.
    EXPECT_EQ(s[5].vehicle, "/Levels/Level7/Harvester");
    // One field serves two steps: the timeout of wait_visible here, and the length of a plain wait
    // below.
    EXPECT_FLOAT_EQ(s[6].seconds, 5);
    EXPECT_EQ(s[7].text, "00:");
    EXPECT_FLOAT_EQ(s[8].seconds, 1.5f);
    // "stop" is written as a bare word, not a map, and still counts as a step.
    EXPECT_EQ(s[9].kind, StepKind::Stop);
    EXPECT_EQ(s[1].line, 4);
}

TEST_F(PlanFiles, EachMistakeIsOneErrorWithItsLine) {
    struct Case {
        const char* what;
        const char* text;
        const char* error; // after "file:"
    };
    const Case cases[] = {
        {"no steps", "vehicle: /Tractor\n", "1: a plan needs a list of steps"},
        {"steps not a list", "steps: 3\n", "1: a plan needs a list of steps"},
        {"unknown step", "steps:\n  - fly_to: [1, 2]\n", "2: unknown step \"fly_to\""},
        {"step not a map", "steps:\n  - [1, 2]\n", "2: a step is a map such as {drive_to: [x, z]}"},
        {"short point", "steps:\n  - drive_to: [1]\n", "2: expected a point [x, z]"},
        {"point of words", "steps:\n  - drive_to: [a, b]\n", "2: expected a number"},
        {"goal a map", "steps:\n  - reverse_to: {x: 1}\n", "2: expected a point [x, z] or an object path"},
        {"empty path", "steps:\n  - follow: []\n", "2: expected a list of points"},
        {"sweep without a corner", "steps:\n  - sweep: {from: [0, 0]}\n",
         "2: a sweep needs from: [x, z] and to: [x, z]"},
        {"narrow lane", "steps:\n  - sweep: {from: [0, 0], to: [5, 5], lane: 0.2}\n",
         "2: a lane must be wider than half a metre"},
        {"negative overrun", "steps:\n  - sweep: {from: [0, 0], to: [5, 5], overrun: -1}\n",
         "2: an overrun cannot be negative"},
        {"wait_text half", "steps:\n  - wait_text: {label: /HUD/TimeText}\n", "2: wait_text needs label: and shows:"},
        {"wait of words", "steps:\n  - wait: soon\n", "2: expected a number"},
        {"unknown option", "steps:\n  - stop:\n    sped: 3\n", "3: unknown option \"sped\""},
        {"bad option value", "steps:\n  - drive_to: [0, 0]\n    speed: fast\n", "3: expected a number"},
        {"bad yaml", "steps: [\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = write("bad.yaml", c.text);
        std::string error;
        EXPECT_FALSE(load_plan(file, 1, error));
        // An empty expectation stands for wording that comes from the YAML parser. Only the file
        // name in front of it is compared then.
        if (*c.error)
            EXPECT_EQ(error, file.string() + ":" + c.error);
        else
            EXPECT_TRUE(error.starts_with(file.string() + ":")) << error;
    }
    std::string error;
    EXPECT_FALSE(load_plan(dir / "missing.yaml", 1, error));
    // With nothing parsed there is no line to name, so the system's own reason follows the file
    // name.
    EXPECT_EQ(error, (dir / "missing.yaml").string() + ": the plan cannot be read: No such file or directory");
}

TEST_F(PlanFiles, CampaignTakesOneOrSeveralCompletionPanels) {
    // Neither menus.yaml nor start.yaml exists in the directory, yet the campaign loads:
    // load_campaign does not need the plans it names to be there.
    const std::string base = "to_first_level: menus.yaml\nlevel_start: start.yaml\ncountdown: /HUD/TimeText\n"
                             "failed: /UI/Fail\nnext: /UI/Done/Next\n";
    std::string error;
    auto one = load_campaign(write("one.yaml", base + "complete: /UI/Done\n"), error);
    ASSERT_TRUE(one) << error;
    // A single path becomes a list of one, so users of the plan handle only lists.
    EXPECT_EQ(one->complete, std::vector<std::string>{"/UI/Done"});
    EXPECT_EQ(one->directory, dir);
    auto two = load_campaign(write("two.yaml", base + "complete: [/UI/Done, /UI/Season]\n"), error);
    ASSERT_TRUE(two) << error;
    EXPECT_EQ(two->complete, (std::vector<std::string>{"/UI/Done", "/UI/Season"}));

    EXPECT_FALSE(load_campaign(write("none.yaml", base), error));
    EXPECT_EQ(error, (dir / "none.yaml").string() + ": the campaign needs \"complete\"");
    EXPECT_FALSE(load_campaign(write("nonext.yaml", "to_first_level: a\nlevel_start: b\ncountdown: c\n"
                                                    "failed: d\ncomplete: e\n"),
                               error));
    EXPECT_EQ(error, (dir / "nonext.yaml").string() + ": the campaign needs \"next\"");
}

// The campaign with one of its keys set to `value`.
void set_campaign_key(const std::filesystem::path& plans, const std::string& key, const std::string& value) {
    std::ifstream in(plans / "campaign.yaml");
    std::string text, line;
    while (std::getline(in, line))
        text += (line.starts_with(key + ":") ? key + ": " + value : line) + "\n";
    // Reading has to be over before the same file is opened for writing, which empties it.
    in.close();
    std::ofstream(plans / "campaign.yaml") << text;
}

// Plans made to stall, or to read files outside the plans, on the real binary: each is one
// error naming the file (and the line that names it), exit 2 before any level is played,
// and nothing of a file it refused is shown. The child has an alarm: a run that waits on a
// FIFO is killed, and the test fails, instead of hanging.
TEST(HostilePlans, APlanThatIsNoFileOfThePlansStopsTheAutopilotAtOnce) {
    HB_SKIP_ON_WEB(starts_the_game);
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        void (*make)(const fs::path& plans);
        const char* file;    // the file the error names, in plans/
        // Compared as a prefix, so a message may stop before a part that varies. The link case
        // ends at "/proc/" because /proc/self resolves to the number of the running process.
        const char* message; // after "haybrook: <plans>/<file>"
    };
    const Case cases[] = {
        {"a FIFO campaign",
         [](const fs::path& plans) {
             // mkfifo fails if the name is taken, so the real file goes first. Opening a FIFO that
             // has no writer would block.
             fs::remove(plans / "campaign.yaml");
             ::mkfifo((plans / "campaign.yaml").c_str(), 0600);
         },
         "campaign.yaml", ": the campaign cannot be read: Not a regular file"},
        {"a FIFO level plan",
         [](const fs::path& plans) {
             fs::remove(plans / "level01.yaml");
             ::mkfifo((plans / "level01.yaml").c_str(), 0600);
         },
         "level01.yaml", ": the plan cannot be read: Not a regular file"},
        {"a route up and out", [](const fs::path& plans) { set_campaign_key(plans, "to_first_level", "../../../../../../../../proc/self/environ"); },
         "campaign.yaml",
         ":3: to_first_level \"../../../../../../../../proc/self/environ\" is not a file name inside the plans "
         "directory (no \"..\", no absolute path)"},
        {"an absolute route", [](const fs::path& plans) { set_campaign_key(plans, "level_start", "/proc/self/environ"); },
         "campaign.yaml",
         ":4: level_start \"/proc/self/environ\" is not a file name inside the plans directory (no \"..\", no "
         "absolute path)"},
        {"a link out",
         [](const fs::path& plans) {
             // Creating a link over an existing file throws, so the plan is removed first.
             fs::remove(plans / "level_start.yaml");
             fs::create_symlink("/proc/self/environ", plans / "level_start.yaml");
         },
         "level_start.yaml", ": the plan leads outside the assets (to /proc/"},
        {"a plan of 2 MiB",
         [](const fs::path& plans) { fs::resize_file(plans / "level01.yaml", 2u << 20); },
         "level01.yaml", ": the plan is 2097152 bytes, more than the 1 MiB a plan may have"},
    };
    // A value no plan holds: if any byte of the environment reached an error, this would.
    ::setenv("HB_PLAN_SECRET", "hay-needle-0xC0FFEE", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new directory, so the damage done for one never reaches the next.
        hb::test::ScratchDir scratch;
        const fs::path assets = scratch.path() / "assets", plans = assets / "plans";
        // The plans are altered in a full copy, which leaves the real assets untouched for other
        // tests.
        fs::copy(HB_ASSETS, assets, fs::copy_options::recursive);
        c.make(plans);
        hb::test::BinaryOutcome r = hb::test::run_binary(
            scratch.path(), {"--autoplay", "1-1", "--memory-prefs", "--assets", assets.string()}, "", {}, {768, 120});
        EXPECT_EQ(r.code, 2) << (r.code == -1 ? "killed: it hung or crashed" : r.err);
        const std::string start = "haybrook: " + (plans / c.file).string() + c.message;
        EXPECT_TRUE(r.err.starts_with(start)) << r.err << "\nexpected: " << start;
        // Exactly one line break means one error and nothing after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "") << "no level was played";
        // The search is for a fragment of the value, so a partly printed secret is caught too.
        EXPECT_EQ((r.out + r.err).find("C0FFEE"), std::string::npos) << r.err;
    }
    ::unsetenv("HB_PLAN_SECRET");
}

TEST(GamePlans, EveryLevelHasAPlanThatReads) {
    std::string error;
    auto campaign = load_campaign(std::filesystem::path(HB_ASSETS) / "plans" / "campaign.yaml", error);
    ASSERT_TRUE(campaign) << error;
    // These two plans are shared by the levels, so any level number will do for {n}.
    for (const std::string& f : {campaign->to_first_level, campaign->level_start})
        EXPECT_TRUE(load_plan(campaign->directory / f, 1, error)) << error;
    for (int level = 1; level <= 15; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.yaml", level);
        auto plan = load_plan(campaign->directory / name, level, error);
        // The plan is dereferenced next, so the first level that does not read ends the test.
        ASSERT_TRUE(plan) << error;
        EXPECT_FALSE(plan->steps.empty()) << name;
    }
}

} // namespace
} // namespace hb::bot
