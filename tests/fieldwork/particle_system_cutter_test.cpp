/*
 * Exercises ParticleSystemCutter in a scene built from code. combine() creates the objects and
 * wires the component's references, start() and frame() bring it to life, and the tests then call
 * its button methods or push stalks into its trigger volume. They pin three things: the cutter
 * toggles and cuts while lowered, unloading runs on a fixed timetable, and a full slider ends
 * level 13. Timed checks count frames at 60 a second.
 */
#include <array>
#include <string>

#include "fieldwork/particle_system_cutter.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class CombineHarvester : public LevelScene {
protected:
    struct Scene {
        ParticleSystemCutter* cutter;
        SceneObject volume, harvester, tractor, marker;
        Animator blade0, blade1, dropper, trailer_grain;
        Hud hud;
    };

    // Objects the component is expected to reveal are created inactive (the false argument), so
    // finding one active later shows that the component did it. The ones it should hide start
    // active for the same reason.
    Scene combine() {
        Scene s{};
        s.hud = hud();
        s.volume = object("HarvesterCutter");
        collider(s.volume);
        s.cutter = add<ParticleSystemCutter>(s.volume);
        ParticleSystemCutter& c = *s.cutter;
        s.blade0 = animator(object("Blade0"));
        s.blade1 = animator(object("Blade1"));
        s.dropper = animator(object("GrainDropper"));
        // Order matters: the cutter button must trigger elements 0 and 1, the blades, while
        // unloading triggers element 2, the dropper.
        c.anim = {s.blade0, s.blade1, s.dropper};
        s.trailer_grain = animator(object("TrailerGrain"));
        c.WheatStart = s.trailer_grain;
        c.GrainDrop = particles(object("GrainDrop"));
        SceneObject progress = object("HarvestSlider");
        c.Slider = slider(progress, 0, 14);
        c.LevelCompletePanel = object("Panel", {}, false);
        c.TractorWheat = object("TractorWheat", {}, false);
        c.HarvesterCam = object("HarvesterCam");
        c.TractorCam = object("TractorCam", {}, false);
        s.tractor = object("Tractor");
        vehicle(s.tractor, false, true); // waiting, frozen, for the grain
        c.Tractor = s.tractor;
        s.harvester = vehicle_object("Harvester");
        c.Harvester = s.harvester;
        c.LevelCompleteTrigger = object("CompletionZone", {}, false);
        c.GrainBtn = object("GrainBtn");
        c.ArrowTrigger = object("ArrowTrigger", {}, false);
        c.ThresherBtn = object("ThresherBtn");
        s.marker = object("HarvesterTransform");
        // A distinct position and a 90 degree turn give the unloading test something to recognise
        // when the harvester is moved onto the marker.
        s.marker.set_position({40, 0, -12});
        s.marker.set_rotation(from_euler_degrees({0, 90, 0}));
        c.HarvesterTransform = s.marker;
        c.Farmers = object("Farmers", {}, false);
        return s;
    }
    // The "Wheat" tag is what makes the cutter treat an object as a stalk, and the collider lets
    // it enter the trigger volume.
    SceneObject stalk() {
        SceneObject s = object("stalk", {}, true, "Wheat");
        collider(s);
        return s;
    }
};

TEST_F(CombineHarvester, TheCutterButtonLowersAndRaisesTheCutter) {
    // Odd press counts leave the cutter lowered and even ones raised. Three presses, for example,
    // give Activate, Stop, Activate and end lowered.
    struct Case {
        int presses;
        bool lowered;
        std::vector<std::string> triggers;
    };
    for (const Case& c : {Case{0, false, {}}, Case{1, true, {"Activate"}}, Case{2, false, {"Activate", "Stop"}},
                          Case{3, true, {"Activate", "Stop", "Activate"}}}) {
        SCOPED_TRACE(std::to_string(c.presses) + " presses");
        // Trigger histories are compared whole, so each case needs a fresh process and a fresh
        // scene.
        new_process();
        Scene s = combine();
        start();
        frame();
        for (int k = 0; k < c.presses; ++k)
            s.cutter->CutterAnim();
        EXPECT_EQ(s.cutter->Lowered, c.lowered);
        // entering and leaving are opposites tied to Lowered: a raised cutter has entering set, a
        // lowered one has leaving set, and this holds before the first press too.
        EXPECT_EQ(s.cutter->entering, !c.lowered);
        EXPECT_EQ(s.cutter->leaving, c.lowered);
        EXPECT_EQ(s.blade0.triggers(), c.triggers);
        EXPECT_EQ(s.blade1.triggers(), c.triggers);
        // The first press hides this button for good; it stays hidden after the second press
        // raises the cutter again.
        EXPECT_EQ(s.cutter->ThresherBtn.active_self(), c.presses == 0);
        EXPECT_TRUE(s.dropper.triggers().empty());
    }
}

TEST_F(CombineHarvester, OnlyTheLoweredCutterCuts) {
    Scene s = combine();
    SceneObject first = stalk(), second = stalk(), third = stalk();
    start();
    frame();
    // One stalk enters before lowering, one while lowered and one after raising. Just the middle
    // one may disappear, which puts a single 0.02 step on the slider.
    enter(s.volume, first);
    s.cutter->CutterAnim();
    enter(s.volume, second);
    s.cutter->CutterAnim();
    enter(s.volume, third);
    frame();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(third);
    EXPECT_FLOAT_EQ(s.cutter->Slider.value(), 0.02f);
}

TEST_F(CombineHarvester, UnloadingPoursAfterSixSecondsAndReleasesTheTractorAfterSixteen) {
    Scene s = combine();
    ParticleSystemCutter& c = *s.cutter;
    start();
    frame();
    c.RotateGrainDropper();
    // These checks run before another frame passes, so they cover what the press does at once:
    // camera swap, harvester parked and frozen, button hidden. The pouring and the tractor's
    // release come later.
    EXPECT_EQ(s.dropper.triggers(), std::vector<std::string>{"Activate"});
    EXPECT_TRUE(c.LevelCompleteTrigger.active_self());
    EXPECT_FALSE(c.HarvesterCam.active_self());
    EXPECT_TRUE(c.TractorCam.active_self());
    EXPECT_EQ(s.harvester.position(), s.marker.position());
    // The rotation is compared as an angle with a small tolerance, so rounding in the conversion
    // from Euler degrees cannot fail the test.
    EXPECT_LT(angle_between(s.harvester.rotation(), s.marker.rotation()), 0.01f);
    EXPECT_TRUE(frozen(s.harvester));
    EXPECT_FALSE(c.GrainBtn.active_self());

    // Rows come in pairs around each event: pouring starts between frames 359 and 360 (6 s) and
    // stops between 959 and 960 (16 s), when the tractor is freed.
    struct Moment {
        int frame; // after the press, at 60 frames a second
        bool pouring, load_shown, truck, tractor_free;
    };
    // clang-format off
    const std::array<Moment, 4> timeline{{
        {359,  false, false, false, false},
        {360,  true,  true,  false, false},
        {959,  true,  true,  false, false},
        {960,  false, true,  true,  true},
    }};
    // clang-format on
    int done = 0;
    for (const Moment& m : timeline) {
        SCOPED_TRACE("frame " + std::to_string(m.frame));
        // Advances by the difference from the previous row, here 359, 1, 599 and 1 frames, so the
        // frame numbers stay counted from the press.
        frames(m.frame - done);
        done = m.frame;
        EXPECT_EQ(c.GrainDrop.playing(), m.pouring);
        EXPECT_EQ(c.TractorWheat.active_self(), m.load_shown);
        // A count of one, still one at frame 960, shows that the trailer animation is triggered
        // once and not on each pouring frame.
        EXPECT_EQ(s.trailer_grain.triggers().size(), m.load_shown ? 1u : 0u);
        EXPECT_EQ(prefs.get_int(key::Truck), m.truck ? 2 : 0);
        EXPECT_EQ(released(s.tractor), m.tractor_free);
        EXPECT_EQ(c.ArrowTrigger.active_self(), m.tractor_free);
    }
    // Unloading frees the tractor but leaves the harvester frozen, and records no completion.
    EXPECT_TRUE(frozen(s.harvester));
    EXPECT_EQ(completions(0), 0);
    EXPECT_FALSE(c.LevelCompletePanel.active_self());
}

TEST_F(CombineHarvester, AFullSliderCompletesOnlyLevel13) {
    // Levels 12 and 14 test the neighbours of 13, and 0 is the value with no level chosen.
    for (int level : {0, 1, 11, 12, 14, 15, 13}) {
        SCOPED_TRACE("level " + std::to_string(level));
        new_process();
        play_level(level);
        Scene s = combine();
        start();
        frame();
        s.cutter->Slider.set_value(14);
        // Five seconds outlast the four-second panel delay, so a hidden panel on the other levels
        // is not merely a late one.
        after(5);
        bool completes = level == 13;
        EXPECT_EQ(s.cutter->enabled(), !completes);
        EXPECT_EQ(s.cutter->Farmers.active_self(), completes);
        EXPECT_EQ(frozen(s.harvester), completes);
        EXPECT_EQ(s.cutter->LevelCompletePanel.active_self(), completes);
        EXPECT_EQ(completions(level), int(completes));
        EXPECT_EQ(s.hud.ui.active_self(), !completes);
    }
}

TEST_F(CombineHarvester, Level13IsUnlockedWhenItsPanelShowsFourSecondsLater) {
    play_level(13, 12);
    ad_manager();
    Scene s = combine();
    UnlockWitness* seen = witness(s.cutter->LevelCompletePanel);
    Cutter::runTimer = true;
    start();
    frame();
    // This value lies between the total after 691 stalks (13.820127) and after 692 (13.840127), so
    // completion does not wait for a full 14.
    s.cutter->Slider.set_value(13.823999f);
    frame();
    EXPECT_FALSE(s.cutter->HarvesterCam.active_self());
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_TRUE(s.cutter->once);
    // The panel is due 240 frames (4 s) after completion: 239 frames show nothing, and the next
    // one shows the panel and raises the unlocked level from 12 to 13.
    frames(239);
    EXPECT_FALSE(s.cutter->LevelCompletePanel.active_self());
    EXPECT_EQ(unlocked(), 12);
    frame();
    EXPECT_TRUE(s.cutter->LevelCompletePanel.active_self());
    EXPECT_EQ(seen->seen, 13);
    EXPECT_EQ(unlocked(), 13);
    // This ending spends its once flag without asking for an ad.
    EXPECT_FALSE(s.cutter->once);
    // Waits well past the panel so that a delayed ad request would be counted too.
    after(5);
    EXPECT_EQ(interstitial_requests(), 0);
}

} // namespace
} // namespace hb::test
