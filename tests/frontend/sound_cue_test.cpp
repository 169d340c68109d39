/*
 * Checks when a sound cue plays its clip: on objects coming into or going out of view, while
 * particles run, while a slider rises and on button clicks. A test builds its scene, fills the
 * cue's trigger lists and calls start(), which fixes the state that later changes are measured
 * against. It then changes the scene and steps frames, since most triggers are noticed when a
 * frame runs. Results are read as clip names from the fixture's record of plays.
 */
#include "frontend/sound_cue.hpp"

#include "frontend_fixture.hpp"

namespace hb::test {
namespace {

class SoundCueTest : public FrontendFixture {
protected:
    // The trigger lists are left empty; a test fills them before start().
    SoundCue* cue(const std::string& name) {
        SceneObject o = object("Sounds");
        audio_source(o);
        auto* c = add<SoundCue>(o);
        c->Clip = clip(name);
        return c;
    }
    // Counting by clip name lets two cues in one scene be told apart.
    int plays(const std::string& name) const {
        return static_cast<int>(std::count(audio.plays.begin(), audio.plays.end(), name));
    }
};

TEST_F(SoundCueTest, ShownAndHiddenSoundChangesAfterPlayStartsNotTheStartingPointOrADestruction) {
    SceneObject panel = object("Panel", {}, true); // up when play starts: not announced
    SceneObject implement = object("Implement", {}, false);
    SceneObject parent = object("Rig", {}, true);
    SceneObject mounted = object("Mounted", parent, true);
    auto* shown = cue("shown");
    shown->Shown = {panel, implement};
    auto* hidden = cue("hidden");
    // The implement is in both lists: activating it must sound "shown" alone, and its later
    // destruction must not sound "hidden".
    hidden->Hidden = {mounted, implement};
    start();
    frames(3);
    EXPECT_TRUE(audio.plays.empty());

    implement.activate();
    frame();
    EXPECT_EQ(plays("shown"), 1);
    frames(5);
    EXPECT_EQ(plays("shown"), 1) << "once per change, not every frame it stays up";

    // The mounted object's own active flag stays true here, so the cue has to judge by the whole
    // parent chain.
    parent.deactivate(); // out of view through its parent
    frame();
    EXPECT_EQ(plays("hidden"), 1);
    // Both objects must be in view, and seen so by a frame, before they are destroyed. Otherwise
    // there would be no change that could be mistaken for hiding.
    parent.activate();
    frame();
    implement.destroy();
    mounted.destroy();
    frames(2);
    EXPECT_EQ(plays("hidden"), 1) << "a destroyed object was not put away";
}

TEST_F(SoundCueTest, RunningRepeatsInGameTimeFromTheMomentItStarts) {
    SceneObject spray = object("Spray", {}, false);
    particles(spray);
    auto* c = cue("spray");
    c->Running = {spray};
    c->Every = 1.0f;
    start();
    frames(2);
    spray.activate();
    spray.particles().play();
    frame();
    EXPECT_EQ(plays("spray"), 1) << "at once when it starts";
    // One play at the start and repeats at 1 s and 2 s make three; the next would be due at 3 s.
    seconds(2.5f);
    EXPECT_EQ(plays("spray"), 3);

    set_time_scale(0); // paused: the repeats hold
    seconds(3);
    EXPECT_EQ(plays("spray"), 3);
    set_time_scale(1);

    spray.particles().stop(); // in view but no longer spraying
    seconds(3);
    EXPECT_EQ(plays("spray"), 3);

    c->Every = 0; // a scene asking for every frame gets 20 a second at most
    spray.particles().play();
    seconds(1);
    // Twenty plays in one second, with one either way for where the frames fall against the
    // spacing.
    EXPECT_LE(plays("spray"), 3 + 21);
    EXPECT_GE(plays("spray"), 3 + 19);
}

TEST_F(SoundCueTest, RisingSlidersSoundAtMostOnceEverySpacingAndOnlyWhileAllowed) {
    SceneObject bar = object("Progress");
    Slider s = slider(bar, 0, 14, 0);
    SceneObject cutter = object("Cutter", {}, false);
    auto* c = cue("cut");
    c->Rising = {s};
    c->Only = {cutter};
    c->Every = 0.5f;
    start();
    frame();
    s.set_value(1);
    frame();
    EXPECT_EQ(plays("cut"), 0) << "the cutter is not on";

    // Sixty frames make one second, so there is a play on the first rise and another half a second
    // later; a third would be due just after the loop. The value climbs from 1 to 2.2, well under
    // the slider's 14, so no step is lost to clamping.
    cutter.activate();
    for (int k = 0; k < 60; ++k) { // a stalk every frame for a second
        s.set_value(s.value() + 0.02f);
        frame();
    }
    EXPECT_EQ(plays("cut"), 2);
    s.set_value(0); // going down is no work done
    seconds(1);
    EXPECT_EQ(plays("cut"), 2);
}

TEST_F(SoundCueTest, EveryButtonUnderTheRootsClicksThoseOutsideDoNot) {
    SceneObject hud = object("HUD");
    SceneObject pause = object("Pause", hud);
    button(pause);
    SceneObject panel = object("Panel", hud, false); // hidden buttons click once shown
    SceneObject ok = object("OK", panel);
    button(ok);
    SceneObject other = object("Elsewhere");
    button(other);
    auto* c = cue("click");
    c->Buttons = {hud};
    start();
    frame();
    EXPECT_TRUE(press(pause));
    EXPECT_TRUE(press(other));
    // No frame runs between showing the panel and the press, so the cue cannot rely on one to
    // discover the button.
    panel.activate();
    EXPECT_TRUE(press(ok));
    // Three presses succeed but two clicks are heard: the button outside the HUD works and stays
    // silent.
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"click", "click"}));
}

} // namespace
} // namespace hb::test
