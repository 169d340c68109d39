// The level scene's presentation, headless: what its labels and end panels say follows what
// the rules do (the patch counter, the stalks, the steering mode, the countdown, why a level
// failed, how long it took), and the menus' own conveniences work.
#include <gtest/gtest.h>

#include "engine/scene/scene_files.hpp"
#include "fieldwork/tractor_cutter_anim.hpp"
#include "fieldwork/wheat_color_change.hpp"
#include "fieldwork/wheat_threshold.hpp"
#include "frontend/sfx_handler.hpp"
#include "hud/countdown_warning.hpp"
#include "hud/wheat_left.hpp"
#include "level/cutter.hpp"
#include "outcome/level_complete_manager.hpp"
#include "state/keys.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class LevelPresentation : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::SceneLoadOptions options;
        options.strict = true;
        std::vector<engine::Diagnostic> diagnostics;
        files = engine::SceneFiles::open(HB_ASSETS, classes, options, diagnostics);
        ASSERT_TRUE(files) << engine::diagnostics_text(diagnostics);
        rt->set_scene_source(files.get());
        Cutter::startingLvl = true; // as the level selection leaves it
    }
    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(rt->load_now(scene, error)) << error;
    }
    void level(int n) {
        prefs.set_int(key::LevelNumber, n);
        load("Level1");
        frames(2);
    }
    SceneObject at(const std::string& path) {
        SceneObject o = world().find_path(path);
        EXPECT_TRUE(o) << "no " << path;
        return o;
    }
    std::string text(const std::string& path) { return at(path).text_label().text(); }
    void ok() {
        for (SceneObject panel : at("/UI/Instructions").children())
            if (panel.active_self()) {
                ASSERT_TRUE(press(world().find_path("/UI/Instructions/" + panel.name() + "/OK")));
                return;
            }
        FAIL() << "no instruction panel is up";
    }
    std::string sprite(const std::string& path) { return at(path).image().sprite().name(); }

    std::unique_ptr<engine::SceneFiles> files;
};

TEST_F(LevelPresentation, TheProgressLabelSaysWhatItCounts) {
    level(1);
    ok();
    frames(2);
    EXPECT_EQ(text("/HUD/FieldProgress/Count"), "Patches 0 / 44");
    LevelCompleteManager::i = 23;
    frames(2);
    EXPECT_EQ(text("/HUD/FieldProgress/Count"), "Patches 23 / 44");

    level(4);
    ok();
    // The spraying adds 0.02 a stalk in single precision, as the rule does.
    float total = 0;
    for (int k = 0; k < 412; ++k)
        total += 0.02f;
    at("/HUD/WorkProgress").slider().set_value(total);
    frames(2);
    EXPECT_EQ(text("/HUD/WorkProgress/Count"), "Stalks 412 / 692");
}

TEST_F(LevelPresentation, TheSteeringButtonNamesTheModeItsPressesStepThrough) {
    level(1);
    ok();
    frames(1);
    SceneObject steering = at("/HUD/Steering");
    EXPECT_EQ(text("/HUD/Steering"), "Steering: keys");
    for (const char* want : {"Steering: wheel", "Steering: tilt", "Steering: keys"}) {
        ASSERT_TRUE(press(steering));
        frames(1);
        EXPECT_EQ(text("/HUD/Steering"), want);
    }
}

TEST_F(LevelPresentation, TheCountdownTurnsRedAndPulsesInItsLastFifteenSeconds) {
    using Look = CountdownWarning::Look;
    struct Case {
        float seconds;
        bool running;
        Look look;
    } cases[] = {
        {15.2f, true, Look::Calm},    {15.0f, true, Look::Warning}, {14.7f, true, Look::Flash},
        {14.3f, true, Look::Warning}, {0.6f, true, Look::Flash},    {0.2f, true, Look::Warning},
        {0.0f, true, Look::Calm},     {-0.1f, true, Look::Calm},    {9.7f, false, Look::Warning},
        {180.0f, false, Look::Calm},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountdownWarning::look(c.seconds, c.running, 15), c.look)
            << c.seconds << (c.running ? " running" : "");

    level(1);
    ok();
    frames(2);
    EXPECT_EQ(sprite("/HUD/TimeText"), "ClockCalm");
    Cutter::ins->time = 14.8f;
    frames(2);
    EXPECT_EQ(sprite("/HUD/TimeText"), "ClockFlash");
    frames(30);
    EXPECT_EQ(sprite("/HUD/TimeText"), "ClockWarning");
    Cutter::ins->time += 30; // a stop watch
    frames(1);
    EXPECT_EQ(sprite("/HUD/TimeText"), "ClockCalm");
}

// The tick is asked of the level's sound-effect player by name: one for each whole second
// from 15 down to 1 while the countdown runs, none before.
TEST_F(LevelPresentation, TheCountdownTicksEachOfItsLastFifteenSeconds) {
    level(1);
    ok();
    frames(2);
    ASSERT_TRUE(SFXHandler::ins.get());
    const int before = count(audio.plays, "tick");
    Cutter::ins->time = 20;
    seconds(4);
    EXPECT_EQ(count(audio.plays, "tick"), before);
    seconds(17);
    EXPECT_EQ(count(audio.plays, "tick") - before, 15);
    ASSERT_TRUE(at("/UI/LevelFailPanel").active_in_hierarchy());
}

TEST_F(LevelPresentation, TheFailPanelSaysWhyTheLevelFailed) {
    level(8);
    ok();
    frames(2);
    enter(at("/Levels/Level08/DuckPond"), at("/Tractor/Hitch"));
    frames(2);
    ASSERT_TRUE(at("/UI/LevelFailPanel").active_in_hierarchy());
    EXPECT_EQ(text("/UI/LevelFailPanel/Why"), "You drove into the duck pond.");
    Cutter::ins->time = 0; // the countdown runs out later: the first cause stands
    frames(2);
    EXPECT_EQ(text("/UI/LevelFailPanel/Why"), "You drove into the duck pond.");

    level(14);
    ok();
    frames(2);
    enter(at("/Tractor/Sensor"), at("/Levels/Level14/FallenOak"));
    frames(2);
    ASSERT_TRUE(at("/UI/LevelFailPanel").active_in_hierarchy());
    EXPECT_EQ(text("/UI/LevelFailPanel/Why"), "The tractor ran into an obstacle.");

    level(3);
    ok();
    Cutter::ins->time = 0.05f;
    frames(5);
    ASSERT_TRUE(at("/UI/LevelFailPanel").active_in_hierarchy());
    EXPECT_EQ(text("/UI/LevelFailPanel/Why"), "Time ran out before the job was done.");
}

TEST_F(LevelPresentation, TheCompletionPanelSaysTheTimeUsedAndLeft) {
    level(2);
    ok();
    seconds(20);
    Cutter::ins->time += 30; // a stop watch: time given, not time used
    seconds(5);
    LevelCompleteManager::i = 44;
    frames(12);
    ASSERT_TRUE(at("/UI/LevelCompletePanel").active_in_hierarchy());
    EXPECT_EQ(text("/UI/LevelCompletePanel/Report"), "Time used 00:25   Time left 03:05");
}

TEST_F(LevelPresentation, TheArrowButtonGoesWithTheArrow) {
    level(1);
    ok();
    frames(2);
    EXPECT_TRUE(at("/HUD/CameraButton").active_in_hierarchy());
    LevelCompleteManager::i = 1; // the first patch: the arrow is put away for the level
    frames(3);
    EXPECT_FALSE(at("/HUD/CameraButton").active_in_hierarchy());
}

TEST_F(LevelPresentation, TheLevelSelectionsRatePanelClosesAndBackLeadsToTheMainMenu) {
    load("LevelSelection");
    frames(2);
    ASSERT_TRUE(press(at("/Canvas/LevelScreen/Rate")));
    EXPECT_TRUE(at("/Canvas/RatePanel").active_in_hierarchy());
    ASSERT_TRUE(press(at("/Canvas/RatePanel/NotNow")));
    EXPECT_FALSE(at("/Canvas/RatePanel").active_in_hierarchy());
    EXPECT_TRUE(at("/Canvas/LevelScreen").active_in_hierarchy()) << "one screen: the grid stays";

    ASSERT_TRUE(press(at("/Canvas/LevelScreen/Back")));
    frames(2);
    EXPECT_EQ(rt->active_scene(), "MainMenu");
}

TEST_F(LevelPresentation, LevelOneOffersNoButtonItsTaskDoesNotNeed) {
    level(1);
    ok();
    frames(2);
    for (const engine::ObjectData* o : {world().get(world().find_path("/Levels/Level01"))}) {
        ASSERT_TRUE(o);
        for (std::uint32_t c : o->children)
            EXPECT_FALSE(world().slot(c).button) << world().slot(c).name << " is a button of level 1";
    }
}

TEST_F(LevelPresentation, TheSharedInstructionPanelReadsTheLevelBeingPlayedFirst) {
    struct Case {
        int level, other;
    };
    for (Case c : {Case{7, 13}, Case{13, 7}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        level(c.level);
        ASSERT_TRUE(at("/UI/Instructions/Panel06").active_in_hierarchy());
        std::string body = text("/UI/Instructions/Panel06/Body");
        std::string others = text("/UI/Instructions/Panel06/Keys");
        EXPECT_EQ(body.rfind("Drive onto the yellow square at the lorry", 0), 0u) << body;
        EXPECT_NE(body.find("\nLevel " + std::to_string(c.level) + ": "), std::string::npos) << body;
        EXPECT_EQ(body.find("Level " + std::to_string(c.other)), std::string::npos) << body;
        EXPECT_EQ(others.rfind("Level " + std::to_string(c.other) + " (another day): ", 0), 0u) << others;
    }
    EXPECT_NE(text("/UI/Instructions/Panel06/Body").find("692 stalks"), std::string::npos);
}

TEST_F(LevelPresentation, LevelElevensGrainCannotBeUnloadedBeforeItsHarvest) {
    level(11);
    ok();
    at("/Cameras/CombineView").activate(); // as the lorry's hitch does
    frames(2);
    SceneObject zone = at("/Levels/Level11/UnloadZone");
    SceneObject sensor = at("/Levels/Level11/Harvester/UnloadSensor");
    SceneObject unload = at("/Cameras/CombineView/HarvesterCam/HarvestHud/Unload");
    Slider harvest = at("/Cameras/CombineView/HarvesterCam/HarvestHud/Progress").slider();
    EXPECT_EQ(text("/Cameras/CombineView/HarvesterCam/HarvestHud/Progress/Count"), "Cut 0 / 120");
    // The combine comes up beside the tractor with nothing cut: no unloading on offer.
    auto come_alongside = [&] {
        leave(zone, sensor);
        enter(zone, sensor);
        frames(2);
    };
    come_alongside();
    EXPECT_FALSE(unload.active_self()) << "the grain can be unloaded with nothing harvested";
    float total = 0;
    for (int k = 0; k < 119; ++k)
        total += 0.02f;
    harvest.set_value(total);
    frames(2);
    come_alongside();
    EXPECT_FALSE(unload.active_self()) << "119 stalks";
    harvest.set_value(total + 0.02f);
    frames(2);
    come_alongside();
    EXPECT_TRUE(unload.active_self()) << "120 stalks, beside the tractor";
    EXPECT_EQ(text("/Cameras/CombineView/HarvesterCam/HarvestHud/Progress/Count"), "Cut 120 / 120");
}

TEST_F(LevelPresentation, TheLevelGridMarksFinishedLevelsWithTheirBestTimeLeft) {
    // Finishing level 1 twice keeps the better time left.
    for (float spent : {100.0f, 20.0f, 60.0f}) {
        level(1);
        ok();
        seconds(spent);
        LevelCompleteManager::i = 44;
        frames(12);
        ASSERT_TRUE(at("/UI/LevelCompletePanel").active_in_hierarchy());
    }
    int best = prefs.get_int("BestTimeLeft1");
    EXPECT_GE(best, 159000);
    EXPECT_LE(best, 160100);

    prefs.set_int(key::LevelUnlocked, 2);
    load("LevelSelection");
    frames(2);
    EXPECT_EQ(text("/Canvas/LevelScreen/Buttons/Level1/Mark"), "Done, 02:40 left");
    EXPECT_EQ(text("/Canvas/LevelScreen/Buttons/Level2/Mark"), "Done") << "finished before times were kept";
    EXPECT_EQ(text("/Canvas/LevelScreen/Buttons/Level3/Mark"), "");
    EXPECT_EQ(text("/Canvas/LevelScreen/Hint"), "2 of 15 done. Finish level 3 to open the next one.");

    prefs.set_int(key::LevelUnlocked, 14);
    load("LevelSelection");
    frames(2);
    EXPECT_EQ(text("/Canvas/LevelScreen/Hint"), "Every level is open: play any again to beat its best time left.");
    prefs.set_int(key::LevelUnlocked, 0);
    load("LevelSelection");
    frames(2);
    EXPECT_EQ(text("/Canvas/LevelScreen/Hint"), "Finish a level to open the next one.");
    EXPECT_EQ(text("/Canvas/LevelScreen/Buttons/Level1/Mark"), "");
}

// The marks of the patches still to work: the level's own field only, each gone the moment
// the real patch rule counts its patch, and none where the level is not field work.
class PatchMarks : public LevelPresentation {
protected:
    int marks_under(const std::string& path) {
        int n = 0;
        for (SceneObject m : find_all_with_tag("Left")) {
            if (!m.active_in_hierarchy()) continue;
            for (SceneObject p = m; p; p = p.parent())
                if (p == at(path)) ++n;
        }
        return n;
    }
    // The real rule of the patch at `path` hears an implement tagged `tag` drive in.
    void drive_over(const std::string& path, const std::string& tag) {
        SceneObject probe = object("probe");
        data(probe).tag = tag;
        world().deliver_trigger(at(path), probe, true);
        frames(1);
    }
};

TEST_F(PatchMarks, EachLevelMarksOnlyThePatchesItsTaskWorks) {
    struct Case {
        int level;
        int west, east; // marks once the patch counter is up
    };
    // Levels 1 to 3 work the west field, 9 the east; 4 and 5 (wheat), 12 (a route) and 13
    // (the combine) work no patch, though 5 and 13 show the fields.
    for (Case c : {Case{1, 48, 0}, Case{2, 48, 0}, Case{3, 48, 0}, Case{9, 0, 48}, Case{4, 0, 0}, Case{5, 0, 0},
                   Case{12, 0, 0}, Case{13, 0, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        level(c.level);
        ok();
        frames(2);
        if (!at("/Farms").active_in_hierarchy()) {
            EXPECT_EQ(c.west + c.east, 0) << "the fields are not shown";
            continue;
        }
        if (c.level == 9) {
            // Level 9's counter comes with its hitch (the lorry first): no marks before it.
            EXPECT_FALSE(at("/HUD/FieldProgress").active_in_hierarchy());
            EXPECT_EQ(marks_under("/Farms"), 0);
            at("/HUD/FieldProgress").activate(); // as the hitch shows it
            frames(1);
        }
        EXPECT_EQ(marks_under("/Farms/FirstField"), c.west);
        EXPECT_EQ(marks_under("/Farms/SecondField"), c.east);
    }
}

TEST_F(PatchMarks, AMarkGoesWhenThePatchRuleCountsItsPatchAndOnlyThen) {
    level(1);
    ok();
    frames(2);
    const std::string patch = "/Farms/FirstField/Part2/Patch_3";
    SceneObject mark = world().find_path(patch + "/Left");
    ASSERT_TRUE(mark.active_in_hierarchy());
    drive_over(patch, "SeedLine"); // not level 1's implement: the rule ignores it
    EXPECT_EQ(LevelCompleteManager::i, 0);
    EXPECT_TRUE(mark.active_in_hierarchy());
    drive_over(patch, "Rower");
    EXPECT_EQ(LevelCompleteManager::i, 1);
    EXPECT_FALSE(mark.active_in_hierarchy());
    EXPECT_EQ(marks_under("/Farms/FirstField"), 47);
    // The mark is presentation only: no collider and no tag a rule reads.
    EXPECT_FALSE(mark.collider());
}

// The tint of the standing wheat still to work: only the level's own block, following the
// real spray and cut rules stalk by stalk, the last few in the marks' colour, and the crop's
// own colour back once the task is over.
class WheatMarks : public LevelPresentation {
protected:
    // Stalks of the block at `path` by what they wear: the tint ("Left..."), the last few's
    // tint ("LeftLast..."), or anything else.
    struct Tints {
        int left = 0, last = 0, other = 0;
    };
    Tints tints(const std::string& path) {
        Tints t;
        SceneObject block = world().find_path(path);
        if (!world().get(block)) return t;
        for (SceneObject c : block.children()) {
            if (c.tag() != "Wheat") continue;
            std::string m = c.renderer().shared_material().name();
            (m.rfind("LeftLast", 0) == 0 ? t.last : m.rfind("Left", 0) == 0 ? t.left : t.other)++;
        }
        return t;
    }
    std::vector<SceneObject> stalks(const std::string& path) {
        std::vector<SceneObject> out;
        for (SceneObject c : at(path).children())
            if (c.tag() == "Wheat") out.push_back(c);
        return out;
    }
    // The real rule on `volume` hears each of `which` enter it.
    void drive_through(const std::string& volume, const std::vector<SceneObject>& which) {
        for (SceneObject s : which)
            world().deliver_trigger(at(volume), s, true);
        frames(1);
    }
    // The slider total the rules reach after `n` stalks (0.02 each, in single precision).
    static float total_of(int n) {
        float t = 0;
        for (int k = 0; k < n; ++k)
            t += wheat::kStalkStep;
        return t;
    }
};

TEST_F(WheatMarks, EachLevelTintsOnlyTheWheatItsTaskWorks) {
    const char* blocks[] = {"/Wheat/GreenWheat", "/Wheat/LightWheat", "/Wheat/FullWheat", "/Wheat/Level11Wheat",
                            "/Levels/Level13/Wheat"};
    struct Case {
        int level;
        const char* block;    // the block that counts, or none
        const char* counter;  // shown by the level's hitch, or none: up from the start
        int stalks;
    };
    // 8 shows the green wheat, 12 and 14 the full wheat: scenery, never tinted.
    for (Case c : {Case{4, "/Wheat/GreenWheat", nullptr, 768}, Case{5, "/Wheat/LightWheat", nullptr, 768},
                   Case{6, "/Wheat/FullWheat", nullptr, 768},
                   Case{11, "/Wheat/Level11Wheat", "/Cameras/CombineView", 432},
                   Case{13, "/Levels/Level13/Wheat", "/Levels/Level13/CombineCrew", 768}, Case{8, nullptr, nullptr, 0},
                   Case{12, nullptr, nullptr, 0}, Case{14, nullptr, nullptr, 0}, Case{1, nullptr, nullptr, 0}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        level(c.level);
        ok();
        frames(2);
        if (c.counter) {
            EXPECT_EQ(tints(c.block).left, 0) << "tinted before the harvest's counter is up";
            at(c.counter).activate(); // as the lorry's hitch does
            frames(2);
        }
        for (const char* b : blocks) {
            SCOPED_TRACE(b);
            Tints t = tints(b);
            bool counts = c.block && std::string(b) == c.block;
            EXPECT_EQ(t.left, counts ? c.stalks : 0);
            EXPECT_EQ(t.last, 0);
        }
    }
}

TEST_F(WheatMarks, TheTintFollowsTheSprayRuleAndComesOffWhenTheTaskIsDone) {
    level(4);
    ok();
    frames(2);
    const std::string block = "/Wheat/GreenWheat", boom = "/Tractor/PestTank/Boom";
    std::vector<SceneObject> all = stalks(block);
    ASSERT_EQ(all.size(), 768u);
    ASSERT_EQ(all[0].renderer().shared_material().name(), "LeftWheatGreen");
    at("/Tractor/PestTank").activate(); // as the tank's hitch does
    frames(2);
    auto* spray = at(boom).behaviour<WheatColorChange>().get();
    ASSERT_TRUE(spray);

    // Before Spray the rule ignores the stalks, and so does the tint.
    drive_through(boom, {all.begin(), all.begin() + 10});
    EXPECT_EQ(tints(block).left, 768);
    spray->StartSpray();
    drive_through(boom, {all.begin(), all.begin() + 300});
    Slider progress = at("/HUD/WorkProgress").slider();
    EXPECT_NEAR(progress.value(), total_of(300), 1e-3);
    Tints t = tints(block);
    EXPECT_EQ(t.left, 468);
    EXPECT_EQ(t.other, 300);
    EXPECT_EQ(all[0].renderer().shared_material().name(), "Sprayed") << "the rule's own material, never ours";
    EXPECT_TRUE(all[0].collider()) << "the stalk keeps its collider";
    EXPECT_EQ(all[0].tag(), "Wheat");

    // With no more than 40 still needed the standing ones take the marks' colour.
    const int first_last = 692 - 40; // stalks worked when 40 (the block's `last`) are still needed
    drive_through(boom, {all.begin() + 300, all.begin() + first_last - 1});
    EXPECT_EQ(tints(block).last, 0) << "41 still needed";
    drive_through(boom, {all.begin() + first_last - 1, all.begin() + first_last});
    t = tints(block);
    EXPECT_EQ(t.last, 768 - first_last) << "40 still needed";
    EXPECT_EQ(t.left, 0);

    // The 692nd stalk completes: the HUD goes, and the standing wheat is the crop again.
    drive_through(boom, {all.begin() + first_last, all.begin() + 692});
    frames(3);
    ASSERT_FALSE(at("/HUD/WorkProgress").active_in_hierarchy());
    t = tints(block);
    EXPECT_EQ(t.left + t.last, 0);
    EXPECT_EQ(all[700].renderer().shared_material().name(), "WheatGreen");
    EXPECT_EQ(all[0].renderer().shared_material().name(), "Sprayed");
}

TEST_F(WheatMarks, CutStalksTakeTheirTintWithThem) {
    level(6);
    ok();
    frames(2);
    const std::string block = "/Wheat/FullWheat";
    std::vector<SceneObject> all = stalks(block);
    EXPECT_EQ(tints(block).left, 768);
    at("/Tractor/TractorCutter").activate(); // as the cutter's hitch does
    frames(2);
    auto* cutter = at("/Tractor/TractorCutter").behaviour<TractorCutterAnim>().get();
    ASSERT_TRUE(cutter);
    cutter->TractorCutterDown();
    frames(2);
    drive_through("/Tractor/TractorCutter", {all.begin(), all.begin() + 100});
    frames(1);
    EXPECT_FALSE(all[0]) << "cut";
    EXPECT_EQ(tints(block).left, 668);
}

} // namespace
} // namespace hb::test
