/*
 * Checks the two ways a level reports failure, a forbidden zone with its own panel and a collector
 * body that raises the controller's panel, together with the stop watches that the same collector
 * picks up. Panels and effects are built inactive, so one found active was switched on by the
 * behaviour under test. Each test builds its behaviours first, then calls start() and frame(), and
 * only then delivers trigger reports with enter(). Results are read from the scene objects, the
 * controller's time and the recorded ad and audio calls.
 */
#include <array>
#include <string>

#include "frontend/sfx_handler.hpp"
#include "outcome/fail.hpp"
#include "outcome/fail_trigger.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class LevelFailure : public LevelScene {
protected:
    // The level controller with its own fail panel, and a countdown that does not run.
    Cutter* controller(float time_left) {
        // The flag is process-wide and make_runtime() puts it back, so it is set here for each
        // controller. With the countdown held, tests can compare time exactly.
        Cutter::startingLvl = true;
        auto* c = add<Cutter>(object("Cutter"));
        c->LevelFailPanel = object("ControllerFailPanel", {}, false);
        c->time = time_left;
        return c;
    }
    SFXHandler* effects() {
        SceneObject o = object("SFX");
        audio_source(o);
        auto* s = add<SFXHandler>(o);
        // Order matters: a collected watch is expected to play the clip at index 0, and the second
        // clip makes a wrong index visible.
        s->allClips = {clip("pickup"), clip("crash")};
        return s;
    }
    struct Zone {
        SceneObject self, panel;
    };
    Zone forbidden_zone() {
        Zone z{object("FailZone"), object("ZoneFailPanel", {}, false)};
        collider(z.self);
        add<FailTrigger>(z.self)->LevelFailPanel = z.panel;
        return z;
    }
    struct Collector {
        fail* behaviour;
        SceneObject self, effect;
    };
    Collector collector() {
        // The pointer starts null because the object must exist before the behaviour can be added
        // to it. The inactive effect is the template that is copied when a watch is collected.
        Collector c{nullptr, object("TractorBody"), object("PickupEffect", {}, false)};
        collider(c.self);
        c.behaviour = add<fail>(c.self);
        c.behaviour->collet = c.effect;
        return c;
    }
    SceneObject stop_watch(Vec3 where) {
        SceneObject s = object("StopWatch", {}, true, "StopWatch");
        collider(s);
        s.set_position(where);
        return s;
    }
    // The copies of the pickup effect now in the scene.
    std::vector<SceneObject> effect_copies(SceneObject original) {
        std::vector<SceneObject> out;
        for (std::uint32_t k : world().order()) {
            SceneObject o = world().handle(k);
            // A copy carries the template's name, so the name finds it and the handle comparison
            // leaves out the template itself.
            if (o != original && o.name() == original.name()) out.push_back(o);
        }
        return out;
    }
};

TEST_F(LevelFailure, EachForbiddenZoneFiresOnceWithItsOwnInterstitial) {
    ad_manager();
    Zone a = forbidden_zone();
    Zone b = forbidden_zone();
    SceneObject hitch = probe("Attach");
    Cutter::runTimer = true;
    start();
    frame();
    enter(a.self, hitch);
    EXPECT_TRUE(a.panel.active_self());
    EXPECT_FALSE(b.panel.active_self());
    EXPECT_EQ(interstitial_requests(), 1);
    // Hidden by hand, so that a second firing would show as the panel coming back.
    a.panel.deactivate();
    enter(a.self, hitch);
    EXPECT_FALSE(a.panel.active_self());
    EXPECT_EQ(interstitial_requests(), 1);
    // The first zone is already spent; this one must still fire, which proves that the once-only
    // state belongs to the zone and is not shared.
    enter(b.self, hitch);
    enter(b.self, hitch);
    EXPECT_TRUE(b.panel.active_self());
    EXPECT_EQ(interstitial_requests(), 2);
    // Failing stops nothing.
    EXPECT_TRUE(Cutter::runTimer);
}

TEST_F(LevelFailure, AFailColliderShowsTheControllersPanelOnceWithoutAnAd) {
    // The ad manager is present so that a count of zero requests means none was made, not that
    // none could be.
    ad_manager();
    Cutter* c = controller(60);
    Collector body = collector();
    SceneObject wall = probe("fail");
    start();
    frame();
    enter(body.self, wall);
    EXPECT_TRUE(c->LevelFailPanel.active_self());
    c->LevelFailPanel.deactivate();
    enter(body.self, wall);
    EXPECT_FALSE(c->LevelFailPanel.active_self());
    EXPECT_EQ(interstitial_requests(), 0);
    EXPECT_FLOAT_EQ(c->time, 60);
}

TEST_F(LevelFailure, AStopWatchAddsThirtySecondsAndLeavesItsEffectForTwo) {
    effects();
    Cutter* c = controller(5);
    Collector body = collector();
    SceneObject watch = stop_watch({4, 0.5f, -7});
    start();
    frame();
    enter(body.self, watch);
    EXPECT_FLOAT_EQ(c->time, 35);
    EXPECT_FALSE(watch);
    std::vector<SceneObject> copies = effect_copies(body.effect);
    ASSERT_EQ(copies.size(), 1u);
    SceneObject copy = copies[0];
    EXPECT_EQ(copy.position(), (Vec3{4, 0.5f, -7}));
    EXPECT_EQ(copy.rotation(), Quat{});
    EXPECT_EQ(audio.plays, std::vector<std::string>{"pickup"});
    // The effect lives 2 s, which is 120 frames at 60 Hz: after 119 the copy is still there, and
    // the next frame removes it.
    frames(119);
    EXPECT_TRUE(copy);
    frame();
    EXPECT_FALSE(copy);
    EXPECT_TRUE(body.effect);
}

TEST_F(LevelFailure, StopWatchesAreStillCollectedAfterTheFailPanel) {
    effects();
    Cutter* c = controller(5);
    Collector body = collector();
    start();
    frame();
    // Failing comes first, then two watches: 5 + 30 + 30 = 65, so the spent fail reaction does not
    // block collecting.
    enter(body.self, probe("fail"));
    enter(body.self, stop_watch({}));
    enter(body.self, stop_watch({}));
    EXPECT_TRUE(c->LevelFailPanel.active_self());
    EXPECT_FLOAT_EQ(c->time, 65);
    EXPECT_EQ(audio.plays.size(), 2u);
}

TEST_F(LevelFailure, OtherTagsChangeNothing) {
    ad_manager();
    effects();
    Cutter* c = controller(5);
    Zone zone = forbidden_zone();
    Collector body = collector();
    start();
    frame();
    // Tags that belong to the collector are sent to the zone, and below the zone's tag is sent to
    // the collector. The variants in another case show that matching is case-sensitive.
    for (const char* tag : {"Untagged", "Player", "fail", "StopWatch", "attach"})
        enter(zone.self, probe(tag));
    for (const char* tag : {"Untagged", "Player", "Attach", "Fail", "stopwatch"})
        enter(body.self, probe(tag));
    EXPECT_FALSE(zone.panel.active_self());
    EXPECT_FALSE(c->LevelFailPanel.active_self());
    EXPECT_FLOAT_EQ(c->time, 5);
    EXPECT_TRUE(effect_copies(body.effect).empty());
    EXPECT_TRUE(audio.plays.empty());
    EXPECT_EQ(interstitial_requests(), 0);
}

TEST_F(LevelFailure, WithoutAControllerOrEffectsPlayerTheCollectorStillTakesTheWatch) {
    Collector body = collector();
    SceneObject watch = stop_watch({});
    start();
    frame();
    enter(body.self, probe("fail"));
    enter(body.self, watch);
    EXPECT_FALSE(watch);
    EXPECT_EQ(effect_copies(body.effect).size(), 1u);
}

} // namespace
} // namespace hb::test
