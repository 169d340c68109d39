/*
 * Tests the desktop player's sound from the clip's file name to the samples put out. Path rules
 * and bookkeeping run on SDL's dummy driver, loudness and pitch are measured from what the disk
 * driver writes, and the engine's voice and tone are also checked as plain arithmetic. Bad files
 * are tried both through a whole player, where the notice must show on screen, and in child
 * processes that may hang without harm. SDL picks its driver from the environment when audio
 * opens, so the fixtures set the variables first, and a recording is read only after its device is
 * closed.
 */
#include "desktop/player/sdl_audio_device.hpp"

#include <functional>
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop/desktop_fixture.hpp"
#include "engine/scene/scene_files.hpp"
#include "support/runtime_fixture.hpp"
#include "support/wav_bytes.hpp"
#include "support/scratch_name.hpp"

namespace hb::test {
namespace {

// A device on the project's assets, opened but not required to open. Tests that only resolve paths
// run without any sound output, while those that play look at `opened` and skip with `reason`.
class AudioTest : public RuntimeFixture {
protected:
    void SetUp() override {
        // The last argument 0 leaves a driver already chosen in the environment alone. This has to
        // come before open(), which is when SDL reads it.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RuntimeFixture::SetUp();
        device = std::make_unique<desktop::SdlAudioDevice>(*rt, HB_ASSETS);
        std::string why;
        opened = device->open(why);
        reason = why;
    }
    void TearDown() override {
        // The device was built on `*rt`, so it goes before the base fixture's own teardown.
        device.reset();
        RuntimeFixture::TearDown();
    }
    // Ties a file name to the clip's id, which is where resolve() and play() find it. The name is
    // stored as given, so a test can pass an empty, missing or forbidden one.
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
    // The first two cases differ in whether the name already has "audio/" in front. With an empty
    // name the clip's own name is used, so "hitch" gives audio/hitch.wav. The last case is well
    // formed but names no file there is.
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
        // An empty `found` marks the case where resolve() must return an empty path and explain
        // itself in `error`.
        if (*c.found) {
            ASSERT_GE(path.size(), std::strlen(c.found));
            // Only the end is compared, since the front depends on where HB_ASSETS lies. The
            // length check before it keeps the subtraction from wrapping below zero.
            EXPECT_EQ(path.substr(path.size() - std::strlen(c.found)), c.found);
        } else {
            EXPECT_EQ(path, "");
            EXPECT_NE(error.find("no file"), std::string::npos) << error;
        }
    }
}

TEST_F(AudioTest, ClipFilesCannotReachOutsideTheAssets) {
    // An absolute path, a leading ".." and a ".." in the middle, each leading back into the
    // assets. They are refused for how they are written, whatever they would reach.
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
    // The name is the same on each run, so whatever an interrupted run left is removed before the
    // links are made; creating a link that exists would throw.
    fs::path dir = fs::path(::testing::TempDir()) / "audio_links";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets/audio");
    fs::copy_file(fs::path(HB_ASSETS) / "audio/click.wav", dir / "click.wav");
    fs::copy_file(fs::path(HB_ASSETS) / "audio/click.wav", dir / "assets/audio/click.wav");
    // Both links have harmless names inside audio/ and differ only in their targets. The first
    // leads to the copy beside the assets; the second is relative, so it is followed from the
    // directory the link is in.
    fs::create_symlink(dir / "click.wav", dir / "assets/audio/out.wav");
    fs::create_symlink("click.wav", dir / "assets/audio/in.wav");
    // This device is never opened: resolving a path needs no sound output.
    desktop::SdlAudioDevice linked(*rt, (dir / "assets").string());
    std::string error;
    EXPECT_EQ(linked.resolve(clip_with_file("out", "audio/out.wav"), error), "");
    // The message gives the link's real target. The expected path is made canonical too, because
    // the temporary directory may itself be reached through a link.
    EXPECT_EQ(error, "the file audio/out.wav leads outside the assets (to " +
                         fs::weakly_canonical(dir / "click.wav").string() + ")");
    error.clear();
    // What comes back for a link that stays inside is the file it leads to, not the link's own
    // path.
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
    // The scene text names the bare click.wav, and the scene has one object with an audio source
    // to play it from.
    auto scene = engine::SceneFiles::prepare_text(
        "test.yaml", "clips: {Click: click.wav}\nobjects: [{name: Speaker, components: {audio_source: true}}]\n",
        classes, options, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    scene->build(*rt);
    AudioClip click{rt->assets().find(FieldKind::AudioClip, "Click")};
    // The reader has put the audio directory in front but kept the path relative to the assets,
    // the form that resolve() accepts.
    EXPECT_EQ(rt->assets().clip_files[click.id], "audio/click.wav");
    std::string error;
    std::string path = device->resolve(click, error);
    EXPECT_EQ(path, std::filesystem::weakly_canonical(std::string(HB_ASSETS) + "/audio/click.wav").string()) << error;
    // The skip comes after the path checks, so those still count on a machine where no device
    // opens.
    if (!opened) GTEST_SKIP() << "no sound device, not even SDL's dummy one: " << reason;
    SceneObject speaker;
    // The scene made the object, so the test has no handle to it yet. It looks through the world's
    // slots by name and turns the index into a handle.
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
    // SDL_mixer's full volume is 128, so a listener volume of 0.5 gives 64; passing -1 asks for
    // the value without changing it. No follow() has been called so far, so play() itself must
    // apply the listener.
    EXPECT_EQ(Mix_MasterVolume(-1), 64);
    EXPECT_EQ(Mix_Paused(-1), 0);

    // SDL_mixer marks a pause with SDL's clock in milliseconds, and a pause marked at 0 reads
    // as none: let the clock start before pausing.
    SDL_Delay(5);
    rt->listener.paused = true;
    device->follow(rt->listener);
    // Played after the pause was set, so the pause has to take in a channel that starts late.
    // SDL_mixer still counts a paused channel as playing, which makes equal counts mean that no
    // channel runs on. The check for at least one rules out 0 equal to 0.
    device->play(click, src);
    EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "a clip played while paused waits too";
    EXPECT_GE(Mix_Paused(-1), 1);
    rt->listener.paused = false;
    // The pause ends and the volume drops to 0 in the same follow(), so the two must be carried
    // over separately: no channel stays paused although nothing is heard.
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
    // Played twice on purpose: the second failure must add no second line to the log, and neither
    // call may count as played.
    device->play(ghost, src);
    device->play(ghost, src);
    EXPECT_EQ(device->played(), 0);
    EXPECT_EQ(count(rt->log_lines(), "Sound 'ghost' couldn't be played: no file audio/ghost.wav"), 1);
}

// What the sound device really puts out, through SDL's disk driver: it writes the mixed
// samples (16-bit stereo at 44.1 kHz) to a file in real time.
class RecordedAudioTest : public DesktopFixture {
protected:
    // One recording and what is measured from it. `rms` is a share of full scale, from 0 to 1,
    // while `peak` stays in 16-bit units, so the tests compare it with 32000 out of 32767.
    struct Take {
        std::vector<std::int16_t> samples; // interleaved stereo
        double rms = 0;                    // over the second half, where any glide is over
        int peak = 0;
        double crossings_per_s = 0; // zero crossings of the left channel, second half
        // Looks at the whole take, not just the second half, so a short burst at the start also
        // counts as sound.
        bool any_sound() const {
            return std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; });
        }
    };

    void SetUp() override {
        DesktopFixture::SetUp();
        // The recordings change this variable for the whole process, so its value is kept for
        // TearDown to put back.
        const char* old = std::getenv("SDL_AUDIODRIVER");
        old_driver = old ? old : "";
        dir = std::filesystem::temp_directory_path() / ("hb-disk-audio-" + scratch_name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Device and player write into a file in `dir` and stand on the runtime, so both are
        // closed before the directory is removed and the base is torn down.
        device.reset();
        player.reset();
        setenv("SDL_AUDIODRIVER", old_driver.c_str(), 1);
        std::filesystem::remove_all(dir);
        DesktopFixture::TearDown();
    }
    // The next recording goes to a file of its own.
    void record_to_disk() {
        // The count goes up before each use, giving take1.raw, take2.raw and so on. `file` stays
        // set because take() reads from it later. Call this before whatever opens the sound, be it
        // this fixture's own device or a player.
        file = (dir / ("take" + std::to_string(++takes) + ".raw")).string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    // Opens the real device on the disk driver; false when SDL cannot (the test skips).
    bool open_disk(const std::string& assets = HB_ASSETS) {
        // The variables come first, since SDL looks at them while the device opens. On failure
        // `why` holds the reason that the skip message prints.
        record_to_disk();
        device = std::make_unique<desktop::SdlAudioDevice>(*rt, assets);
        return device->open(why);
    }
    // Lets the device run for `ms` of real time, closes it and reads what it wrote.
    Take record(int ms) {
        // The disk driver paces its writing by real time, so the delay sets the length of the
        // take: 600 ms is about 26460 stereo frames. Closing the device before reading lets it
        // finish the file.
        SDL_Delay(static_cast<Uint32>(ms));
        device.reset();
        return take();
    }
    // Reads the raw samples and measures the second half of them. It does not close the device, so
    // the caller must have done so. An empty or missing file gives a take of zeros.
    Take take() const {
        Take t;
        std::ifstream in(file, std::ios::binary);
        std::int16_t v;
        while (in.read(reinterpret_cast<char*>(&v), sizeof v))
            t.samples.push_back(v);
        // Division binds tighter than the mask, so this halves first and then rounds down to an
        // even index: 10 samples give 5 and then 4. An even index is a left sample, which the
        // channel test below relies on.
        std::size_t half = t.samples.size() / 2 & ~std::size_t{1};
        double sum = 0;
        int crossings = 0;
        for (std::size_t i = half; i < t.samples.size(); ++i) {
            sum += double(t.samples[i]) * t.samples[i];
            t.peak = std::max(t.peak, std::abs(int(t.samples[i])));
            // Even indices are the left channel, so a sample is compared with the one two places
            // back. Starting at half + 2 keeps that earlier sample inside the measured half. Zero
            // counts as positive, so silence has no crossings.
            if (i % 2 == 0 && i >= half + 2 && (t.samples[i] >= 0) != (t.samples[i - 2] >= 0)) ++crossings;
        }
        std::size_t n = t.samples.size() - half;
        // Two samples make a frame, so n / 2 / 44100 is the length in seconds. With n = 26460 that
        // is 13230 frames or 0.3 s, and 30 crossings come out as 100 per second. The guard avoids
        // dividing by zero for an empty take.
        if (n > 0) {
            t.rms = std::sqrt(sum / double(n)) / 32768.0;
            t.crossings_per_s = crossings / (double(n) / 2 / 44100.0);
        }
        return t;
    }
    AudioClip clip_with_file(const std::string& name, const std::string& file_name) {
        AudioClip c = clip(name);
        rt->assets().clip_files[c.id] = file_name;
        return c;
    }

    std::string old_driver, file, why;
    std::filesystem::path dir;
    int takes = 0;
    std::unique_ptr<desktop::SdlAudioDevice> device;
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test itself. Empty arguments fall back to open_disk's default, the project's assets.
#define HB_OPEN_DISK_OR_SKIP(...)                                                                                      \
    do {                                                                                                               \
        if (!open_disk(__VA_ARGS__)) GTEST_SKIP() << "SDL's disk audio driver cannot open here: " << why;              \
    } while (0)

TEST_F(RecordedAudioTest, AClipPlayedInTheWindowReachesTheOutputLoudButUnclipped) {
    SceneObject src = object("Speaker");
    audio_source(src);
    // The player opens a sound device of its own, so the disk driver has to be chosen before the
    // player is made.
    record_to_disk();
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    HB_OPEN_PLAYER_OR_SKIP(o);
    if (!player->snapshot().audio) GTEST_SKIP() << "SDL's disk audio driver cannot open here";
    step();
    rt->services().audio->play(clip_with_file("complete", "complete.wav"), src);
    ASSERT_EQ(player->snapshot().audio->played(), 1);
    for (int k = 0; k < 30; ++k) { // half a second of play
        step();
        // The driver writes in real time, so the frames need real time between them for the clip
        // to get into the file: 30 times 16 ms is 480 ms.
        SDL_Delay(16);
    }
    // Closing the player closes its device, after which the file can be read whole.
    player.reset();
    Take t = take();
    ASSERT_TRUE(t.any_sound()) << t.samples.size() << " samples, all silent";
    EXPECT_GT(t.rms, 0.01);
    EXPECT_LT(t.peak, 32000) << "no clipping";
}

TEST_F(RecordedAudioTest, TheEngineRisesWithSpeedAndThrottleAndTheListenerSilencesIt) {
    struct Case {
        const char* what;
        float speed_kmh, throttle, volume;
        bool paused;
    };
    // The last two cases run the engine as hard as the second one, so their silence can only come
    // from the listener.
    const Case cases[] = {
        {"idle", 0, 0, 1, false},
        {"flat out", 25, 1, 1, false},
        {"flat out, volume 0", 25, 1, 0, false},
        {"flat out, paused", 25, 1, 1, true},
    };
    // This local vector hides the fixture's counter of the same name in the test body.
    // record_to_disk() still counts with the member, so the files stay apart.
    std::vector<Take> takes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HB_OPEN_DISK_OR_SKIP();
        ASSERT_TRUE(device->engine_running()) << "engine.wav did not load";
        SceneObject tractor = object("Tractor");
        vehicle(tractor);
        data(tractor).vehicle->speed_kmh = c.speed_kmh;
        data(tractor).vehicle->throttle = c.throttle;
        SDL_Delay(5); // a pause marked at SDL's clock 0 would read as none
        rt->listener.volume = c.volume;
        rt->listener.paused = c.paused;
        // The listener brings volume and pause, the vehicle brings speed and throttle. Both are
        // handed over once, and the device then runs on its own for the 600 ms; the measured half
        // begins after 300 ms, when the glide is over.
        device->follow(rt->listener);
        device->follow_vehicle(tractor);
        takes.push_back(record(600));
        // Puts back a default listener, so this case's volume or pause is not in force when the
        // next device opens.
        rt->listener = AudioListener{};
    }
    const Take &idle = takes[0], &fast = takes[1];
    EXPECT_TRUE(idle.any_sound());
    EXPECT_GT(idle.rms, 0.02) << "the engine is heard at idle";
    // The fast take is compared with the idle one as a ratio, so the test does not hang on the
    // absolute loudness of the loop.
    EXPECT_GT(fast.rms, 1.8 * idle.rms) << "louder with speed and throttle";
    EXPECT_GT(fast.crossings_per_s, 1.8 * idle.crossings_per_s) << "higher with speed and throttle";
    EXPECT_LT(fast.peak, 32000) << "no clipping";
    EXPECT_FALSE(takes[2].any_sound()) << "volume 0 is silence";
    EXPECT_FALSE(takes[3].any_sound()) << "a pause is silence";
}

// The brightness of a take: the spectral centroid, in Hz, of the left channel's second
// half (a Hann-windowed transform of its first 8192 samples there).
double spectral_centroid(const std::vector<std::int16_t>& stereo) {
    constexpr std::size_t n = 8192;
    // The vector holds two samples per frame, so a quarter of its size is the frame in the middle.
    // The window must fit behind it, which takes at least 32768 samples, about 372 ms; a shorter
    // take gives 0. A 700 ms take has 30870 frames, starts at 15435 and ends its window at 23627.
    std::size_t start = stereo.size() / 4;
    if (stereo.size() / 2 < start + n) return 0;
    std::vector<double> x(n);
    // Takes the left channel and fades it to zero at both ends. Without the fade the cut edges
    // would spread energy over the higher bins and make the sound seem brighter than it is.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = stereo[2 * (start + i)] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1)));
    double weighted = 0, total = 0;
    // A plain transform, one frequency at a time. Bin k stands for k * 44100 / 8192 Hz, about 5.4
    // Hz apart. Bin 0 is left out, as a constant offset is no sound, and the loop stops below half
    // the sample rate, where the bins would begin to mirror.
    for (std::size_t k = 1; k < n / 2; ++k) {
        double re = 0, im = 0, step = 2 * M_PI * double(k) / double(n);
        for (std::size_t i = 0; i < n; ++i) {
            re += x[i] * std::cos(step * double(i));
            im -= x[i] * std::sin(step * double(i));
        }
        double mag = std::sqrt(re * re + im * im);
        weighted += mag * double(k) * 44100.0 / double(n);
        total += mag;
    }
    // The mean frequency weighted by magnitude. A silent window has no weight at all and gives 0
    // instead of a division by zero.
    return total > 0 ? weighted / total : 0;
}

// The three machines as the scenes build them: the small tractor, the same /Tractor with
// its big body shown after the tractor change, and the combine with its body on itself.
TEST_F(RecordedAudioTest, EachMachineHasItsOwnEngineTheCombineDeepestAndTheBigTractorBetween) {
    struct Machine {
        const char* what;
        float mass;
        bool big_body, combine;
    };
    // Both tractors have the same mass, so only the body shown can tell them apart. The combine
    // has less body than the big tractor, about 45 against 54 cubic metres, but 6000 kg, so its
    // deeper sound has to come from its mass.
    const Machine machines[] = {
        {"small tractor", 2500, false, false},
        {"big tractor", 2500, true, false},
        {"combine", 6000, false, true},
    };
    std::vector<Take> takes;
    std::vector<double> centroids;
    for (const Machine& m : machines) {
        SCOPED_TRACE(m.what);
        HB_OPEN_DISK_OR_SKIP();
        ASSERT_TRUE(device->engine_running()) << "engine.wav did not load";
        SceneObject v = object(m.combine ? "Combine" : "Tractor");
        vehicle(v);
        data(v).vehicle->params.mass = m.mass;
        // Makes an object a drawn body. The sizes passed below are those whose products the
        // EngineVoice test gives to voice().
        auto body = [&](SceneObject o, const char* model, Vec3 size) {
            renderer(o);
            data(o).renderer->model = model;
            data(o).renderer->size = size;
        };
        if (m.combine) {
            body(v, "combine", {3.4f, 2.3f, 5.75f});
        } else {
            // Both bodies hang on the tractor and one is switched off, so the device must go by
            // the one that is shown.
            SceneObject small = object("Body", v), big = object("BigBody", v);
            body(small, "tractor", {2.65f, 2.9f, 3.75f});
            body(big, "tractor_big", {3.32f, 3.5f, 4.64f});
            data(m.big_body ? small : big).active_self = false;
        }
        // An implement is no body: its tag says it is the game's.
        SceneObject rower = object("Rower", v);
        // At 8 x 4 x 4 this is 128 cubic metres against the small tractor's 29. Counted as a body
        // it would drown the difference between the machines.
        data(rower).tag = "Rower";
        body(rower, "cultivator", {8, 4, 4});
        // The same speed and throttle for each machine, so that what differs between the takes is
        // the voice and not the tone.
        data(v).vehicle->speed_kmh = 8;
        data(v).vehicle->throttle = 0.5f;
        device->follow_vehicle(v);
        takes.push_back(record(700));
        centroids.push_back(spectral_centroid(takes.back().samples));
        // Keeps the measured values in the test report under a short key, next to the printed
        // line, so a failing ratio can be judged by its numbers.
        RecordProperty(std::string(m.what) == "small tractor" ? "small" : m.combine ? "combine" : "big",
                       std::to_string(int(takes.back().crossings_per_s)) + " crossings/s, centroid " +
                           std::to_string(int(centroids.back())) + " Hz, rms " + std::to_string(takes.back().rms));
        std::printf("%s: %.0f zero crossings/s, spectral centroid %.0f Hz, rms %.3f\n", m.what,
                    takes.back().crossings_per_s, centroids.back(), takes.back().rms);
        // Destroyed and flushed before the next machine is built, so that one is alone in the
        // world. The device that followed this vehicle was already closed by record().
        world().destroy(v);
        world().flush_destroyed();
    }
    // These follow the order of `machines`, as does `centroids`; a new entry has to go at the end
    // or the names here no longer fit.
    const Take &small = takes[0], &big = takes[1], &combine = takes[2];
    EXPECT_LT(big.crossings_per_s, 0.9 * small.crossings_per_s) << "the big tractor's engine turns slower";
    EXPECT_LT(combine.crossings_per_s, 0.9 * big.crossings_per_s) << "the combine's slower still";
    // A lower rate alone gives fewer crossings and a lower centroid. Both are checked, each with a
    // margin of a tenth, so a difference too small to hear does not pass.
    EXPECT_LT(centroids[1], 0.9 * centroids[0]) << "the big tractor sounds darker";
    EXPECT_LT(centroids[2], 0.9 * centroids[1]) << "the combine darker still";
    for (const Take& t : takes) {
        EXPECT_GT(t.rms, 0.5 * small.rms) << "each as plainly heard";
        EXPECT_LT(t.peak, 32000) << "no clipping";
    }
}

TEST(EngineVoice, GrowsDeeperWithMassAndBodyAndIgnoresNonsense) {
    using desktop::EngineSound;
    // The body is given as a volume: 2.65 x 2.9 x 3.75 is about 28.8 cubic metres. This machine is
    // the reference, with pitch about 1 and weight about 0.
    desktop::EngineVoice small = EngineSound::voice(2500, 2.65f * 2.9f * 3.75f);
    EXPECT_NEAR(small.pitch, 1, 0.01) << "the loop as recorded is the small tractor";
    EXPECT_NEAR(small.weight, 0, 0.03);
    desktop::EngineVoice big = EngineSound::voice(2500, 3.32f * 3.5f * 4.64f);
    desktop::EngineVoice combine = EngineSound::voice(6000, 3.4f * 2.3f * 5.75f);
    EXPECT_LT(big.pitch, small.pitch);
    EXPECT_LT(combine.pitch, big.pitch);
    EXPECT_GT(combine.weight, big.weight);
    // Zero, negative, NaN and infinite inputs fall back to the reference voice exactly, so a
    // vehicle with no usable mass or body still sounds.
    for (auto [mass, body] : {std::pair{0.0f, 10.0f}, {-5.0f, 10.0f}, {2500.0f, 0.0f}, {NAN, 10.0f}, {2500.0f, INFINITY}}) {
        desktop::EngineVoice v = EngineSound::voice(mass, body);
        EXPECT_FLOAT_EQ(v.pitch, 1) << mass << " kg, " << body << " m3";
        EXPECT_FLOAT_EQ(v.weight, 0) << mass << " kg, " << body << " m3";
    }
    EXPECT_GE(EngineSound::voice(1e9f, 1e9f).pitch, 0.5f) << "a giant keeps a voice that can be heard";
}

TEST(EngineTone, RisesWithSpeedAndThrottleInEitherDirectionAndIgnoresNonsense) {
    using desktop::EngineSound;
    // The arguments are speed, top speed and throttle. Standing still with no throttle is the base
    // of the scale: rate 1 and the idle gain.
    desktop::EngineTone idle = EngineSound::tone(0, 25, 0);
    EXPECT_FLOAT_EQ(idle.rate, 1);
    EXPECT_FLOAT_EQ(idle.gain, EngineSound::idle_gain);
    float last_rate = 0, last_gain = 0;
    // The speeds run past the top speed of 25 to 40, where the tone is held, so each step asks
    // only that rate and gain do not fall.
    for (float speed : {0.0f, 5.0f, 12.0f, 25.0f, 40.0f}) {
        desktop::EngineTone t = EngineSound::tone(speed, 25, 0.5f);
        EXPECT_GE(t.rate, last_rate) << speed;
        EXPECT_GE(t.gain, last_gain) << speed;
        last_rate = t.rate;
        last_gain = t.gain;
    }
    EXPECT_FLOAT_EQ(EngineSound::tone(40, 25, 1).rate, EngineSound::tone(25, 25, 1).rate) << "held at top speed";
    EXPECT_GT(EngineSound::tone(0, 25, 1).gain, idle.gain) << "the throttle alone works it";
    EXPECT_FLOAT_EQ(EngineSound::tone(-10, 25, -1).rate, EngineSound::tone(10, 25, 1).rate) << "reversing";
    // NaN for speed and throttle must end at the idle rate, and a top speed of 0 with huge inputs
    // must still keep the gain at 1 or below.
    EXPECT_FLOAT_EQ(EngineSound::tone(NAN, 25, NAN).rate, 1);
    EXPECT_LE(EngineSound::tone(1e9f, 0, 1e9f).gain, 1);
}

TEST(EngineTone, TheRenderedEngineGlidesToItsToneWithoutSteps) {
    // A loop of one cycle of a sine: the output's pitch shows the rate directly.
    std::vector<float> loop(441);
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] = std::sin(6.2831853f * float(i) / float(loop.size()));
    desktop::EngineSound engine(loop, 44100, 44100);
    // One second of stereo, 88200 floats. render() counts in frames, so the first call's 4410
    // frames fill 8820 floats.
    std::vector<float> out(44100 * 2);
    engine.render(out.data(), 4410, 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 8820, [](float v) { return v == 0; })) << "silent until set";
    engine.set({2, 0.5f});
    engine.render(out.data(), 44100, 2);
    float biggest_step = 0, peak = 0;
    int crossings = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) {
        // Measured over the whole second, so it includes the start from silence. At gain 0.5 and
        // 200 Hz the sine itself moves at most 0.5 * 2 * pi * 200 / 44100, about 0.014 per sample,
        // and a bound of 0.02 leaves little room for a jump.
        biggest_step = std::max(biggest_step, std::fabs(out[i] - out[i - 2]));
        // Peak and pitch are taken from the second half alone, when the glide has reached the tone
        // that was set.
        if (i > out.size() / 2) {
            peak = std::max(peak, std::fabs(out[i]));
            crossings += (out[i] >= 0) != (out[i - 2] >= 0);
        }
    }
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_NEAR(crossings, 200, 3) << "100 Hz at twice the loop's 50 Hz, over half a second";
    EXPECT_LT(biggest_step, 0.02f) << "no click where the tone changes";
    EXPECT_EQ(out[0], out[1]) << "the same in both channels";
}

// Runs a whole player on a small assets directory of its own, so that files can be broken there
// without touching the project's.
class AudioFailureTest : public DesktopFixture {
protected:
    void TearDown() override {
        DesktopFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // An assets directory with the project's click and engine, and a clip that is no WAV.
    std::string assets_with_a_broken_clip(bool with_engine) {
        dir = std::filesystem::temp_directory_path() / ("hb-broken-audio-" + scratch_name());
        std::filesystem::remove_all(dir); // under node every process is 42: an earlier run's goes
        std::filesystem::create_directories(dir / "audio");
        // The player is pointed at this directory for everything, so the renderer's files must be
        // in it too or the window could not draw.
        copy_renderer_files(dir);
        std::filesystem::copy_file(std::string(HB_ASSETS) + "/audio/click.wav", dir / "audio/click.wav");
        // With `with_engine` the loop is the real one. Without it a text is written that begins
        // like a WAV, so the file is there and what fails is its content.
        if (with_engine)
            std::filesystem::copy_file(std::string(HB_ASSETS) + "/audio/engine.wav", dir / "audio/engine.wav");
        else
            std::ofstream(dir / "audio/engine.wav") << "RIFF, but not really";
        std::ofstream(dir / "audio/broken.wav") << "not a sound at all";
        return dir.string();
    }
    std::filesystem::path dir;
};

TEST_F(AudioFailureTest, AClipThatCannotPlayIsSaidOnceOnScreenAndInTheLogAndPlayGoesOn) {
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    o.assets_dir = assets_with_a_broken_clip(true);
    HB_OPEN_PLAYER_OR_SKIP(o);
    // The player goes on without a device when none opens, which shows here as null; there is then
    // nothing to test.
    desktop::SdlAudioDevice* device = player->snapshot().audio;
    if (!device) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    EXPECT_TRUE(device->engine_running());
    SceneObject src = object("Speaker");
    audio_source(src);
    step();
    // Taken while there is no notice yet, to compare the same pixels once the strip is up.
    desktop::Pixels before = capture();
    EXPECT_TRUE(player->snapshot().notice_lines.empty());

    // Three rounds of one bad and one good clip. A count of 3 means that each good clip played and
    // no bad one did, and the single log line and notice show that the repeats were not reported
    // again.
    for (int k = 0; k < 3; ++k) {
        rt->services().audio->play(clip("broken"), src);
        rt->services().audio->play(clip("click"), src);
        step();
    }
    EXPECT_EQ(device->played(), 3) << "the good clip plays on";
    EXPECT_EQ(count(rt->log_lines(), "Sound 'broken' couldn't be played"), 1);
    ASSERT_EQ(player->snapshot().notice_lines.size(), 1u);
    EXPECT_NE(player->snapshot().notice_lines[0].find("Sound 'broken' couldn't be played"), std::string::npos);
    desktop::Pixels after = capture();
    // The notice strip along the bottom: darker than the same pixels without it.
    auto brightness = [&](const desktop::Pixels& p) {
        // Sums the middle half of the width over 16 rows, from 30 to 15 pixels above the bottom
        // edge.
        long sum = 0;
        for (int x = p.width / 4; x < 3 * p.width / 4; ++x)
            for (int y = p.height - 30; y < p.height - 14; ++y) {
                desktop::Pixels::Rgb c = p.at(x, y);
                sum += c.r + c.g + c.b;
            }
        return sum;
    };
    EXPECT_LT(brightness(after), brightness(before));
}

TEST_F(AudioFailureTest, AnEngineLoopThatCannotPlayIsSaidOnceAndTheClipsPlayOn) {
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    o.assets_dir = assets_with_a_broken_clip(false);
    HB_OPEN_PLAYER_OR_SKIP(o);
    desktop::SdlAudioDevice* device = player->snapshot().audio;
    if (!device) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    EXPECT_FALSE(device->engine_running());
    SceneObject src = object("Speaker");
    audio_source(src);
    rt->services().audio->play(clip("click"), src);
    step(3);
    EXPECT_EQ(device->played(), 1);
    EXPECT_EQ(count(rt->log_lines(), "Sound 'engine' couldn't be played"), 1);
    // Nothing else in this test fails, so the one notice must be the engine's, and the clip's
    // count shows that the device itself stayed open.
    ASSERT_EQ(player->snapshot().notice_lines.size(), 1u);
    EXPECT_NE(player->snapshot().notice_lines[0].find("Sound 'engine'"), std::string::npos);
}

// Sound files that are not what they seem, as the scene's clip and as the window's own
// engine loop: each is one report naming the file, and nothing is read from outside the
// assets. Each device opens in a child process with a generous alarm, so that a device that
// waits on a FIFO fails the test instead of hanging it.
class HostileSoundTest : public RuntimeFixture {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        RuntimeFixture::SetUp();
        // The assets lie one level below `dir`, so `dir` itself is outside them and serves as the
        // place the link leads to.
        dir = std::filesystem::temp_directory_path() / ("hb-hostile-sound-" + scratch_name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "assets/audio");
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path audio() const { return dir / "assets/audio"; }
    // Runs `check` on a device opened on the fixture's assets, in a child; its exit code:
    // 0 the checks held, 1 they did not, 77 no sound device here, -1 killed (it hung).
    int in_child(const std::function<bool(desktop::SdlAudioDevice&)>& check) {
        // The child works on a copy of the whole fixture, and nothing it changes comes back but
        // the exit code. A failed EXPECT in there would go unnoticed here, so `check` returns a
        // bool. The alarm's signal ends a child that is still running after 60 seconds.
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(60);
            // Made after the fork, because a fork copies only the calling thread and a device
            // opened earlier would have lost its audio thread in the child.
            desktop::SdlAudioDevice device(*rt, (dir / "assets").string());
            std::string why;
            if (!device.open(why)) ::_exit(77);
            // The child leaves by _exit, which skips destructors, exit handlers and the rest of
            // the test run. Otherwise it would go on as a second test program and remove the
            // directory the parent still uses.
            bool held = check(device);
            ::_exit(held ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal, from the alarm or a crash, has no exit code and is told apart
        // as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path dir;
};

// The stream is a temporary, so the file is closed and complete when this returns.
void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// What each bad file does: the notice it gives, after "Sound '<clip>' couldn't be played: ".
struct HostileFile {
    // `make` puts the bad file at `file` and may use the directory `outside`, which is not in the
    // assets. It is a plain function pointer, so the lambdas in the table can capture nothing.
    const char* what;
    void (*make)(const std::filesystem::path& file, const std::filesystem::path& outside);
    const char* notice; // after the file's path
};
const HostileFile hostile_files[] = {
    {"a link out of the assets",
     [](const std::filesystem::path& file, const std::filesystem::path& outside) {
         // The target is a real engine loop, so the place it lies in is the one thing wrong with
         // it.
         std::filesystem::copy_file(std::string(HB_ASSETS) + "/audio/engine.wav", outside / "loop.wav");
         std::filesystem::create_symlink(outside / "loop.wav", file);
     },
     " leads outside the assets (to "},
    {"a FIFO", [](const std::filesystem::path& file, const std::filesystem::path&) { ::mkfifo(file.c_str(), 0600); },
     " cannot be read: Not a regular file"},
    {"a WAV of 1.5 GB",
     [](const std::filesystem::path& file, const std::filesystem::path&) {
         // 3 << 29 is 1610612736 bytes. The header counts that less its own 44, so header and size
         // agree and the size alone is at fault. The file is then stretched to its length without
         // writing the data.
         write_file(file, wav_bytes({.data_bytes = (3u << 29) - 44}, ""));
         std::filesystem::resize_file(file, 3ull << 29);
     },
     " is 1610612736 bytes, more than the 16 MiB a sound file may have"},
    {"a header that counts more than the file holds",
     [](const std::filesystem::path& file, const std::filesystem::path&) {
         // The header promises 1 << 20 bytes of sound, more than follows it.
         write_file(file, wav_bytes({.data_bytes = 1u << 20}));
     },
     " is not a WAVE file the game plays: its header counts"},
};

// The one notice, which names the clip, its file and what is wrong with it.
bool is_notice(const std::vector<std::string>& notices, const std::string& clip, const char* notice) {
    // The size is checked first, so an empty list is never indexed. The path and the reason are
    // looked for as one string, so the reason has to stand right after the file it is about.
    return notices.size() == 1 && notices[0].starts_with("Sound '" + clip + "' couldn't be played: ") &&
           notices[0].find("audio/" + clip + ".wav" + notice) != std::string::npos;
}

TEST_F(HostileSoundTest, AnEngineLoopThatIsNoSoundOfTheAssetsIsOneNoticeAndTheWindowPlaysOn) {
    for (const HostileFile& f : hostile_files) {
        SCOPED_TRACE(f.what);
        // A copy, a link or a FIFO cannot be made where a file already is, so the last case's goes
        // first. Removing a link leaves its target alone.
        std::filesystem::remove(audio() / "engine.wav");
        f.make(audio() / "engine.wav", dir);
        int code = in_child([&](desktop::SdlAudioDevice& device) {
            // Nothing is played here: opening the device is enough to load the loop and give the
            // notice.
            std::vector<std::string> notices = device.take_notices();
            if (device.engine_running() || !is_notice(notices, "engine", f.notice)) {
                // Written to stderr, which is not buffered, since _exit would drop text still
                // waiting in a buffer.
                std::fprintf(stderr, "engine running: %d, notices: %s\n", device.engine_running(),
                             notices.empty() ? "none" : notices[0].c_str());
                return false;
            }
            return true;
        });
        // Asked before the comparison with 0, so a machine without a sound device skips and does
        // not fail.
        if (code == 77) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
        EXPECT_EQ(code, 0) << (code == -1 ? "killed: the device hung or crashed" : "see the child's line above");
        std::filesystem::remove(dir / "loop.wav");
    }
}

TEST_F(HostileSoundTest, AClipThatIsNoSoundOfTheAssetsIsOneNoticeAndPlaysNothing) {
    // The engine's loop is a good one here, so the one notice expected can only be about the clip,
    // and the engine must still be running after it.
    std::filesystem::copy_file(std::string(HB_ASSETS) + "/audio/engine.wav", audio() / "engine.wav");
    AudioClip moo = clip("moo");
    // Registered before the fork, so each child finds the clip in its copy of the runtime.
    rt->assets().clip_files[moo.id] = "audio/moo.wav";
    for (const HostileFile& f : hostile_files) {
        SCOPED_TRACE(f.what);
        std::filesystem::remove(audio() / "moo.wav");
        f.make(audio() / "moo.wav", dir);
        int code = in_child([&](desktop::SdlAudioDevice& device) {
            // Made in the child's copy of the world, so the parent's gains no speaker from case to
            // case.
            SceneObject speaker = object("Speaker");
            // Played twice to see that the same bad file gives one notice, not two.
            device.play(moo, speaker);
            device.play(moo, speaker);
            std::vector<std::string> notices = device.take_notices();
            if (!device.engine_running() || device.played() != 0 || !is_notice(notices, "moo", f.notice)) {
                std::fprintf(stderr, "played: %d, notices: %s\n", device.played(),
                             notices.empty() ? "none" : notices[0].c_str());
                return false;
            }
            return true;
        });
        if (code == 77) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
        EXPECT_EQ(code, 0) << (code == -1 ? "killed: the device hung or crashed" : "see the child's line above");
        std::filesystem::remove(dir / "loop.wav");
    }
}

class PlayerEngineTest : public DesktopFixture {};

TEST_F(PlayerEngineTest, TheEngineFollowsTheVehicleThePlayerDrives) {
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    SceneObject tractor = object("Tractor");
    vehicle(tractor);
    chase_camera(object("TractorCam")).set_target(tractor);
    HB_OPEN_PLAYER_OR_SKIP(o);
    desktop::SdlAudioDevice* device = player->snapshot().audio;
    if (!device) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    ASSERT_TRUE(device->engine_running());
    step();
    EXPECT_EQ(player->snapshot().driven_vehicle, tractor);
    // A vehicle that stands without throttle is heard at the idle gain; silence is kept for having
    // nothing to drive.
    EXPECT_FLOAT_EQ(device->engine_tone().gain, desktop::EngineSound::idle_gain);
    data(tractor).vehicle->speed_kmh = 20;
    data(tractor).vehicle->throttle = 1;
    step();
    EXPECT_GT(device->engine_tone().rate, 2);
    data(tractor).vehicle->enabled = false; // held by the game: it idles at the same speed
    step();
    EXPECT_EQ(player->snapshot().driven_vehicle, tractor);
    // The throttle field is still 1, but for a disabled vehicle it counts as 0. The speed stays in
    // the tone, so the gain expected is that of 20 out of 25 km/h and not the idle one.
    EXPECT_FLOAT_EQ(device->engine_tone().gain, desktop::EngineSound::tone(20, 25, 0).gain);
    tractor.destroy();
    step(2);
    EXPECT_EQ(device->engine_tone().gain, 0) << "nothing to drive, nothing heard";
}

TEST_F(PlayerEngineTest, TheEngineIsSilentInAPauseAndUnderAPanelThatStopsPlay) {
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    SceneObject tractor = object("Tractor");
    vehicle(tractor);
    chase_camera(object("TractorCam")).set_target(tractor);
    // The fail panel: over the middle, with its own buttons. The hitch's fade: no buttons.
    SceneObject failed = widget("LevelFailPanel", 0.5f, 0.5f, 0, 0, 560, 340, {0.9f, 0.8f, 0.7f, 1});
    data(failed).panel = true;
    button(widget("TryAgain", 0.5f, 0, 0, 60, 220, 60, {1, 1, 1, 1}, failed));
    failed.deactivate();
    // It covers the whole 1920 x 1080 screen and is marked as a panel like the other, so size and
    // mark alone must not silence the engine.
    SceneObject fade = widget("ScreenFade", 0.5f, 0.5f, 0, 0, 1920, 1080, {0, 0, 0, 1});
    data(fade).panel = true;
    fade.deactivate();
    HB_OPEN_PLAYER_OR_SKIP(o);
    desktop::SdlAudioDevice* device = player->snapshot().audio;
    if (!device) GTEST_SKIP() << "no sound device, not even SDL's dummy one";
    step();
    const float idle = desktop::EngineSound::idle_gain;
    struct Case {
        const char* what;
        // A std::function because the setters capture the test's own objects, which a plain
        // function pointer could not.
        std::function<void(bool)> set;
        float gain;
    };
    const Case cases[] = {
        {"paused", [&](bool on) { rt->set_time_scale(on ? 0.0f : 1.0f); }, 0},
        {"the fail panel up", [&](bool on) { failed.set_active(on); }, 0},
        {"the hitch's fade", [&](bool on) { fade.set_active(on); }, idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is switched on, checked and switched off again. The return to the idle gain
        // shows that the silence does not stick and gives the next case a running game to start
        // from.
        c.set(true);
        step(2);
        EXPECT_FLOAT_EQ(device->engine_tone().gain, c.gain);
        c.set(false);
        step(2);
        EXPECT_FLOAT_EQ(device->engine_tone().gain, idle) << "play goes on: the engine is heard again";
    }
    // The engine has to be silenced by its own tone. Doing it through the listener would overwrite
    // a volume that belongs to the game.
    EXPECT_FLOAT_EQ(rt->listener.volume, 1) << "the listener is the game's: left as it was";
}

// The path the scene reader keeps for a clip (audio/moo.wav) is heard, not refused.
TEST_F(RecordedAudioTest, AClipNamedByASceneIsHeard) {
    engine::SceneLoadOptions options;
    options.assets_directory = HB_ASSETS;
    std::vector<engine::Diagnostic> found;
    auto scene = engine::SceneFiles::prepare_text(
        "test.yaml", "clips: {Moo: moo.wav}\nobjects: [{name: Cow, components: {audio_source: true}}]\n", classes,
        options, found);
    ASSERT_NE(scene, nullptr) << engine::diagnostics_text(found);
    scene->build(*rt);
    // The asset goes by the name the scene text gave it, "Moo", not by its file.
    AudioClip moo{rt->assets().find(FieldKind::AudioClip, "Moo")};
    SceneObject cow;
    for (std::uint32_t i : world().order())
        if (world().slot(i).name == "Cow") cow = world().handle(i);
    HB_OPEN_DISK_OR_SKIP();
    device->play(moo, cow);
    // On failure the last log line is printed, as the device reports there why a clip did not
    // play; the check for an empty log keeps back() valid.
    ASSERT_EQ(device->played(), 1) << (rt->log_lines().empty() ? "" : rt->log_lines().back());
    Take t = record(400);
    EXPECT_TRUE(t.any_sound()) << t.samples.size() << " samples, all silent";
}

} // namespace
} // namespace hb::test
