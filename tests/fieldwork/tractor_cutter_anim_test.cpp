/*
 * Checks TractorCutterAnim in a scene with a trigger volume, a progress slider and three hidden
 * straw drops. After TractorCutterDown(), stalks entering the volume raise the slider, and the
 * component compares the total once a frame to reveal the drops and to finish the level. How many
 * stalks enter between two frames therefore changes the result, so the tests control this with
 * care.
 */
#include <array>
#include <string>

#include "fieldwork/tractor_cutter_anim.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

class TractorCutter : public LevelScene {
protected:
    struct Scene {
        TractorCutterAnim* cutter;
        SceneObject volume, tractor;
        Animator rig;
        std::array<SceneObject, 3> drops;
        Hud hud;
    };
    // The panel, the farmer and the straw drops start inactive, so seeing them active later proves
    // that the component revealed them. The button and its zone start active because pressing must
    // hide them.
    Scene mounted_cutter() {
        Scene s{};
        s.hud = hud();
        s.volume = object("TractorCutter");
        collider(s.volume);
        s.cutter = add<TractorCutterAnim>(s.volume);
        TractorCutterAnim& c = *s.cutter;
        s.rig = animator(object("CutterRig"));
        c.anim = s.rig;
        c.cutter_Button = object("CutterButton");
        c.WheatSlider = slider(object("WheatSlider"), 0, 14);
        // Index k is the order of appearance: element 0 comes at stalk 273, element 1 at stalk 522
        // and element 2 with completion.
        for (std::size_t k = 0; k < s.drops.size(); ++k) {
            s.drops[k] = object("StrawDrop" + std::to_string(k), {}, false);
            c.StrawDrops.push_back(s.drops[k]);
        }
        c.LevelComplete = object("Panel", {}, false);
        c.ButtonActivator = object("CutterZone");
        s.tractor = vehicle_object("Tractor");
        c.Tractor = s.tractor;
        c.TractorCam = object("TractorCam");
        c.Farmer = object("Farmer", {}, false);
        return s;
    }
    // Makes n separate stalks, because a stalk counts once and cannot be used again to raise the
    // total.
    std::vector<SceneObject> crop(int n) {
        std::vector<SceneObject> out;
        for (int k = 0; k < n; ++k) {
            SceneObject s = object("stalk", {}, true, "Wheat");
            collider(s);
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(TractorCutter, TheButtonLowersTheCutterForGood) {
    Scene s = mounted_cutter();
    start();
    frame();
    EXPECT_FALSE(s.cutter->lowered);
    s.cutter->TractorCutterDown();
    EXPECT_EQ(s.rig.triggers(), std::vector<std::string>{"TractorCutterDown"});
    // Both the button and the zone that offers it are hidden, which leaves the player no way to
    // press again.
    EXPECT_FALSE(s.cutter->cutter_Button.active_self());
    EXPECT_FALSE(s.cutter->ButtonActivator.active_self());
    EXPECT_TRUE(s.cutter->lowered);
}

TEST_F(TractorCutter, StrawDropsComeAtThe273rdThe522ndAndTheLastStalk) {
    Scene s = mounted_cutter();
    std::vector<SceneObject> wheat = crop(692);
    start();
    frame();
    s.cutter->TractorCutterDown();

    // Rows sit on both sides of each step: 272 and 273, 521 and 522, 691 and 692. The row for 274
    // checks that the first drop stays visible once its total has passed.
    struct Moment {
        int stalks;
        std::array<bool, 3> shown;
    };
    // clang-format off
    const std::array<Moment, 7> moments{{
        {272, {false, false, false}},
        {273, {true,  false, false}},
        {274, {true,  false, false}},
        {521, {true,  false, false}},
        {522, {true,  true,  false}},
        {691, {true,  true,  false}},
        {692, {true,  true,  true}},
    }};
    // clang-format on
    int cut = 0;
    // cut carries on from row to row, so going from 521 to 522 adds a single stalk to the same
    // run.
    for (const Moment& m : moments) {
        SCOPED_TRACE(std::to_string(m.stalks) + " stalks");
        // One stalk a frame, so every total passes a per-frame test.
        for (; cut < m.stalks; ++cut) {
            enter(s.volume, wheat[static_cast<std::size_t>(cut)]);
            frame();
        }
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(s.drops[k].active_self(), m.shown[k]) << "element " << k;
    }
}

TEST_F(TractorCutter, TwoStalksInOneFrameJumpAStrawDropWindow) {
    // From 272, two stalks in one frame take the count to 274, so no frame sees 273 and element 0
    // stays hidden. From 521 the count goes to 523 and element 1 is missed in the same way.
    struct Case {
        int before; // stalks cut one a frame
        std::size_t missed;
    };
    for (Case c : {Case{272, 0}, Case{521, 1}}) {
        SCOPED_TRACE("from " + std::to_string(c.before));
        new_process();
        Scene s = mounted_cutter();
        // Ten extra stalks: two for the shared frame and eight more, one a frame, to show that
        // later cutting does not bring the missed drop.
        std::vector<SceneObject> wheat = crop(c.before + 10);
        start();
        frame();
        s.cutter->TractorCutterDown();
        std::size_t k = 0;
        for (; k < static_cast<std::size_t>(c.before); ++k) {
            enter(s.volume, wheat[k]);
            frame();
        }
        // No frame() between these two calls, so both stalks are added before the next per-frame
        // check.
        enter(s.volume, wheat[k++]);
        enter(s.volume, wheat[k++]);
        for (; k < wheat.size(); ++k) {
            enter(s.volume, wheat[k]);
            frame();
        }
        EXPECT_FALSE(s.drops[c.missed].active_self());
    }
}

TEST_F(TractorCutter, CompletionUnlocksAtOnceAndOnlyStopsTheController) {
    play_level(6, 5);
    ad_manager();
    Scene s = mounted_cutter();
    UnlockWitness* seen = witness(s.cutter->LevelComplete);
    Cutter::runTimer = true;
    start();
    frame();
    // Sets the total directly to a value between 691 and 692 stalks. No stalk is cut, so the third
    // drop below depends on the slider alone.
    s.cutter->WheatSlider.set_value(13.823999f);
    frame();
    EXPECT_FALSE(s.cutter->enabled());
    // The unlock from 5 to 6 is stored in the completing frame, four seconds before the panel
    // appears.
    EXPECT_EQ(unlocked(), 6);
    EXPECT_TRUE(s.drops[2].active_self());
    EXPECT_TRUE(s.cutter->Farmer.active_self());
    EXPECT_FALSE(s.tractor.vehicle().enabled());
    // Only the vehicle controller is stopped; the body is not made kinematic, so physics can still
    // move the tractor.
    EXPECT_FALSE(s.tractor.rigid_body().kinematic());
    EXPECT_FALSE(s.cutter->TractorCam.active_self());
    EXPECT_FALSE(s.hud.ui.active_self());
    EXPECT_EQ(completions(6), 1);
    EXPECT_FALSE(Cutter::runTimer);

    // The panel and the ad request arrive together on frame 240 (4 s), not on frame 239.
    frames(239);
    EXPECT_FALSE(s.cutter->LevelComplete.active_self());
    EXPECT_EQ(interstitial_requests(), 0);
    frame();
    EXPECT_TRUE(s.cutter->LevelComplete.active_self());
    EXPECT_EQ(seen->seen, 6);
    EXPECT_EQ(interstitial_requests(), 1);
    // The slider is still past the limit, so this wait checks that neither the completion nor the
    // ad request is repeated.
    after(5);
    EXPECT_EQ(completions(6), 1);
    EXPECT_EQ(interstitial_requests(), 1);
}

} // namespace
} // namespace hb::test
