#include "desktop/player/sdl_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/scene/scene_files.hpp"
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

// A link in audio/ that leads out of the assets is refused like a "..", one that stays in
// them is followed.
TEST_F(AudioTest, ClipFilesCannotReachOutsideTheAssetsThroughALink) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "audio_links";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets/audio");
    fs::copy_file(fs::path(HB_ASSETS) / "audio/click.wav", dir / "click.wav");
    fs::copy_file(fs::path(HB_ASSETS) / "audio/click.wav", dir / "assets/audio/click.wav");
    fs::create_symlink(dir / "click.wav", dir / "assets/audio/out.wav");
    fs::create_symlink("click.wav", dir / "assets/audio/in.wav");
    desktop::SdlAudioDevice linked(*rt, (dir / "assets").string());
    std::string error;
    EXPECT_EQ(linked.resolve(clip_with_file("out", "audio/out.wav"), error), "");
    EXPECT_EQ(error, "the file audio/out.wav leads outside the assets (to " +
                         fs::weakly_canonical(dir / "click.wav").string() + ")");
    error.clear();
    EXPECT_EQ(linked.resolve(clip_with_file("in", "audio/in.wav"), error),
              fs::weakly_canonical(dir / "assets/audio/click.wav").string())
        << error;
    fs::remove_all(dir);
}

// The path the scene reader keeps for a clip is one the device plays from: it used to
// keep the absolute path, which the device refuses, so no clip ever sounded in the window.
TEST_F(AudioTest, TheClipFileASceneKeepsIsTheOneThatPlays) {
    engine::SceneLoadOptions options;
    options.assets_directory = HB_ASSETS;
    std::vector<engine::Diagnostic> found;
    auto scene = engine::SceneFiles::prepare_text(
        "test.yaml", "clips: {Click: click.wav}\nobjects: [{name: Speaker, components: {audio_source: true}}]\n",
        classes, options, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    scene->build(*rt);
    AudioClip click{rt->assets().find(FieldKind::AudioClip, "Click")};
    EXPECT_EQ(rt->assets().clip_files[click.id], "audio/click.wav");
    std::string error;
    std::string path = device->resolve(click, error);
    EXPECT_EQ(path, std::filesystem::weakly_canonical(std::string(HB_ASSETS) + "/audio/click.wav").string()) << error;
    if (!opened) GTEST_SKIP() << "no sound device, not even SDL's dummy one: " << reason;
    SceneObject speaker;
    for (std::uint32_t i : world().order())
        if (world().slot(i).name == "Speaker") speaker = world().handle(i);
    device->play(click, speaker);
    EXPECT_EQ(device->played(), 1);
    EXPECT_FALSE(logged("couldn't be played"));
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

// SDL's disk driver writes what the device mixes into a file: a clip played through the
// real device must leave sound there, not silence.
class DiskAudioTest : public RuntimeFixture {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        old_driver = driver ? driver : "";
        recording = std::filesystem::path(::testing::TempDir()) / "haybrook_disk_audio.raw";
        std::filesystem::remove(recording);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        RuntimeFixture::SetUp();
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        if (old_driver.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", old_driver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(recording);
    }
    std::string old_driver;
    std::filesystem::path recording;
};

TEST_F(DiskAudioTest, AClipPlayedThroughTheDeviceIsHeard) {
    engine::SceneLoadOptions options;
    options.assets_directory = HB_ASSETS;
    std::vector<engine::Diagnostic> found;
    auto scene = engine::SceneFiles::prepare_text(
        "test.yaml", "clips: {Moo: moo.wav}\nobjects: [{name: Cow, components: {audio_source: true}}]\n", classes,
        options, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    scene->build(*rt);
    AudioClip moo{rt->assets().find(FieldKind::AudioClip, "Moo")};
    SceneObject cow;
    for (std::uint32_t i : world().order())
        if (world().slot(i).name == "Cow") cow = world().handle(i);

    auto device = std::make_unique<desktop::SdlAudioDevice>(*rt, HB_ASSETS);
    std::string why;
    if (!device->open(why)) GTEST_SKIP() << "SDL has no disk audio driver here: " << why;
    device->play(moo, cow);
    ASSERT_EQ(device->played(), 1) << (rt->log_lines.empty() ? "" : rt->log_lines.back());
    // The driver writes at the pace of real playback: wait until sound arrives (or give up
    // well after the clip would have ended).
    auto heard = [&] {
        std::ifstream in(recording, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
    };
    for (int k = 0; k < 200 && !heard(); ++k)
        SDL_Delay(25);
    device.reset();
    EXPECT_TRUE(heard()) << "only silence in " << recording;
}

} // namespace
} // namespace hb::test
