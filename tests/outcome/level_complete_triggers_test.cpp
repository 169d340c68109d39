/*
 * Checks the zone that ends a level when the loaded vehicle enters it, and the separate grain
 * ending that is started by operation name. Entering freezes the tractor, disarms the zone,
 * records the completion, asks for an ad and shows the panel after a delay. The grain ending runs
 * on timers alone, and its tests count frames at 60 Hz to pin each step. The scene also holds a
 * completion manager, which is where the start event in the log comes from.
 */
#include <array>
#include <string>

#include "outcome/level_complete_triggers.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class CompletionZone : public LevelScene {
protected:
    struct Scene {
        LevelCompleteTriggers* zone;
        SceneObject self, tractor;
        Hud hud;
    };
    // What the zone must switch on starts inactive, and WrenCam starts active because the grain
    // ending must switch it off.
    Scene zone_scene() {
        Scene s{};
        s.hud = hud();
        s.self = object("CompletionZone");
        collider(s.self);
        renderer(s.self);
        s.zone = add<LevelCompleteTriggers>(s.self);
        LevelCompleteTriggers& z = *s.zone;
        s.tractor = vehicle_object("Tractor");
        z.Tractor = s.tractor;
        z.LevelComp = object("Panel", {}, false);
        z.Particles = object("Particles", {}, false);
        z.WrenCam = object("WrenCam");
        z.WheatFloor = object("WheatFloor", {}, false);
        z.Farmers = object("Farmers", {}, false);
        z.nextBtn = object("nextBtn", {}, false);
        z.AnimWheat = animator(object("TrailerGrain"));
        return s;
    }
    // True only while both parts are on, so a false result means at least one is off, not
    // necessarily both.
    bool armed(const Scene& s) { return s.self.collider().enabled() && s.self.renderer().enabled(); }
};

TEST_F(CompletionZone, OnlyTheLoadedVehicleFiresIt) {
    play_level(9);
    Scene s = zone_scene();
    start();
    frame();
    for (const char* tag : {"Attach", "Untagged", "Wheat", "TriggerChange", "filltrigger"})
        enter(s.self, probe(tag));
    // Waits out the panel's delay, so a completion started by a wrong tag would be seen.
    after(1);
    EXPECT_TRUE(armed(s));
    EXPECT_TRUE(released(s.tractor));
    EXPECT_TRUE(s.hud.ui.active_self());
    EXPECT_FALSE(s.zone->LevelComp.active_self());
    EXPECT_EQ(analytics.events, std::vector<std::string>{"Start9"});
}

TEST_F(CompletionZone, ItFiresOncePerLoad) {
    play_level(9, 3);
    ad_manager();
    Scene s = zone_scene();
    SceneObject load = probe("FillTrigger");
    start();
    frame();
    enter(s.self, load);
    EXPECT_FALSE(armed(s));
    EXPECT_TRUE(frozen(s.tractor));
    after(1);
    // The same load leaves and comes back after the first completion has finished; a second event
    // or ad request would show here.
    leave(s.self, load);
    enter(s.self, load);
    after(1);
    EXPECT_EQ(completions(9), 1);
    EXPECT_EQ(interstitial_requests(), 1);
    EXPECT_EQ(unlocked(), 9);
}

TEST_F(CompletionZone, Level15ShowsTheNextButtonAsItFires) {
    for (int level : {14, 15}) {
        SCOPED_TRACE("level " + std::to_string(level));
        new_process();
        play_level(level);
        Scene s = zone_scene();
        start();
        frame();
        enter(s.self, probe("FillTrigger"));
        // On level 15 the button is up at once while the panel still waits; on level 14 it stays
        // hidden even after the panel appears.
        EXPECT_EQ(s.zone->nextBtn.active_self(), level == 15);
        EXPECT_FALSE(s.zone->LevelComp.active_self());
        after(1);
        EXPECT_EQ(s.zone->nextBtn.active_self(), level == 15);
        EXPECT_TRUE(s.zone->LevelComp.active_self());
    }
}

TEST_F(CompletionZone, TheGrainEndingStartsByNameAndUnlocksQuietly) {
    play_level(12, 11);
    ad_manager();
    Scene s = zone_scene();
    LevelCompleteTriggers& z = *s.zone;
    Cutter::runTimer = true;
    start();
    frame();
    // The operation is looked up by its name, so renaming it breaks this lookup. Invoking it
    // directly bypasses the trigger, which is why the zone is still armed at the end.
    const OperationInfo* op = z.class_info().find_operation("DelayForAnim");
    ASSERT_NE(op, nullptr);
    op->invoke(z, Value{});

    // The first wait is 5 s, or 300 frames: nothing has happened after 299, and the next frame
    // starts the animation and the particles.
    frames(299);
    EXPECT_TRUE(z.AnimWheat.triggers().empty());
    EXPECT_FALSE(z.Particles.active_self());
    frame();
    EXPECT_EQ(z.AnimWheat.triggers(), std::vector<std::string>{"WheatEmpty"});
    EXPECT_TRUE(z.Particles.active_self());
    EXPECT_TRUE(z.WheatFloor.active_self());
    // The second wait is 10 s, or 600 frames. The panel follows a further 0.1 s later.
    frames(599);
    EXPECT_TRUE(z.Particles.active_self());
    EXPECT_TRUE(z.WrenCam.active_self());
    frame();
    EXPECT_FALSE(z.Particles.active_self());
    EXPECT_FALSE(z.WrenCam.active_self());
    EXPECT_TRUE(z.Farmers.active_self());
    EXPECT_FALSE(z.LevelComp.active_self());
    after(0.1f);
    EXPECT_TRUE(z.LevelComp.active_self());
    EXPECT_EQ(unlocked(), 12);
    // No event, no countdown stop, no ad; the zone itself stays armed.
    EXPECT_EQ(completions(12), 0);
    EXPECT_TRUE(Cutter::runTimer);
    EXPECT_EQ(interstitial_requests(), 0);
    EXPECT_TRUE(armed(s));
}

TEST_F(CompletionZone, DelayForAnim2AloneShowsThePanelTenSecondsLater) {
    play_level(12, 11);
    Scene s = zone_scene();
    start();
    frame();
    s.zone->class_info().find_operation("DelayForAnim2")->invoke(*s.zone, Value{});
    // 606 frames are the 10 s wait (600) plus the 0.1 s before the panel (6), matching the last
    // part of the full grain ending.
    frames(605);
    EXPECT_FALSE(s.zone->LevelComp.active_self());
    frame();
    EXPECT_TRUE(s.zone->LevelComp.active_self());
    EXPECT_EQ(unlocked(), 12);
}

} // namespace
} // namespace hb::test
