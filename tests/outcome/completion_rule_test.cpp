// Every way of completing a level, held against the completion rule: when each step happens
// (in frames after the task is detected as done, at 60 frames a second), how the vehicle is
// stopped, and the unlock.
#include <array>
#include <functional>
#include <string>

#include "fieldwork/particle_system_cutter.hpp"
#include "fieldwork/thresher_control.hpp"
#include "fieldwork/tractor_cutter_anim.hpp"
#include "fieldwork/wheat_color_change.hpp"
#include "outcome/level_complete_triggers.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

// Runs six endings through the same checks. Each builder wires one completing behaviour into a
// small scene and returns an `Ending`, which gives the tests common handles to its vehicle,
// camera, farmers and panel and a function that finishes the task. `kVariants` pairs each builder
// with the frames at which its steps are due. The tests follow one order: new process, stored
// levels, build, start, one frame, then detect. The value -1 marks a step that doesn't happen.
constexpr int kNever = -1;
// How the vehicle is held: `Frozen` must satisfy `frozen()`, `ControllerOnly` has its controller
// off but its body still moved by physics, and `KinematicSinceArrival` has a kinematic body while
// its controller stays on.
enum class Stop { Frozen, ControllerOnly, KinematicSinceArrival };

class CompletionRule : public LevelScene {
public:
    // The behaviours name their fields differently, such as `Farmers` and `Farmer`, so the
    // builders copy the objects here and the tests need not know which behaviour they drive.
    struct Ending {
        Hud hud;
        SceneObject vehicle; // the vehicle this ending stops
        SceneObject camera;  // the camera rig it hides
        SceneObject farmers;
        SceneObject panel;
        // Call it only after `start()` and a frame. Some of these functions run a frame themselves
        // and some don't, which shifts the frame numbers in the table.
        std::function<void()> detect; // brings the task to its end
    };

    // Takes the farmers and panel that come with the HUD, where the other builders make their own.
    // Both vehicles are wired, but the one watched is the tractor.
    Ending manager() {
        Ending e;
        e.hud = hud();
        LevelCompleteManager& m = *e.hud.manager;
        e.vehicle = vehicle_object("Tractor");
        m.Tractor = e.vehicle;
        m.Harvester = vehicle_object("Harvester");
        e.camera = object("TractorCam");
        m.TractorCam = e.camera;
        m.HarvesterCam = object("HarvesterCam");
        e.farmers = e.hud.farmers;
        e.panel = e.hud.panel;
        // The counter is static, so it is set on the class. The frame that follows notices it,
        // which is why this ending's steps begin at frame 0.
        e.detect = [this] {
            LevelCompleteManager::i = 44;
            frame();
        };
        return e;
    }

    Ending zone() {
        Ending e;
        e.hud = hud();
        SceneObject self = object("CompletionZone");
        collider(self);
        renderer(self);
        auto* z = add<LevelCompleteTriggers>(self);
        e.vehicle = vehicle_object("Tractor");
        z->Tractor = e.vehicle;
        e.camera = object("WrenCam");
        z->WrenCam = e.camera;
        // Created inactive, so that a later active state can only come from the ending.
        e.farmers = object("Farmers", {}, false);
        z->Farmers = e.farmers;
        e.panel = object("Panel", {}, false);
        z->LevelComp = e.panel;
        SceneObject load = probe("FillTrigger");
        // Only enters the zone and runs no frame, so the first steps are due at frame 1 and the
        // panel at 7, where the manager has 0 and 6.
        e.detect = [this, self, load] { enter(self, load); };
        return e;
    }

    Ending sprayer() {
        Ending e;
        e.hud = hud();
        SceneObject self = object("Sprayer");
        collider(self);
        auto* w = add<WheatColorChange>(self);
        e.vehicle = vehicle_object("Tractor");
        w->Tractor = e.vehicle;
        e.camera = object("TractorCam");
        w->TractorCam = e.camera;
        e.farmers = object("Farmers", {}, false);
        w->Farmers = e.farmers;
        e.panel = object("Panel", {}, false);
        w->LevelComplete = e.panel;
        w->Slider = slider(object("Progress"), 0, 14);
        std::vector<SceneObject> crop;
        // The task is finished by entering stalk after stalk, so the crop has to be large enough
        // to complete it; with fewer stalks the ending might not be reached.
        for (int k = 0; k < 692; ++k) {
            crop.push_back(object("stalk", {}, true, "Wheat"));
            collider(crop.back());
        }
        e.detect = [this, w, self, crop] {
            // Spraying is switched on before the first stalk is entered, and the closing frame
            // lets the behaviour notice the result.
            w->StartSpray();
            for (SceneObject s : crop)
                enter(self, s);
            frame();
        };
        return e;
    }

    Ending harvester() {
        Ending e;
        e.hud = hud();
        SceneObject self = object("HarvesterCutter");
        collider(self);
        auto* c = add<ParticleSystemCutter>(self);
        e.vehicle = vehicle_object("Harvester");
        c->Harvester = e.vehicle;
        e.camera = object("HarvesterCam");
        c->HarvesterCam = e.camera;
        e.farmers = object("Farmers", {}, false);
        c->Farmers = e.farmers;
        e.panel = object("Panel", {}, false);
        c->LevelCompletePanel = e.panel;
        c->Slider = slider(object("HarvestSlider"), 0, 14);
        e.detect = [this, c] {
            // The slider runs from 0 to 14, and this value must already count as done, so
            // completion doesn't wait for a full slider.
            c->Slider.set_value(13.823999f);
            frame();
        };
        return e;
    }

    // Finishes at the same slider value as the harvester, but stores the unlock at frame 0 and
    // shows the panel at 240, where the harvester does both at 240.
    Ending tractor_cutter() {
        Ending e;
        e.hud = hud();
        SceneObject self = object("TractorCutter");
        collider(self);
        auto* c = add<TractorCutterAnim>(self);
        e.vehicle = vehicle_object("Tractor");
        c->Tractor = e.vehicle;
        e.camera = object("TractorCam");
        c->TractorCam = e.camera;
        e.farmers = object("Farmer", {}, false);
        c->Farmer = e.farmers;
        e.panel = object("Panel", {}, false);
        c->LevelComplete = e.panel;
        c->WheatSlider = slider(object("WheatSlider"), 0, 14);
        e.detect = [this, c] {
            c->WheatSlider.set_value(13.823999f);
            frame();
        };
        return e;
    }

    Ending thresher() {
        Ending e;
        e.hud = hud();
        SceneObject self = object("ThresherZone");
        collider(self);
        auto* t = add<ThresherControl>(self);
        e.vehicle = vehicle_object("Tractor");
        t->Tractor = e.vehicle;
        t->CameraMain = object("CameraMain");
        // Starts inactive, unlike the other cameras, yet the test expects it active from frame 0
        // until the staging at 60. The detection therefore has to switch it on first.
        e.camera = object("Camera2", {}, false);
        t->Camera2 = e.camera;
        e.farmers = object("Farmers", {}, false);
        t->Farmers = e.farmers;
        e.panel = object("Panel", {}, false);
        t->LevelComplete = e.panel;
        SceneObject hitch = probe("Attach");
        e.detect = [this, t, self, hitch] {
            enter(self, hitch);
            // The hitch has to arrive before the three calls, and no frame is run, so whatever is
            // due at frame 0 happens inside the calls themselves.
            for (int k = 0; k < 3; ++k)
                t->SpawnBails();
        };
        return e;
    }
};

// The frame, counted from the detection, from which each step has happened.
struct Variant {
    const char* name;
    // A pointer to a member function, so a row can name its builder; it is called as
    // `(this->*v.build)()`.
    CompletionRule::Ending (CompletionRule::*build)();
    int only_level; // 0: completes in any level
    // In order: the completion event, the timer stopping, the HUD going off, farmers shown and
    // camera hidden, the panel, the stored unlock and the ad request.
    int event, stop, hud_off, staged, panel, unlock, ad;
    Stop vehicle;
    bool panel_sees_unlock; // "LevelUnlocked" is already stored when the panel comes up
};
// clang-format off
const std::array<Variant, 6> kVariants{{
    // name                    build                              level event   stop hud staged panel unlock ad      vehicle                      sees
    {"LevelCompleteManager",  &CompletionRule::manager,        0,  kNever, 0,   0,  0,     6,    6,     6,      Stop::Frozen,                false},
    {"LevelCompleteTriggers", &CompletionRule::zone,           0,  1,      1,   1,  1,     7,    7,     7,      Stop::Frozen,                false},
    {"WheatColorChange",      &CompletionRule::sprayer,        0,  0,      0,   0,  0,     6,    6,     6,      Stop::Frozen,                false},
    {"ParticleSystemCutter",  &CompletionRule::harvester,      13, 0,      0,   0,  0,     240,  240,   kNever, Stop::Frozen,                true},
    {"TractorCutterAnim",     &CompletionRule::tractor_cutter, 0,  0,      0,   0,  0,     240,  0,     240,    Stop::ControllerOnly,        true},
    {"ThresherControl",       &CompletionRule::thresher,       0,  0,      0,   0,  60,    66,   66,    66,     Stop::KinematicSinceArrival, false},
}};
// clang-format on

bool done_by(int at, int frame) {
    // `kNever` has to be ruled out first: it is -1, so `frame >= at` alone would hold for every
    // frame.
    return at != kNever && frame >= at;
}

TEST_F(CompletionRule, EachEndingTakesItsStepsInItsOwnOrder) {
    // Picks the frames on both sides of each change in the table, such as 5, 6 and 7, 59 and 60,
    // or 239 and 240, so a step that is one frame early or late fails. Frame 300 shows that
    // nothing repeats or reverts later.
    const std::array<int, 12> checkpoints{0, 1, 5, 6, 7, 59, 60, 65, 66, 239, 240, 300};
    for (const Variant& v : kVariants) {
        new_process();
        int level = v.only_level ? v.only_level : 5;
        // The stored unlock starts one below the level played, so the change from 4 to 5, or from
        // 12 to 13, can be seen.
        play_level(level, level - 1);
        ad_manager();
        Ending e = (this->*v.build)();
        // Attached before `start()`, so it is in place when the panel comes up and can note the
        // unlock stored at that moment.
        UnlockWitness* seen = witness(e.panel);
        // Set to true first, or the check that the ending stops the timer would prove nothing.
        Cutter::runTimer = true;
        start();
        frame();
        e.detect();
        int done = 0;
        for (int f : checkpoints) {
            SCOPED_TRACE(std::string(v.name) + ", frame " + std::to_string(f));
            // Checkpoints count from the detection, so only the difference is run: going from 7 to
            // 59 takes 52 frames, and the first checkpoint takes none.
            frames(f - done);
            done = f;
            EXPECT_EQ(completions(level), done_by(v.event, f) ? 1 : 0);
            EXPECT_EQ(Cutter::runTimer, !done_by(v.stop, f));
            EXPECT_EQ(e.hud.ui.active_self(), !done_by(v.hud_off, f));
            EXPECT_EQ(e.farmers.active_self(), done_by(v.staged, f));
            EXPECT_EQ(e.camera.active_self(), !done_by(v.staged, f));
            EXPECT_EQ(e.panel.active_self(), done_by(v.panel, f));
            EXPECT_EQ(unlocked(), done_by(v.unlock, f) ? level : level - 1);
            EXPECT_EQ(interstitial_requests(), done_by(v.ad, f) ? 1 : 0);
            // No frame number is involved here: the vehicle must be held from checkpoint 0 on,
            // even for the zone ending, whose timer stops only at frame 1.
            switch (v.vehicle) {
            case Stop::Frozen:
                EXPECT_TRUE(frozen(e.vehicle));
                break;
            case Stop::ControllerOnly:
                EXPECT_FALSE(e.vehicle.vehicle().enabled());
                EXPECT_FALSE(e.vehicle.rigid_body().kinematic());
                break;
            case Stop::KinematicSinceArrival:
                EXPECT_TRUE(e.vehicle.vehicle().enabled());
                EXPECT_TRUE(e.vehicle.rigid_body().kinematic());
                break;
            }
        }
        // Tells apart two steps that fall in the same frame. The harvester stores the unlock and
        // shows the panel both at 240, with the unlock first; the manager does both at 6, but its
        // panel still sees the old level.
        EXPECT_EQ(seen->seen, v.panel_sees_unlock ? level : level - 1) << v.name;
    }
}

// Only the final stored value and the panel matter here, so the wait is a single long one with no
// checkpoints.
TEST_F(CompletionRule, TheUnlockNeverLowersTheStoredLevel) {
    struct Case {
        int played, unlocked_before, expected;
        // The stored value cleared after the first frame: the behaviour compares with what it
        // read then, and writes when the played level is at least that.
        bool cleared_meanwhile;
    };
    // Playing level 3 with 5 unlocked must leave 5. The last case starts like the third, but the
    // stored value is set to 0 in between: 5 is at least the 5 read earlier, so 5 is written
    // again. A strict comparison would leave 0, which the third case can't reveal.
    const std::array<Case, 4> cases{{{5, 4, 5, false}, {3, 5, 5, false}, {5, 5, 5, false}, {5, 5, 5, true}}};
    // The same four relations moved to level 13, for the ending that completes in no other level.
    const std::array<Case, 4> level13{
        {{13, 12, 13, false}, {13, 15, 15, false}, {13, 13, 13, false}, {13, 13, 13, true}}};
    for (const Variant& v : kVariants) {
        for (const Case& c : v.only_level ? level13 : cases) {
            SCOPED_TRACE(std::string(v.name) + ": " + std::to_string(c.played) + " over " +
                         std::to_string(c.unlocked_before) + (c.cleared_meanwhile ? ", cleared meanwhile" : ""));
            new_process();
            play_level(c.played, c.unlocked_before);
            Ending e = (this->*v.build)();
            start();
            frame();
            // Has to come after the first frame, when the old value has been read, and before the
            // detection that leads to the write.
            if (c.cleared_meanwhile) prefs.set_int(key::LevelUnlocked, 0);
            e.detect();
            // The wait has to outlast the slowest panel, due 240 frames after the detection, which
            // is 4 seconds at 60 frames a second.
            after(5);
            // The panel must come up even when there is nothing new to unlock.
            EXPECT_TRUE(e.panel.active_self());
            EXPECT_EQ(unlocked(), c.expected);
        }
    }
}

// Uses the same steps as the first test but leaves out `ad_manager()`, so the ad request has
// nothing to go to.
TEST_F(CompletionRule, WithoutAnAdManagerEveryEndingStillUnlocksAndShowsItsPanel) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        new_process();
        int level = v.only_level ? v.only_level : 5;
        play_level(level, level - 1);
        Ending e = (this->*v.build)();
        start();
        frame();
        e.detect();
        after(5);
        EXPECT_TRUE(e.panel.active_self());
        EXPECT_EQ(unlocked(), level);
        // An error is expected exactly from the endings that request an ad. The harvester ending
        // requests none and must log none. Where one is logged, it must not stop the unlock or the
        // panel.
        EXPECT_EQ(logged("Error"), v.ad != kNever);
        EXPECT_TRUE(ads.calls.empty());
    }
}

} // namespace
} // namespace hb::test
