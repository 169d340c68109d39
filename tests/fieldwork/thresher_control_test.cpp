/*
 * Follows ThresherControl from the tractor hitch reaching the zone, through three rounds of
 * carrying and threshing, to the bale presses that complete the level. thresher_scene() wires the
 * component, arrive() fires its trigger, and the tests call the button methods directly. Order
 * counts: each round is StartWalking, a wait for the thresher button, StartThressher, then a wait
 * for the next button. Both waits are checked to the frame at 60 frames a second.
 */
#include <algorithm>
#include <array>
#include <string>

#include "fieldwork/thresher_control.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class Thresher : public LevelScene {
protected:
    struct Scene {
        ThresherControl* thresher;
        SceneObject zone, tractor, marker;
        Hud hud;
    };
    Scene thresher_scene() {
        Scene s{};
        s.hud = hud();
        s.zone = object("ThresherZone");
        collider(s.zone);
        s.thresher = add<ThresherControl>(s.zone);
        ThresherControl& t = *s.thresher;
        // Creates an inactive object, used for whatever the component has to reveal during the
        // test.
        auto hidden = [this](const char* name) { return object(name, {}, false); };
        t.Farmers = hidden("Farmers");
        t.ReverseOnly = hidden("ReverseOnly");
        t.Arrow = object("Arrow");
        t.LevelComplete = hidden("Panel");
        t.Man = hidden("Man");
        t.WHeat1 = hidden("WHeat1");
        animator(t.WHeat1);
        // Non-zero x and z let the bale test confirm that lowering the heap changes its height
        // alone.
        t.WHeat1.set_position({3, 2, 5});
        t.Wheat2 = hidden("Wheat2");
        animator(t.Wheat2);
        t.Particle1 = hidden("Particle1");
        t.Particle2 = hidden("Particle2");
        t.HandWheet = hidden("HandWheet");
        t.FloorWheet = hidden("FloorWheet");
        // The second and third piles are visible from the start, whereas the first is hidden until
        // the hitch arrives.
        t.FloorWheet2 = object("FloorWheet2");
        t.FloorWheet3 = object("FloorWheet3");
        s.tractor = vehicle_object("Tractor");
        t.Tractor = s.tractor;
        t.CameraMain = object("CameraMain");
        t.Camera2 = hidden("Camera2");
        t.ButtonWalk = hidden("ButtonWalk");
        t.ButtonStartThresser = hidden("ButtonStartThresser");
        t.ButtonSpawnBails = hidden("ButtonSpawnBails");
        s.marker = object("ThresherTransform");
        s.marker.set_position({-20, 0, 8});
        s.marker.set_rotation(from_euler_degrees({0, 180, 0}));
        t.ThresherTransform = s.marker;
        t.ManAnim = animator(object("ManRig"));
        t.ShaftAnim = animator(object("ShaftRig"));
        t.UpperShaftAnim = animator(object("UpperShaftRig"));
        t.CameraAnim = animator(object("CameraRig"));
        // The vector's order is the order in which SpawnBails reveals the bales.
        for (int k = 0; k < 3; ++k)
            t.Strawbale.push_back(hidden("Strawbale"));
        return s;
    }
    // The zone reacts to the "Attach" tag. Call this after start() and a frame, as the tests do,
    // so the component is running when the trigger fires.
    void arrive(Scene& s) { enter(s.zone, probe("Attach")); }
};

TEST_F(Thresher, TheHitchArrivingSetsTheSceneOnce) {
    Scene s = thresher_scene();
    ThresherControl& t = *s.thresher;
    start();
    frame();
    arrive(s);
    EXPECT_FALSE(t.Arrow.active_self());
    EXPECT_FALSE(s.hud.ui.active_self());
    EXPECT_EQ(s.tractor.position(), s.marker.position());
    EXPECT_LT(angle_between(s.tractor.rotation(), s.marker.rotation()), 0.01f);
    // The tractor is held by making its body kinematic; its vehicle controller stays enabled.
    EXPECT_TRUE(s.tractor.rigid_body().kinematic());
    EXPECT_TRUE(s.tractor.vehicle().enabled());
    EXPECT_TRUE(t.Camera2.active_self());
    EXPECT_FALSE(t.CameraMain.active_self());
    EXPECT_TRUE(t.Man.active_self());
    EXPECT_TRUE(t.FloorWheet.active_self());
    EXPECT_TRUE(t.ButtonWalk.active_self());
    // The zone switches its own collider off, so a second hitch entry has no trigger left to fire
    // and the set-up runs once.
    EXPECT_FALSE(s.zone.collider().enabled());
    EXPECT_FALSE(t.ReverseOnly.active_self());
}

TEST_F(Thresher, FrontFirstShowsTheReverseHintUntilAnyColliderLeaves) {
    Scene s = thresher_scene();
    SceneObject front = probe("Front");
    // The object that leaves has a different tag from the one that entered, which shows that the
    // hint is cleared without checking who left.
    SceneObject other = probe("Untagged");
    start();
    frame();
    enter(s.zone, front);
    EXPECT_TRUE(s.thresher->ReverseOnly.active_self());
    // Arriving front first leaves the zone armed and the camera unchanged, so the driver can still
    // reverse in.
    EXPECT_TRUE(s.zone.collider().enabled());
    EXPECT_TRUE(s.thresher->CameraMain.active_self());
    leave(s.zone, other);
    EXPECT_FALSE(s.thresher->ReverseOnly.active_self());
}

TEST_F(Thresher, ThreePilesAreCarriedAndThreshedInTurn) {
    Scene s = thresher_scene();
    ThresherControl& t = *s.thresher;
    start();
    frame();
    arrive(s);
    // Handles in the order the piles are carried, so piles[k] is the one used up in round k.
    const std::array<SceneObject, 3> piles{t.FloorWheet, t.FloorWheet2, t.FloorWheet3};
    // Looks for a "Start" trigger that is set but not yet cleared. It reads pending because
    // triggers() is a growing history, as the shaft checks below show, and would still contain
    // "Start" after the reset.
    auto man_waiting = [&] {
        const auto& pending = data(t.ManAnim.object()).animator->pending;
        return std::find(pending.begin(), pending.end(), "Start") != pending.end();
    };
    // Frames since the last button press, at 60 a second.
    int clock = 0;
    // Moves to frame f counted from the last press. It steps by the difference, so f must not be
    // lower than clock, and clock has to be set back to 0 at each press.
    auto at = [&](int f) {
        frames(f - clock);
        clock = f;
    };

    struct Pile {
        // The first pile just makes the heaps appear, so no trigger is expected; the second adds
        // "Start" and the third adds "Start2".
        std::vector<std::string> heap_triggers; // on each heap, once this pile is threshed
        int threshing;                          // frames from the thresher button to the next button
        bool bales_next;
    };
    const std::array<Pile, 3> table{{
        {{}, 540, false},                 // 9 s
        {{"Start"}, 420, false},          // 7 s
        {{"Start", "Start2"}, 660, true}, // 11 s
    }};
    for (std::size_t k = 0; k < table.size(); ++k) {
        SCOPED_TRACE("pile " + std::to_string(k));
        const Pile& p = table[k];
        ASSERT_TRUE(t.ButtonWalk.active_self());

        t.StartWalking();
        clock = 0;
        EXPECT_FALSE(t.ButtonWalk.active_self());
        EXPECT_TRUE(man_waiting());
        // The man reaches the pile one second after the press: at frame 59 it is still on the
        // floor, at frame 60 it is in his hands.
        at(59);
        EXPECT_TRUE(piles[k].active_self());
        EXPECT_FALSE(t.HandWheet.active_self());
        at(60);
        // Piles up to and including k are gone and later ones remain. In round 1, piles 0 and 1
        // are hidden and pile 2 is visible.
        for (std::size_t n = 0; n < piles.size(); ++n)
            EXPECT_EQ(piles[n].active_self(), n > k) << "pile " << n;
        EXPECT_TRUE(t.HandWheet.active_self());
        at(479);
        EXPECT_FALSE(t.ButtonStartThresser.active_self());
        // Eight seconds after the press the wheat leaves his hands, the "Start" trigger is cleared
        // and the thresher button appears.
        at(480);
        EXPECT_FALSE(t.HandWheet.active_self());
        EXPECT_FALSE(man_waiting());
        EXPECT_TRUE(t.ButtonStartThresser.active_self());

        t.StartThressher();
        clock = 0;
        EXPECT_FALSE(t.ButtonStartThresser.active_self());
        // Both shafts get one trigger for each threshing, so the history holds k + 1 entries.
        EXPECT_EQ(t.ShaftAnim.triggers().size(), k + 1);
        EXPECT_EQ(t.UpperShaftAnim.triggers().size(), k + 1);
        // The particles run from frame 90 (1.5 s) up to frame 420 (7 s); each end is checked one
        // frame before and on the frame itself.
        at(89);
        EXPECT_FALSE(t.Particle1.active_self());
        at(90);
        EXPECT_TRUE(t.Particle1.active_self());
        EXPECT_TRUE(t.Particle2.active_self());
        at(120);
        EXPECT_TRUE(t.WHeat1.active_self());
        EXPECT_TRUE(t.Wheat2.active_self());
        EXPECT_EQ(t.WHeat1.animator().triggers(), p.heap_triggers);
        EXPECT_EQ(t.Wheat2.animator().triggers(), p.heap_triggers);
        at(419);
        EXPECT_TRUE(t.Particle1.active_self());
        EXPECT_FALSE(t.ButtonWalk.active_self());
        at(420);
        EXPECT_FALSE(t.Particle1.active_self());
        EXPECT_FALSE(t.Particle2.active_self());
        // The second pile's walk button comes with the particles stopping; the others later.
        EXPECT_EQ(t.ButtonWalk.active_self(), p.threshing == 420);
        // Skipped for the second pile, whose next button was due at frame 420: the clock already
        // stands there and at(419) would step backwards.
        if (p.threshing > 420) {
            at(p.threshing - 1);
            EXPECT_FALSE(t.ButtonWalk.active_self());
            EXPECT_FALSE(t.ButtonSpawnBails.active_self());
            at(p.threshing);
        }
        EXPECT_EQ(t.ButtonWalk.active_self(), !p.bales_next);
        EXPECT_EQ(t.ButtonSpawnBails.active_self(), p.bales_next);
        // After the third pile the bale button replaces the walk button, the camera gets its one
        // trigger and the heap's animator is switched off.
        EXPECT_EQ(t.CameraAnim.triggers().size(), p.bales_next ? 1u : 0u);
        EXPECT_EQ(t.WHeat1.animator().enabled(), !p.bales_next);
    }
    // All three threshed: the thresher does nothing more.
    t.StartThressher();
    // Twelve seconds outlast the longest threshing, 11 s, so a button or particles started by this
    // extra press would have shown up.
    after(12);
    EXPECT_FALSE(t.Particle1.active_self());
    EXPECT_FALSE(t.ButtonWalk.active_self());
    EXPECT_EQ(completions(0), 0);
}

TEST_F(Thresher, EachBaleLowersTheHeapAndTheThirdCompletesTheLevel) {
    play_level(10, 10);
    ad_manager();
    Scene s = thresher_scene();
    ThresherControl& t = *s.thresher;
    UnlockWitness* seen = witness(t.LevelComplete);
    Cutter::runTimer = true;
    start();
    frame();
    arrive(s);
    // Takes the place of the three threshing rounds that would normally reveal this button, so its
    // later hiding can be observed.
    t.ButtonSpawnBails.activate();
    const float top = t.WHeat1.position().y;

    // lowered is the total drop since the first press, 0.95 for each bale. From a height of 2 the
    // heap goes to 1.05, 0.10 and then -0.85.
    struct Press {
        std::array<bool, 3> bales;
        float lowered;
        bool button_kept;
    };
    const std::array<Press, 3> presses{{
        {{true, false, false}, 0.95f, true},
        {{true, true, false}, 1.9f, true},
        {{true, true, true}, 2.85f, false},
    }};
    for (std::size_t k = 0; k < presses.size(); ++k) {
        SCOPED_TRACE("press " + std::to_string(k + 1));
        t.SpawnBails();
        for (std::size_t b = 0; b < 3; ++b)
            EXPECT_EQ(t.Strawbale[b].active_self(), presses[k].bales[b]);
        EXPECT_NEAR(top - t.WHeat1.position().y, presses[k].lowered, 1e-5);
        EXPECT_EQ(t.WHeat1.position().x, 3);
        EXPECT_EQ(t.WHeat1.position().z, 5);
        EXPECT_EQ(t.ButtonSpawnBails.active_self(), presses[k].button_kept);
        // The completion is recorded on the third press itself, before the camera changes or the
        // panel shows.
        EXPECT_EQ(completions(10), k == 2 ? 1 : 0);
    }
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_TRUE(s.tractor.rigid_body().kinematic());

    // Two delays are bracketed here: the camera goes off at frame 60 (1 s) and the panel comes up
    // six frames later, at frame 66.
    frames(59);
    EXPECT_TRUE(t.Camera2.active_self());
    frame();
    EXPECT_FALSE(t.Camera2.active_self());
    EXPECT_TRUE(t.Farmers.active_self());
    EXPECT_FALSE(t.LevelComplete.active_self());
    frames(5);
    EXPECT_FALSE(t.LevelComplete.active_self());
    EXPECT_EQ(unlocked(), 10);
    frame(); // 1.1 s after the third bale
    EXPECT_TRUE(t.LevelComplete.active_self());
    // Level 10 was already unlocked before the test began, so completing it again must leave the
    // stored level at 10.
    EXPECT_EQ(seen->seen, 10);
    EXPECT_EQ(unlocked(), 10);
    EXPECT_EQ(interstitial_requests(), 1);
    EXPECT_TRUE(s.tractor.rigid_body().kinematic());
}

} // namespace
} // namespace hb::test
