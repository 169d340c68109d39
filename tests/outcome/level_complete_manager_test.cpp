/*
 * Checks how the completion manager counts worked patches, when it ends the level and what it
 * switches on or off as it does so. The count is a process-wide static that a manager's first
 * frame sets to zero, so tests that need a certain count write it after start() and frame(). From
 * there a frame compares the count with 44, disables the manager and brings up the panel a moment
 * later. Tests that loop over cases call new_process() first, so neither the static nor recorded
 * events leak from one case into the next.
 */
#include <array>
#include <string>

#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class CompletionManager : public LevelScene {};

TEST_F(CompletionManager, EachLoadResetsTheCounterAndRecordsStartOnce) {
    play_level(7);
    // A stale count from an earlier level, so that the reset on the first frame can be seen.
    LevelCompleteManager::i = 12;
    Hud first = hud();
    start();
    frame();
    frames(30);
    EXPECT_EQ(LevelCompleteManager::ins.get(), first.manager);
    EXPECT_EQ(LevelCompleteManager::i, 0);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Start7"});

    // The level scene loaded again in the same process: the counter carries over until
    // the new manager's first frame.
    LevelCompleteManager::i = 5;
    // Only the scene goes; the runtime, its statics and the recorded events stay, unlike after
    // new_process(). That is why the last check expects both start events.
    world().destroy_scene_objects();
    frame();
    EXPECT_FALSE(LevelCompleteManager::ins);
    play_level(8);
    Hud second = hud();
    start();
    frame();
    EXPECT_EQ(LevelCompleteManager::ins.get(), second.manager);
    EXPECT_EQ(LevelCompleteManager::i, 0);
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"Start7", "Start8"}));
}

TEST_F(CompletionManager, TheFieldMarkersShowInTheFieldLevelsAndAreSetOnce) {
    // The range runs past both ends, so -1, 0 and 16 show that unlisted level numbers get no
    // markers.
    for (int level = -1; level <= 16; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        new_process();
        play_level(level);
        Hud h = hud();
        start();
        frame();
        bool field_level = (level >= 1 && level <= 6) || level == 13;
        EXPECT_EQ(h.markers.active_self(), field_level);
        // Set once per load: what the scene does to them afterwards stands.
        h.markers.set_active(!field_level);
        // The markers were just flipped to the opposite state; code that set them on every frame
        // would flip them back here.
        frames(3);
        EXPECT_EQ(h.markers.active_self(), !field_level);
    }
}

TEST_F(CompletionManager, OnlyTheManagersOwnImplementTagCounts) {
    struct Case {
        const char* own;
        bool counts;
    };
    for (Case c : {Case{"Rower", true}, Case{"SeedLine", true}, Case{"SeedDrop", true}, Case{"WaterTank", true},
                   Case{"PestTank", true}, Case{"Untagged", false}, Case{"Part1", false}, Case{"Lorry", false},
                   Case{"Cutter", false}, Case{"Attach", false}}) {
        SCOPED_TRACE(c.own);
        new_process();
        play_level(4);
        Hud h = hud(c.own);
        start();
        frame();
        // The tag of the entering object makes no difference: three entries give 3 or 0 depending
        // on the manager's own tag. No frame follows, so the slider must be updated during the
        // trigger report itself.
        for (const char* entering : {"Untagged", "Rower", "Attach"})
            enter(h.manager->object(), probe(entering));
        int expected = c.counts ? 3 : 0;
        EXPECT_EQ(LevelCompleteManager::i, expected);
        EXPECT_FLOAT_EQ(h.manager->Slider.value(), static_cast<float>(expected));
    }
}

TEST_F(CompletionManager, FortyFourPatchesCompleteInTheSameFrame) {
    play_level(2, 1);
    Hud h = hud();
    start();
    frame();
    LevelCompleteManager::i = 43;
    frame();
    EXPECT_TRUE(h.manager->enabled());
    EXPECT_FLOAT_EQ(h.manager->Slider.value(), 43);
    // A full second is well beyond the short delay before the panel, so a completion wrongly
    // started at 43 would show.
    after(1);
    EXPECT_FALSE(h.panel.active_self());

    LevelCompleteManager::i = 44;
    frame();
    EXPECT_FALSE(h.manager->enabled());
    EXPECT_FLOAT_EQ(h.manager->Slider.value(), 44);
    // 0.1 s is 6 frames. The stored unlock rises from 1 to 2, yet the manager records no
    // completion event.
    after(0.1f);
    EXPECT_TRUE(h.panel.active_self());
    EXPECT_EQ(unlocked(), 2);
    EXPECT_EQ(completions(2), 0);
}

TEST_F(CompletionManager, EachVehicleAndCameraIsStoppedOnlyIfAssigned) {
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "assigned" : "left empty");
        new_process();
        play_level(3);
        Hud h = hud();
        SceneObject harvester = vehicle_object("Harvester");
        SceneObject tractor = vehicle_object("Tractor");
        SceneObject harvester_cam = object("HarvesterCam");
        SceneObject tractor_cam = object("TractorCam");
        // The vehicles and cameras exist in both cases; only the references differ. Left empty,
        // they must stay untouched while the farmers, the HUD and the panel still change.
        if (assigned) {
            h.manager->Harvester = harvester;
            h.manager->Tractor = tractor;
            h.manager->HarvesterCam = harvester_cam;
            h.manager->TractorCam = tractor_cam;
        }
        start();
        frame();
        LevelCompleteManager::i = 44;
        frame();
        EXPECT_EQ(frozen(harvester), assigned);
        EXPECT_EQ(frozen(tractor), assigned);
        EXPECT_EQ(harvester_cam.active_self(), !assigned);
        EXPECT_EQ(tractor_cam.active_self(), !assigned);
        EXPECT_TRUE(h.farmers.active_self());
        EXPECT_FALSE(h.ui.active_self());
        after(0.1f);
        EXPECT_TRUE(h.panel.active_self());
    }
}

} // namespace
} // namespace hb::test
