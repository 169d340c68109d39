// The level controller: the countdown and its display, the pause and resume buttons, the
// scene changes, the steering modes and the controller's creation steps.
#include <climits>
#include <functional>

#include "level/level_scene.hpp"
#include "state/scenes.hpp"

namespace hb::test {
namespace {

// One remaining time in seconds and the clock text it must give.
struct ClockCase {
    float seconds;
    const char* text;
};

// Rounding has to come before the split: 59.5 becomes 60 and then "01:00", whereas splitting first
// would leave 0 minutes and round the rest up to "00:60". Results below zero are held at "00:00",
// as with -0.6, which would round to -1. Minutes are not carried into hours, so 6000 s reads
// "100:00".
TEST(CountdownText, RoundsToWholeSecondsBeforeSplitting) {
    const ClockCase cases[] = {
        {180, "03:00"},    {150, "02:30"},     {179.6f, "03:00"}, {60, "01:00"},     {59.5f, "01:00"},
        {59.4f, "00:59"},  {0.4f, "00:00"},    {0, "00:00"},      {-0.01f, "00:00"}, {-0.6f, "00:00"},
        {119.5f, "02:00"}, {3599.4f, "59:59"}, {3600, "60:00"},   {6000, "100:00"},
    };
    for (const ClockCase& c : cases)
        EXPECT_EQ(Cutter::CountdownText(c.seconds), c.text) << c.seconds;
}

class Countdown : public LevelScene {
protected:
    // The base set-up has to run first, since play(1) uses the runtime and scene helpers it
    // prepares. Level 1 gives the tests below their 180 s limit and the panel at index 0.
    void SetUp() override {
        LevelScene::SetUp();
        play(1);
    }
    SceneObject panel() { return named["InstructionPanel0"]; }
};

TEST_F(Countdown, WaitsForTheInstructionPanel) {
    // Two seconds of game time at 60 frames a second, enough for a countdown that ignored the
    // panel to show itself.
    frames(120);
    EXPECT_FLOAT_EQ(cutter->time, 180);
    EXPECT_EQ(cutter->TimeText.text(), "03:00");
    EXPECT_TRUE(panel().active_self());
}

TEST_F(Countdown, RunsOnceThePanelIsConfirmed) {
    cutter->InstructionOk(0);
    EXPECT_FALSE(panel().active_self());
    // Two flags take part: isTimer belongs to this controller and runTimer is shared by the
    // process. Confirming the panel raises both.
    EXPECT_TRUE(cutter->isTimer);
    EXPECT_TRUE(Cutter::runTimer);
    frames(60);
    EXPECT_NEAR(cutter->time, 179, 1e-3);
    EXPECT_EQ(cutter->TimeText.text(), "02:59");
    // With the 60 frames above this makes 150 frames, or 2.5 s. The 177.5 s left round to 178,
    // which is 2 minutes and 58 seconds.
    frames(90);
    EXPECT_NEAR(cutter->time, 177.5, 1e-3);
    EXPECT_EQ(cutter->TimeText.text(), "02:58"); // halves away from zero
}

TEST_F(Countdown, PauseHoldsTimeMutesAndAsksForAnAdEachTime) {
    cutter->InstructionOk(0);
    frames(60);
    // Requests are counted from here, so an ad asked for earlier in the level does not upset the
    // check.
    int asked = interstitial_requests();
    cutter->Pause();
    EXPECT_EQ(time_scale(), 0);
    EXPECT_FALSE(cutter->isTimer);
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_EQ(audio_listener().volume, 0);
    EXPECT_TRUE(named["PausePanel"].active_self());
    EXPECT_EQ(interstitial_requests(), asked + 1);
    float held = cutter->time;
    frames(120);
    // Exact equality is meant: while paused the time is not touched, not even by a rounding error.
    EXPECT_EQ(cutter->time, held);
    // Pausing a level that is already paused still asks for another ad; there is no guard against
    // the repeat.
    cutter->Pause();
    EXPECT_EQ(interstitial_requests(), asked + 2);
}

TEST_F(Countdown, ResumeRestoresVolumeUnlessTheLevelIsMuted) {
    // Just the value 1 counts as muted, so 2 restores the volume like 0. Pause() sets the volume
    // to 0 on each pass, so a volume of 1 afterwards can come only from Back().
    for (int sound : {0, 1, 2}) {
        prefs.set_int(key::Sound, sound);
        cutter->Pause();
        cutter->Back();
        EXPECT_EQ(time_scale(), 1);
        EXPECT_EQ(audio_listener().volume, sound == 1 ? 0 : 1) << "Sound " << sound;
        EXPECT_FALSE(named["PausePanel"].active_self());
    }
}

// Resuming starts the countdown from every state but expiry.
struct BackCase {
    const char* name;
    // Takes a freshly started level, still waiting for its panel, into the state under test.
    std::function<void(Cutter&)> enter;
    // Whether the countdown moves again after Back().
    bool runs;
};
// GoogleTest finds this overload by argument type and prints the name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

// Countdown's SetUp() runs for each parameter, so every case begins from a new level 1.
class BackFrom : public Countdown, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackFrom, EachState) {
    GetParam().enter(*cutter);
    // Lets the entered state settle. For "Expired" the 0.01 s left is less than one frame of 1/60
    // s, so the time runs out here, before Back() is called.
    frames(2);
    float before = cutter->time;
    // Taken before Back() so that the last check covers both sides: Back() neither opens the fail
    // panel nor closes it after an expiry.
    bool failed = named["LevelFailPanel"].active_self();
    cutter->Back();
    frames(60);
    if (GetParam().runs) {
        EXPECT_NEAR(cutter->time, before - 1, 1e-3);
    } else {
        EXPECT_EQ(cutter->time, before);
        // Expiry disables the controller, so its frame step no longer runs and Back() does not
        // bring the countdown to life.
        EXPECT_FALSE(cutter->enabled());
    }
    EXPECT_EQ(named["LevelFailPanel"].active_self(), failed);
}

// The case name becomes part of the test name, where GoogleTest allows no spaces; that is why the
// names are run together.
INSTANTIATE_TEST_SUITE_P(States, BackFrom,
                         ::testing::Values(BackCase{"WaitingForThePanel", [](Cutter&) {}, true},
                                           BackCase{"Running", [](Cutter& c) { c.InstructionOk(0); }, true},
                                           BackCase{"Paused",
                                                    [](Cutter& c) {
                                                        c.InstructionOk(0);
                                                        c.Pause();
                                                    },
                                                    true},
                                           BackCase{"StoppedByCompletion",
                                                    [](Cutter& c) {
                                                        c.InstructionOk(0);
                                                        // Stands in for a completed level by clearing the
                                                        // shared flag directly, leaving the controller's own
                                                        // flag up.
                                                        Cutter::runTimer = false;
                                                    },
                                                    true},
                                           BackCase{"Expired",
                                                    [](Cutter& c) {
                                                        c.InstructionOk(0);
                                                        c.time = 0.01f;
                                                    },
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Countdown, StopsWhenACompletionClearsTheFlag) {
    cutter->InstructionOk(0);
    frames(30);
    Cutter::runTimer = false;
    float held = cutter->time;
    frames(120);
    EXPECT_EQ(cutter->time, held);
    // isTimer is still up, so clearing runTimer alone is enough to stop the clock. Back() can
    // start it again from this state.
    EXPECT_TRUE(cutter->isTimer);
}

TEST_F(Countdown, ExpiryShowsTheFailPanelAndOneAd) {
    cutter->InstructionOk(0);
    cutter->time = 0.05f;
    int asked = interstitial_requests();
    // After two frames 0.05 - 2/60 leaves about 0.017 s, so the panel must still be hidden.
    frames(2);
    EXPECT_FALSE(named["LevelFailPanel"].active_self());
    frame(); // 0.05 - 3/60 is zero or just below
    EXPECT_TRUE(named["LevelFailPanel"].active_self());
    EXPECT_LE(cutter->time, 0);
    EXPECT_EQ(cutter->TimeText.text(), "00:00");
    EXPECT_EQ(interstitial_requests(), asked + 1);
    // The request lowers showAds and the controller is disabled as well; the 120 frames below
    // confirm that no second ad follows.
    EXPECT_FALSE(cutter->showAds);
    EXPECT_FALSE(cutter->enabled());
    frames(120);
    EXPECT_EQ(interstitial_requests(), asked + 1);
    // The buttons still work on the fail panel.
    cutter->ChangeControls();
    // Disabling the controller ends its frame step, but operations called directly on it still
    // take effect.
    EXPECT_TRUE(vehicle_input_settings().steering_wheel);
}

TEST_F(LevelScene, NoTimeOnTheFirstFrameFailsAtOnce) {
    // Zero names no level, so the set-up writes no time limit and the 0 assigned below is still
    // there when the first frame checks it.
    prefs.set_int(key::LevelNumber, 0);
    build();
    cutter->time = 0;
    // Without this flag the controller would leave for the main menu instead of staying in the
    // level.
    Cutter::startingLvl = true;
    start();
    frame();
    EXPECT_TRUE(named["LevelFailPanel"].active_self());
    EXPECT_EQ(cutter->TimeText.text(), "00:00");
    EXPECT_EQ(interstitial_requests(), 1);
    EXPECT_FALSE(cutter->enabled());
}

TEST_F(LevelScene, WithoutAnAdManagerPauseAndExpiryStillDoTheirOwnSteps) {
    play(2, false, /*with_ads=*/false);
    cutter->InstructionOk(1);
    cutter->Pause();
    // The ad step logs an error when there is no manager, and the steps around it must still be
    // carried out.
    EXPECT_TRUE(logged("Error"));
    EXPECT_TRUE(named["PausePanel"].active_self());
    EXPECT_EQ(audio_listener().volume, 0);
    cutter->Back();
    cutter->time = 0.01f;
    frame();
    EXPECT_TRUE(named["LevelFailPanel"].active_self());
    EXPECT_FALSE(cutter->enabled());
    // One error from the pause and one from the expiry.
    EXPECT_EQ(count(rt->log_lines(), "Error"), 2);
    EXPECT_TRUE(ads.calls.empty());
}

TEST_F(LevelScene, InstructionOkWithAnIndexOutsideTheListChangesNothing) {
    play(1);
    // The list holds 15 panels, so 15 is the first index past its end. -1 needs a lower bound
    // check, and INT_MAX would overflow if the check added to the index.
    for (int bad : {15, -1, INT_MAX}) {
        auto before = snapshot();
        std::size_t lines = rt->log_lines().size();
        cutter->InstructionOk(bad);
        EXPECT_EQ(rt->log_lines().size(), lines + 1) << bad;
        EXPECT_TRUE(logged("no instruction panel " + std::to_string(bad)));
        EXPECT_TRUE(changes(before, snapshot()).empty());
        // The rejected index must also leave both flags down, or the countdown would start behind
        // a panel that is still open.
        EXPECT_FALSE(Cutter::runTimer);
        EXPECT_FALSE(cutter->isTimer);
    }
}

TEST_F(LevelScene, ChangeControlsCyclesThroughThreeSteeringModes) {
    play(1);
    struct Step {
        bool wheel, tilt;
    };
    // The order is wheel, tilt, then neither. The fourth step repeats the first to show that the
    // cycle closes, and the two modes are not on together at any step.
    const Step cycle[] = {{true, false}, {false, true}, {false, false}, {true, false}};
    for (const Step& s : cycle) {
        cutter->ChangeControls();
        EXPECT_EQ(vehicle_input_settings().steering_wheel, s.wheel);
        EXPECT_EQ(vehicle_input_settings().tilt, s.tilt);
    }
}

TEST_F(LevelScene, QuitClosesTheApplication) {
    play(1);
    cutter->Quit();
    EXPECT_TRUE(app.quit_requested);
}

// Scene changes: the level scene is loaded by name and by build position.
class LevelScenes : public LevelScene {
protected:
    // The order of the add() calls gives the build positions, so a scene inserted before the level
    // would shift it. The level's builder calls build() on each load, which makes a new controller
    // and points `cutter` at it.
    void SetUp() override {
        LevelScene::SetUp();
        scenes.add("Splash");
        scenes.add(std::string(scene::MainMenu));
        scenes.add(std::string(scene::LevelSelection));
        scenes.add(std::string(scene::Level1), [this] { build(); });
        rt->set_scene_source(&scenes);
    }
    // load_now() changes the scene at once instead of on the next frame. The ASSERT ends just this
    // helper on failure, not the calling test.
    void load_level(int level) {
        prefs.set_int(key::LevelNumber, level);
        std::string error;
        ASSERT_TRUE(rt->load_now(scene::Level1, error)) << error;
    }
    CodedScenes scenes;
};

TEST_F(LevelScenes, WithoutTheLevelSelectionTheSceneGoesToTheMainMenu) {
    // These process-wide values are put in the wrong state on purpose, so the checks below show
    // that creating the controller resets them.
    set_time_scale(0);
    vehicle_input_settings() = {true, true};
    Cutter::runTimer = true;
    load_level(3);
    // The creation steps all ran before the scene changes.
    EXPECT_EQ(Cutter::ins.get(), cutter);
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_EQ(time_scale(), 1);
    EXPECT_FALSE(vehicle_input_settings().steering_wheel);
    EXPECT_FALSE(vehicle_input_settings().tilt);
    EXPECT_FALSE(named["LevelComplete"].active_self());
    EXPECT_TRUE(cutter->showAds);
    // The change to the menu is requested but not yet carried out; it takes effect with the next
    // frame.
    EXPECT_EQ(rt->active_scene(), scene::Level1);
    frame();
    EXPECT_EQ(rt->active_scene(), scene::MainMenu);
}

TEST_F(LevelScenes, RestartReloadsTheLevelAtFullSpeedAndVolume) {
    Cutter::startingLvl = true;
    load_level(4);
    frame();
    Cutter* first = cutter;
    // The id outlives the controller. After the reload `first` points at a destroyed object, so
    // the later check goes through a Ref made from the id.
    BehaviourId first_id = first->id();
    set_time_scale(0.5f);
    audio_listener().volume = 0.25f;
    first->Restart();
    EXPECT_EQ(time_scale(), 1);
    EXPECT_EQ(audio_listener().volume, 1);
    frame();
    EXPECT_EQ(rt->active_scene(), scene::Level1);
    EXPECT_FALSE(Ref<Cutter>(first_id)); // the first controller went with its scene
    EXPECT_EQ(Cutter::ins.get(), cutter);
    EXPECT_EQ(prefs.get_int(key::LevelNumber), 4);
    // The frame before this one swapped the scenes; this one is the new controller's first and
    // writes the label.
    frame();
    EXPECT_EQ(cutter->LevelNum.text(), "Level 4");
}

TEST_F(LevelScenes, NextStoresTheFollowingLevelAndReloads) {
    Cutter::startingLvl = true;
    struct NextCase {
        int stored, next;
    };
    // Nothing caps the number at the last level, so 15 goes on to 16 and 16 to 17. INT_MAX stays
    // as it is, because adding one would overflow a signed int, which is undefined behaviour.
    for (NextCase c :
         {NextCase{1, 2}, NextCase{15, 16}, NextCase{16, 17}, NextCase{-1, 0}, NextCase{INT_MAX, INT_MAX}}) {
        load_level(c.stored);
        frame();
        cutter->Next();
        EXPECT_EQ(prefs.get_int(key::LevelNumber), c.next);
        frames(2);
        EXPECT_EQ(rt->active_scene(), scene::Level1);
        EXPECT_EQ(cutter->LevelNum.text(), "Level " + std::to_string(c.next));
    }
}

TEST_F(LevelScenes, MainMenuLeavesTheTimeScaleToTheMenu) {
    Cutter::startingLvl = true;
    for (int sound : {0, 1}) {
        prefs.set_int(key::Sound, sound);
        load_level(1);
        frame();
        cutter->Pause();
        cutter->MainMenu();
        EXPECT_EQ(audio_listener().volume, sound == 1 ? 0 : 1);
        // Pause() left the scale at 0 and MainMenu() restores just the volume, so the menu scene
        // is entered with game time stopped.
        EXPECT_EQ(time_scale(), 0);
        frame();
        EXPECT_EQ(rt->active_scene(), scene::MainMenu);
    }
}

TEST_F(LevelScene, ANewProcessStartsTheProcessWideFieldsAfresh) {
    play(1);
    cutter->InstructionOk(0);
    // This field starts out true, unlike the flags around it, so it is lowered here to make the
    // reset visible.
    LookAtTargetController11::ShowDirectionalArrow = false;
    ASSERT_TRUE(Cutter::ins);
    ASSERT_TRUE(Cutter::runTimer);
    ASSERT_TRUE(Cutter::startingLvl);
    make_runtime();
    EXPECT_FALSE(Cutter::ins);
    // The id is compared as well because a reference to a vanished behaviour already tests false
    // while still holding its old id.
    EXPECT_EQ(Cutter::ins.id(), BehaviourId{});
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_FALSE(Cutter::startingLvl);
    EXPECT_TRUE(LookAtTargetController11::ShowDirectionalArrow);
    EXPECT_EQ(GoogleAdsPlugin::_instance.id(), BehaviourId{});
}

TEST(CutterDescription, DeclaresTheListLengthsTheLevelsIndex) {
    ClassTable table;
    add_game_classes(table);
    const ClassInfo* c = table.find("Cutter");
    ASSERT_NE(c, nullptr);
    struct ListCase {
        const char* name;
        std::size_t min;
    };
    // The minimum is the highest index the level set-up uses, plus one. Level 15 shows
    // ArrowTriggers[15], so that list needs 16 entries, while `Arrows` is used up to index 6 and
    // needs 7. Raise these together with the set-up if a level starts to use a later entry.
    for (ListCase l : {ListCase{"ArrowTriggers", 16}, ListCase{"InstructionPanels", 15}, ListCase{"Arrows", 7},
                       ListCase{"Slider", 2}, ListCase{"AttachBtn", 9}, ListCase{"EquipmentActivators", 7},
                       ListCase{"level_Data", 15}, ListCase{"GroundEquipments", 0}, ListCase{"TractorEquipments", 0}}) {
        const FieldInfo* f = c->find_field(l.name);
        ASSERT_NE(f, nullptr) << l.name;
        EXPECT_TRUE(f->is_list) << l.name;
        EXPECT_EQ(f->min_length, l.min) << l.name;
    }
    // What no operation reads may be left out of a scene.
    for (const char* n : {"TractorPosition", "VolumeOn", "Harvester", "Thresher", "Dummyplayer"})
        EXPECT_EQ(c->find_field(n)->need, Need::Optional) << n;
    for (const char* n : {"Tractor", "TractorCam", "LevelFailPanel", "ScreenFadeObj", "TimeText", "LevelNum"})
        EXPECT_EQ(c->find_field(n)->need, Need::Required) << n;
    // These fields belong to the process and not to one controller, so they outlast a scene change
    // and are reset with a new process.
    for (const char* n : {"startingLvl", "ins", "runTimer"})
        EXPECT_EQ(c->find_field(n)->scope, Scope::Global) << n;
}

} // namespace
} // namespace hb::test
