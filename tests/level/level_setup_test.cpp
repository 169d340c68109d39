// The level set-up: for every level and both modes, what stays, what is destroyed, what is
// shown and in which order, the time limit, the label and where the tractor starts.
#include <climits>
#include <set>

#include "engine/scene/scene_files.hpp"
#include "level/level_scene.hpp"
#include "state/scenes.hpp"

namespace hb::test {
namespace {

// For the `ground` field: the level destroys none of the ground equipment.
constexpr int kAll = -1;
// The same value as kAll but for another field: the level shows no arrow and no activator,
// whichever mode is played.
constexpr int kNoImplement = -1;

// One row is the full expected outcome of a level. Strings name scene objects, and an object that
// changes without being covered by the row fails the test.
struct LevelCase {
    int level;
    float limit;
    // The limit as the clock shows it: 160 s reads "02:40".
    const char* clock;
    int data;   // `level_Data` entry kept
    int ground; // `GroundEquipments` entry kept, or kAll
    bool harvester_cam;
    // Split in two because the arrow and activators, which depend on the mode, are shown between
    // this list and `shown_after_mode`.
    std::vector<std::string> shown_before_mode; // in the order shown
    int implement;                              // `Arrows` / `EquipmentActivators` entry, or kNoImplement
    std::vector<std::string> shown_after_mode;
    // The object whose position and rotation the tractor takes over, or null when it stays at the
    // origin.
    const char* placed_at;
    // Objects this level destroys on top of the usual ones; they are still hidden when that
    // happens.
    std::vector<std::string> destroyed_too;
    std::vector<std::string> hidden;
};

// The indexes do not follow from the level number, so copy a row with care. Level 4 keeps ground
// entry 4 and level 5 keeps entry 3, and levels 9 and 13 both reuse ArrowTrigger6. The order
// inside the lists matters too: level 1 shows the farms before the tractor's camera and level 2
// after it.
const std::vector<LevelCase> kCases = {
    {1,
     180,
     "03:00",
     0,
     0,
     false,
     {"ArrowTrigger0", "Farms", "TractorCam", "InstructionPanel0", "Slider1"},
     0,
     {},
     nullptr,
     {},
     {}},
    {2,
     180,
     "03:00",
     1,
     1,
     false,
     {"ArrowTrigger1", "TractorCam", "Farms", "InstructionPanel1", "Slider1"},
     1,
     {},
     nullptr,
     {},
     {}},
    {3,
     160,
     "02:40",
     2,
     kAll,
     false,
     {"ArrowTrigger2", "rain", "TractorCam", "Farms", "InstructionPanel2", "Slider1"},
     2,
     {},
     nullptr,
     {},
     {}},
    {4,
     160,
     "02:40",
     3,
     4,
     false,
     {"ArrowTrigger3", "WheatGreen", "TractorCam", "InstructionPanel3", "Slider0"},
     4,
     {},
     nullptr,
     {},
     {}},
    {5,
     150,
     "02:30",
     4,
     3,
     false,
     {"ArrowTrigger4", "rain", "TractorCam", "WheatLightYellow", "InstructionPanel4"},
     3,
     {"Slider0"},
     nullptr,
     {},
     {}},
    {6,
     150,
     "02:30",
     5,
     6,
     false,
     {"ArrowTrigger5", "rain", "TractorCam", "WheatFulLength", "InstructionPanel5", "Slider0"},
     6,
     {},
     nullptr,
     {},
     {}},
    {7,
     150,
     "02:30",
     6,
     5,
     false,
     {"ArrowTrigger6", "Farms", "TractorCam", "InstructionPanel6"},
     5,
     {},
     nullptr,
     {},
     {}},
    {8,
     140,
     "02:20",
     7,
     kAll,
     false,
     {"ArrowTrigger7", "rain", "WheatGreen", "TractorCam", "InstructionPanel7", "Trailer", "Lorry"},
     kNoImplement,
     {"Level8Trigger"},
     "TractorLevel8Transform",
     {},
     {}},
    {9,
     120,
     "02:00",
     8,
     5,
     false,
     {"ArrowTrigger6", "Farms", "TractorCam", "InstructionPanel8"},
     5,
     {},
     nullptr,
     {},
     {}},
    {10, 120, "02:00", 9, 5, false, {"ArrowTrigger10", "TractorCam", "InstructionPanel9"}, 5, {}, nullptr, {}, {}},
    {11,
     140,
     "02:20",
     10,
     5,
     true,
     {"ArrowTrigger11", "rain", "TractorCam", "InstructionPanel10"},
     5,
     {"WheatLevel11"},
     nullptr,
     {},
     {}},
    {12,
     120,
     "02:00",
     11,
     kAll,
     true,
     {"ArrowTrigger12", "WheatFulLength", "TractorCam", "rain", "InstructionPanel11", "Trailer", "Lorry"},
     kNoImplement,
     {"LevelLogsTrigger"},
     "TractorTop",
     {},
     {}},
    {13,
     100,
     "01:40",
     12,
     5,
     false,
     {"ArrowTrigger6", "Farms", "TractorCam", "InstructionPanel6"},
     5,
     {},
     nullptr,
     {},
     {"FarmIndicator"}},
    {14,
     100,
     "01:40",
     13,
     kAll,
     true,
     {"ArrowTrigger12", "WheatFulLength", "TractorCam", "InstructionPanel13", "Trailer", "Lorry"},
     kNoImplement,
     {"LevelLogsTrigger"},
     "TractorLevel14Transform",
     {},
     {}},
    {15,
     80,
     "01:20",
     14,
     5,
     false,
     {"ArrowTrigger15", "rain", "TractorCam", "InstructionPanel14"},
     5,
     {},
     nullptr,
     {"WheatLightYellow"},
     {}},
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

// Listed in the order of `GroundEquipments`, since a row's `ground` is used as an index here.
// Level 1 has 0 and so keeps "Rower2".
const char* kGround[] = {"Rower2", "SeedLine2", "SeedDrop2", "WaterTank2", "PestTank2", "Lorry2", "GroundCutter"};

class LevelSetup : public LevelScene, public ::testing::WithParamInterface<std::tuple<LevelCase, bool>> {};

TEST_P(LevelSetup, KeepsShowsAndDestroysWhatTheLevelSays) {
    const auto& [c, simul] = GetParam();
    // Both preferences are stored before the first frame, which is when the controller reads them
    // and sets up the level.
    prefs.set_int(key::LevelNumber, c.level);
    prefs.set_int(key::Simul, simul ? 1 : 0);
    build();
    Cutter::startingLvl = true;
    // Taken before start() because LevelComplete is hidden during creation, and that change is
    // among the expected ones.
    auto before = snapshot();
    start();
    // Drops what start() recorded, leaving just the objects shown by the first frame's set-up.
    witness_trace().clear();
    frame();

    // The order in which objects were shown.
    std::vector<std::string> shown = c.shown_before_mode;
    // Simul mode shows the seven activators in order and no arrow. Normal mode shows one arrow and
    // then its activator: for level 4, Arrow4 and Activator4.
    if (c.implement != kNoImplement) {
        if (simul)
            for (int k = 0; k < 7; ++k)
                shown.push_back("Activator" + std::to_string(k));
        else
            shown.insert(shown.end(),
                         {"Arrow" + std::to_string(c.implement), "Activator" + std::to_string(c.implement)});
    }
    shown.insert(shown.end(), c.shown_after_mode.begin(), c.shown_after_mode.end());
    // Compared as lists, so an object shown twice or in a different order fails.
    EXPECT_EQ(witness_trace(), shown);

    // Every change to the scene, and nothing else.
    std::set<std::string> expected;
    for (const std::string& n : shown)
        expected.insert(n + ": inactive -> active");
    // Fourteen of the fifteen data objects go; the level's own one is left out of the expected
    // changes.
    for (int k = 0; k < 15; ++k)
        if (k != c.data) expected.insert("Data" + std::to_string(k) + ": active -> destroyed");
    if (!c.harvester_cam) expected.insert("HarvesterCam: active -> destroyed");
    if (c.ground != kAll)
        for (int k = 0; k < 7; ++k)
            if (k != c.ground) expected.insert(std::string(kGround[k]) + ": active -> destroyed");
    for (const std::string& n : c.destroyed_too)
        expected.insert(n + ": inactive -> destroyed");
    for (const std::string& n : c.hidden)
        expected.insert(n + ": active -> inactive");
    expected.insert("LevelComplete: active -> inactive");
    auto got = changes(before, snapshot());
    // Compared as sets, since the order of the snapshot's changes carries no meaning. Level 1 in
    // normal mode expects 29 entries: 7 shown, 14 data objects, the harvester's camera and 6
    // pieces of ground equipment destroyed, and LevelComplete hidden. In simul mode 12 are shown,
    // which makes 34.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), expected);

    EXPECT_FLOAT_EQ(cutter->time, c.limit);
    EXPECT_EQ(cutter->LevelNum.text(), "Level " + std::to_string(c.level));
    EXPECT_EQ(cutter->TimeText.text(), c.clock);

    SceneObject tractor = named["Tractor"];
    // The tractor is built parked, with its vehicle off and its body kinematic; a valid level
    // switches it on and hands the body to physics.
    EXPECT_TRUE(tractor.vehicle().enabled());
    EXPECT_FALSE(tractor.rigid_body().kinematic());
    if (c.placed_at) {
        SceneObject at = named[c.placed_at];
        EXPECT_EQ(tractor.position(), at.position());
        // Rotations are compared by the angle between them, which leaves room for rounding; the
        // position is copied and must match exactly.
        EXPECT_LT(angle_between(tractor.rotation(), at.rotation()), 0.01f);
    } else {
        EXPECT_EQ(tractor.position(), (Vec3{0, 0, 0}));
    }
    // Only level 1 makes the chase camera follow the player's tractor.
    EXPECT_EQ(named["Camera"].chase_camera().target(), c.level == 1 ? tractor : SceneObject{});
}

// Fifteen rows in two modes make 30 tests, named like "Level8Simul".
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSetup, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return "Level" + std::to_string(std::get<0>(info.param).level) +
                                    (std::get<1>(info.param) ? "Simul" : "Normal");
                         });

// The game's own level scene, set up as each level: the harvester's camera survives in levels
// 11, 12 and 14 and nowhere else, and it comes up hidden, so that it does not take the view
// from the tractor's until something shows it (in level 11 the lorry's hitch, through
// `Level11Trigger`). The scene once kept it inside level 11's content, which levels 12 and
// 14 destroy with the rest of level 11.
class GameSceneSetup : public RuntimeFixture {};

TEST_F(GameSceneSetup, TheHarvesterCameraSurvivesOnlyInLevels11_12And14AndWaitsHidden) {
    std::vector<engine::Diagnostic> diagnostics;
    engine::SceneLoadOptions options;
    options.strict = true;
    // Opened once and shared by the fifteen loads; each pass makes a new runtime and points it at
    // the same source.
    auto files = engine::SceneFiles::open(HB_ASSETS, classes, options, diagnostics);
    ASSERT_TRUE(files) << engine::diagnostics_text(diagnostics);
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        make_runtime();
        rt->set_scene_source(files.get());
        prefs.set_int(key::LevelNumber, level);
        prefs.set_int(key::Simul, 0);
        // A new runtime resets this flag, so it has to be raised again on each pass, before the
        // load creates the controller.
        Cutter::startingLvl = true;
        std::string error;
        ASSERT_TRUE(rt->load_now(std::string(scene::Level1), error)) << error;
        Cutter* cutter = Cutter::ins.get();
        ASSERT_TRUE(cutter);
        // The handle is taken before the first frame, because the set-up then destroys the object
        // in most levels. A handle to a destroyed object tests false.
        SceneObject cam = cutter->HarvesterCam;
        ASSERT_TRUE(cam);
        EXPECT_FALSE(cam.active_in_hierarchy()) << "hidden as the scene comes up";
        frames(2);
        bool kept = level == 11 || level == 12 || level == 14;
        // This tells destroyed from alive and says nothing about visibility, which is why the
        // levels that keep the camera are checked again below.
        EXPECT_EQ(static_cast<bool>(cam), kept);
        if (!kept) continue;
        EXPECT_FALSE(cam.active_in_hierarchy());
        if (level == 11) {
            cutter->Level11Trigger.activate();
            frame();
            EXPECT_TRUE(cam.active_in_hierarchy()) << "the hitch's trigger shows the combine's camera";
        }
    }
}

// Stored values that name no level: the label shows what is stored and nothing else changes.
struct NoLevelCase {
    const char* name;
    // A function instead of a number, so that a case can leave the key unset or store a value of
    // another type under it.
    std::function<void(engine::MemoryPreferenceStore&)> store;
    const char* label;
};

void PrintTo(const NoLevelCase& c, std::ostream* os) {
    *os << c.name;
}

class NoLevel : public LevelScene, public ::testing::WithParamInterface<std::tuple<NoLevelCase, bool>> {};

TEST_P(NoLevel, SetsUpNothing) {
    const auto& [c, simul] = GetParam();
    c.store(prefs);
    prefs.set_int(key::Simul, simul ? 1 : 0);
    build();
    // Keeps the controller in the level; without it the scene would change to the main menu and
    // there would be nothing to compare.
    Cutter::startingLvl = true;
    auto before = snapshot();
    start();
    frame();
    // Half a second more, to show that the time does not run when no panel was shown or confirmed.
    frames(30);

    // The one change comes from creating the controller, before the level number matters.
    EXPECT_EQ(changes(before, snapshot()), (std::vector<std::string>{"LevelComplete: active -> inactive"}));
    EXPECT_EQ(cutter->LevelNum.text(), c.label);
    EXPECT_FLOAT_EQ(cutter->time, 55); // the scene's value
    // The clock is still written when no level is set up: it shows the scene's own 55 s.
    EXPECT_EQ(cutter->TimeText.text(), "00:55");
    EXPECT_FALSE(named["Tractor"].vehicle().enabled());
    EXPECT_TRUE(named["Tractor"].rigid_body().kinematic());
    EXPECT_EQ(named["Camera"].chase_camera().target(), SceneObject{});
}

// Levels run from 1 to 15, so 0 and 16 are the nearest values outside. The label repeats a stored
// integer as it is, negative or huge, and shows 0 when none can be read.
const std::vector<NoLevelCase> kNoLevels = {
    {"Never chosen", [](auto&) {}, "Level 0"},
    {"Zero", [](auto& p) { p.set_int(key::LevelNumber, 0); }, "Level 0"},
    {"AfterTheLast", [](auto& p) { p.set_int(key::LevelNumber, 16); }, "Level 16"},
    {"Negative", [](auto& p) { p.set_int(key::LevelNumber, -1); }, "Level -1"},
    {"Largest", [](auto& p) { p.set_int(key::LevelNumber, INT_MAX); }, "Level 2147483647"},
    // A string under the integer key reads as a missing integer.
    {"String", [](auto& p) { p.set_string(key::LevelNumber, "3"); }, "Level 0"},
};

INSTANTIATE_TEST_SUITE_P(StoredValues, NoLevel, ::testing::Combine(::testing::ValuesIn(kNoLevels), ::testing::Bool()),
                         [](const auto& info) {
                             std::string n = std::get<0>(info.param).name;
                             // GoogleTest allows no spaces in test names, so "Never chosen"
                             // becomes "Neverchosen" before the mode is added.
                             std::erase(n, ' ');
                             return n + (std::get<1>(info.param) ? "Simul" : "Normal");
                         });

// A scene wired with short lists (built in code, so the loader's minimum lengths never saw
// it) sets up what its lists hold and stops at their ends.
TEST_F(LevelScene, ShortListsSetUpWhatTheyHold) {
    // Level 15 reaches furthest into the lists: trigger 15, panel 14, data entry 14 and implement
    // 5 all lie past the shortened ends below.
    prefs.set_int(key::LevelNumber, 15);
    build();
    cutter->ArrowTriggers.resize(3);
    cutter->InstructionPanels.resize(2);
    cutter->level_Data.resize(4);
    cutter->Arrows.clear();
    cutter->EquipmentActivators.resize(5);
    Cutter::startingLvl = true;
    start();
    frame();
    // The limit does not depend on the lists, so it is set even though most of the level's entries
    // are absent.
    EXPECT_FLOAT_EQ(cutter->time, 80);
    // The entry to keep, 14, is not in the shortened list, so the four that are there are all
    // destroyed. Data4 still exists in the scene but was cut from the list, so the set-up does not
    // reach it.
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(named["Data" + std::to_string(k)]) << k;
    EXPECT_TRUE(named["Data4"]);
    EXPECT_TRUE(named["TractorCam"].active_self());
    // The level's implement is entry 5, while the shortened list ends at index 4, so nothing shows
    // it.
    EXPECT_FALSE(named["Activator5"].active_self());
}

} // namespace
} // namespace hb::test
