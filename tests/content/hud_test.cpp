// The level scene's presentation, headless: what its labels and end panels say follows what
// the rules do (the patch counter, the stalks, the steering mode, the countdown, why a level
// failed, how long it took), and the menus' own conveniences work.
#include <gtest/gtest.h>

#include "engine/scene/scene_files.hpp"
#include "frontend/sfx_handler.hpp"
#include "hud/countdown_warning.hpp"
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

} // namespace
} // namespace hb::test
