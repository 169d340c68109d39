/*
 * Checks the two components that share the audio listener. SFXHandler plays clips by name and sets
 * the listener's volume from the integer "sound", while soundd pauses and resumes the listener
 * from the string "audio1" and shows the matching icon. They write separate fields, volume and
 * paused, and the tests hold them to that, so neither undoes the other. Clip names are registered
 * during start(), but the stored settings are applied on the first frame, which is why most tests
 * call start() and then frame() before looking.
 */
#include "frontend/sfx_handler.hpp"
#include "frontend/soundd.hpp"
#include "frontend_fixture.hpp"

namespace hb::test {
namespace {

class SoundTest : public FrontendFixture {
protected:
    // The clip list is filled before start(), because that is when the names are registered.
    SFXHandler* handler(std::vector<std::string> names) {
        SceneObject o = object("SFX");
        audio_source(o);
        auto* h = add<SFXHandler>(o);
        for (const auto& n : names)
            h->allClips.push_back(clip(n));
        return h;
    }
    // The icons are kept in fixture members so that a test can read their state; a second call
    // points the members at the new pair.
    soundd* toggle() {
        SceneObject root = object("SoundToggle");
        sound_on = object("soundON", root);
        sound_off = object("soundOFF", root);
        auto* s = add<soundd>(root);
        s->soundON = sound_on;
        s->soundOFF = sound_off;
        return s;
    }
    // Sound needs both a volume above zero and no pause, so either component alone can silence the
    // game.
    bool audible() { return audio_listener().volume > 0 && !audio_listener().paused; }

    SceneObject sound_on, sound_off;
};

TEST_F(SoundTest, HandlerSetsTheVolumeFromTheStoredSoundOnItsFirstFrame) {
    struct Case {
        bool stored;
        int value;
        float volume;
        bool music;
    };
    // Just the value 1 mutes. An unset key, 0 and 2 all give full volume, so the test is for
    // equality with 1 and not for a non-zero value.
    const Case cases[] = {{false, 0, 1, true}, {true, 1, 0, false}, {true, 0, 1, true}, {true, 2, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? "sound=" + std::to_string(c.value) : "sound unset");
        // A process restart keeps the preferences, so the store is replaced by hand to make the
        // unset case really unset.
        prefs = engine::MemoryPreferenceStore{};
        if (c.stored) prefs.set_int("sound", c.value);
        restart_process();
        // 0.5 is neither of the possible results, so both a write that comes too early and one
        // that is missing show up.
        audio_listener().volume = 0.5f;
        auto* h = handler({});
        start();
        EXPECT_FLOAT_EQ(audio_listener().volume, 0.5f) << "the volume is set on the first frame, not on creation";
        frame();
        EXPECT_FLOAT_EQ(audio_listener().volume, c.volume);
        // The field is looked up by name in the class description; std::get<bool> throws if it is
        // described with another type.
        EXPECT_EQ(std::get<bool>(h->class_info().find_field("isMusicPlaying")->get(h)), c.music);
    }
}

TEST_F(SoundTest, PlaysTheNamedClipThroughItsAudioSourceAndOverlapsPlaysOfOneFrame) {
    auto* h = handler({"pickup", "horn"});
    start();
    frame();
    EXPECT_EQ(SFXHandler::ins.get(), h);
    h->PlayByName("pickup");
    h->PlayByName("horn");
    h->PlayByName("pickup");
    // An unknown name adds no play and does not disturb the ones already made in this frame.
    h->PlayByName("missing");
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"pickup", "horn", "pickup"}));
}

TEST_F(SoundTest, InsIsTheHandlerCreatedLast) {
    handler({"a"});
    auto* second = handler({"b"});
    start();
    EXPECT_EQ(SFXHandler::ins.get(), second);
    SFXHandler::ins->PlayByName("b");
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"b"}));
}

TEST_F(SoundTest, ASecondDelayedPlayReplacesOneStillWaiting) {
    auto* h = handler({"first", "second"});
    start();
    frame();
    h->PlayByName_Delay("first");
    seconds(1.0f);
    h->PlayByName_Delay("second");
    // The first request was due at 1.8 s and the second, made at 1.0 s, is due at 2.8 s. The clock
    // now stands at 2.75 s, so silence proves that the first was dropped and that the wait began
    // again. The next 0.1 s passes the due time.
    seconds(1.75f);
    EXPECT_TRUE(audio.plays.empty()) << "nothing before 1.8 s after the second request";
    seconds(0.1f);
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"second"}));
    // Extra time to catch the replaced clip arriving late or the second one repeating.
    seconds(3);
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"second"}));
}

TEST_F(SoundTest, DelayedPlaysFarEnoughApartBothPlayAndWaitForAPause) {
    auto* h = handler({"first", "second"});
    start();
    frame();
    h->PlayByName_Delay("first");
    // Two seconds is past the 1.8 s delay, so the first clip has been heard before the second is
    // asked for.
    seconds(2);
    // Replacing a play that already happened cancels nothing.
    h->PlayByName_Delay("second");
    // The delay runs in game time: five seconds at scale 0 use up none of it, and the full 1.8 s
    // is still to come after the resume.
    set_time_scale(0);
    seconds(5);
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"first"}));
    set_time_scale(1);
    seconds(1.9f);
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SoundTest, ASecondClipOfANameStopsTheRegistrationThere) {
    // A scene may list the same clip twice in allClips; the loader only checks the clip table.
    auto* h = handler({});
    AudioClip first = clip("whoosh");
    // The empty entry is passed over, since "whoosh" and "pickup" after it still register. The
    // repeated "whoosh" ends the loop with one log line, so "horn" is not registered and the third
    // "whoosh" is not reached.
    h->allClips = {clip("click"), {}, first, clip("pickup"), first, clip("horn"), first};
    start();
    ASSERT_EQ(rt->log_lines().size(), 1u);
    EXPECT_NE(rt->log_lines()[0].find("\"whoosh\""), std::string::npos) << rt->log_lines()[0];
    frame();
    for (const char* n : {"click", "whoosh", "pickup", "horn"})
        h->PlayByName(n);
    EXPECT_EQ(audio.plays, (std::vector<std::string>{"click", "whoosh", "pickup"}));
}

TEST_F(SoundTest, SwitchStartsFromTheStoredAudio1) {
    struct Case {
        bool stored;
        const char* value;
        bool paused;
    };
    // The match is exact and case-sensitive: "off" pauses, while "OFF" counts as on.
    const Case cases[] = {{false, "", false}, {true, "on", false}, {true, "off", true}, {true, "OFF", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::string("audio1=") + c.value : "audio1 unset");
        prefs = engine::MemoryPreferenceStore{};
        if (c.stored) prefs.set_string("audio1", c.value);
        restart_process();
        // Everything is set opposite to the expected result, so a check passes only if the first
        // frame wrote the value.
        audio_listener().paused = !c.paused;
        audio_listener().volume = 0.6f;
        soundd::checkaudio = !c.paused;
        auto* s = toggle();
        // Both icons start as the other state shows them.
        sound_on.set_active(c.paused);
        sound_off.set_active(!c.paused);
        start();
        frame();
        EXPECT_EQ(audio_listener().paused, c.paused);
        // checkaudio ends up true when the listener is paused, the reverse of what was set above.
        EXPECT_EQ(soundd::checkaudio, c.paused);
        EXPECT_EQ(sound_on.active_self(), !c.paused);
        EXPECT_EQ(sound_off.active_self(), c.paused);
        EXPECT_EQ(s->audio2, c.value);
        EXPECT_FLOAT_EQ(audio_listener().volume, 0.6f) << "the switch never changes the volume";
    }
}

TEST_F(SoundTest, SwitchButtonsPauseAndResumeAndRememberTheChoice) {
    auto* s = toggle();
    start();
    frame();
    audio_listener().volume = 0.3f;
    // The button is bound by operation name, so the string must match the declared spelling,
    // capitals included.
    press(bound_button("Mute", s, "audiolistenerMUTe"));
    EXPECT_TRUE(audio_listener().paused);
    EXPECT_FALSE(sound_on.active_self());
    EXPECT_TRUE(sound_off.active_self());
    EXPECT_EQ(prefs.get_string("audio1"), "off");
    EXPECT_FALSE(soundd::checkaudio) << "the buttons leave checkaudio as the first frame set it";

    press(bound_button("On", s, "audiolistenerON"));
    EXPECT_FALSE(audio_listener().paused);
    EXPECT_TRUE(sound_on.active_self());
    EXPECT_FALSE(sound_off.active_self());
    EXPECT_EQ(prefs.get_string("audio1"), "on");
    EXPECT_FLOAT_EQ(audio_listener().volume, 0.3f);
}

TEST_F(SoundTest, AVolumeChangeDoesNotLiftAPauseMadeByTheSwitch) {
    auto* s = toggle();
    start();
    frame();
    s->audiolistenerMUTe();
    // A later scene's effects player sets the volume to 1 on its first frame.
    handler({});
    start();
    // This frame is the new handler's first and writes the volume; the pause flag has to survive
    // it.
    frame();
    EXPECT_FLOAT_EQ(audio_listener().volume, 1);
    EXPECT_FALSE(audible());
    // The next run starts muted too.
    restart_process();
    s = toggle();
    start();
    frame();
    // The new process pauses again because the mute stored "off" under "audio1"; the listener's
    // old state is not what is relied on.
    EXPECT_FALSE(audible());
    s->audiolistenerON();
    EXPECT_TRUE(audible());
}

} // namespace
} // namespace hb::test
