#include "desktop/player/sdl_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class AudioTest : public RuntimeFixture {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RuntimeFixture::SetUp();
        device = std::make_unique<desktop::SdlAudioDevice>(*rt, HB_ASSETS);
        std::string why;
        opened = device->open(why);
        reason = why;
    }
    void TearDown() override {
        device.reset();
        RuntimeFixture::TearDown();
    }
    AudioClip clip_with_file(const std::string& name, const std::string& file) {
        AudioClip c = clip(name);
        rt->assets().clip_files[c.id] = file;
        return c;
    }
    std::unique_ptr<desktop::SdlAudioDevice> device;
    bool opened = false;
    std::string reason;
};

TEST_F(AudioTest, ClipFilesAreFoundInTheAssetsAndTheirAudioDirectory) {
    struct Case {
        const char* clip;
        std::string file;
        const char* found; // ends with this; empty: not found
    };
    const Case cases[] = {
        {"click", "audio/click.wav", "assets/audio/click.wav"},
        {"moo", "moo.wav", "assets/audio/moo.wav"},
        {"hitch", "", "assets/audio/hitch.wav"},
        {"ghost", "audio/ghost.wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        std::string error;
        std::string path = device->resolve(clip_with_file(c.clip, c.file), error);
        if (*c.found) {
            ASSERT_GE(path.size(), std::strlen(c.found));
            EXPECT_EQ(path.substr(path.size() - std::strlen(c.found)), c.found);
        } else {
            EXPECT_EQ(path, "");
            EXPECT_NE(error.find("no file"), std::string::npos) << error;
        }
    }
}

TEST_F(AudioTest, ClipFilesCannotReachOutsideTheAssets) {
    for (std::string file : {std::string(HB_ASSETS) + "/audio/cut.wav", std::string("../assets/audio/cut.wav"),
                             std::string("audio/../../assets/audio/cut.wav")}) {
        std::string error;
        EXPECT_EQ(device->resolve(clip_with_file("cut", file), error), "") << file;
        EXPECT_NE(error.find("is not a path inside the assets"), std::string::npos) << error;
    }
}

TEST_F(AudioTest, PlaysFollowTheListenersVolumeAndPause) {
    if (!opened) GTEST_SKIP() << "no sound device, not even SDL's dummy one: " << reason;
    SceneObject src = object("Speaker");
    audio_source(src);
    AudioClip click = clip_with_file("click", "audio/click.wav");
    rt->listener.volume = 0.5f;
    device->play(click, src);
    EXPECT_EQ(device->played(), 1);
    EXPECT_EQ(Mix_MasterVolume(-1), 64);
    EXPECT_EQ(Mix_Paused(-1), 0);

    // SDL_mixer marks a pause with SDL's clock in milliseconds, and a pause marked at 0 reads
    // as none: let the clock start before pausing.
    SDL_Delay(5);
    rt->listener.paused = true;
    device->follow(rt->listener);
    device->play(click, src);
    EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "a clip played while paused waits too";
    EXPECT_GE(Mix_Paused(-1), 1);
    rt->listener.paused = false;
    rt->listener.volume = 0;
    device->follow(rt->listener);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_MasterVolume(-1), 0) << "silence is a volume, not a pause";
}

TEST_F(AudioTest, AMissingClipIsReportedOnceAndStaysSilent) {
    if (!opened) GTEST_SKIP() << "no sound device, not even SDL's dummy one: " << reason;
    SceneObject src = object("Speaker");
    audio_source(src);
    AudioClip ghost = clip_with_file("ghost", "audio/ghost.wav");
    device->play(ghost, src);
    device->play(ghost, src);
    EXPECT_EQ(device->played(), 0);
    EXPECT_EQ(count(rt->log_lines, "Sound 'ghost' couldn't be played: no file audio/ghost.wav"), 1);
}

} // namespace
} // namespace hb::test
