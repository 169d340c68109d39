#pragma once
// The player's sound: the scenes' clips played through SDL_mixer, each one-shot on its own
// channel (overlapping what already plays), at its audio source's volume. The listener's
// volume is the master volume and its pause holds every channel, new plays included.
//
// A clip's file comes from the scene's asset table (`clip_files`): a path relative to the
// assets directory (the scene reader keeps "audio/<file>") or to its audio/ directory, never
// reaching outside them (no absolute paths, no "..", no symbolic link that leads out);
// with no file given, the clip's name with ".wav" in audio/. A clip that cannot be loaded
// is reported once in the log and then stays silent. Every file, the engine's loop too, is
// read once through engine::SoundFile (inside the assets, a regular file, within the bounds
// of a sound, a WAVE header that holds) and the mixer decodes the bytes that were checked.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/player/engine_sound.hpp"
#include "engine/core/runtime.hpp"

struct Mix_Chunk;

namespace hb::desktop {

// Beside the clips, the driven vehicle's engine (EngineSound) plays on a mixer channel kept
// for it, so the listener's volume and pause hush it as they hush every clip. A clip that
// cannot be played (no file, a file that does not decode, a play the mixer refuses) is
// reported once, in the log and as a notice for the screen; play goes on. The engine's
// loop, audio/engine.wav, is reported the same way when it fails.
class SdlAudioDevice : public engine::AudioDevice {
public:
    SdlAudioDevice(engine::Runtime& rt, std::string assets_dir);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the sound device; false with the reason (the player then runs silent).
    bool open(std::string& error);
    bool is_open() const { return open_; }

    void play(AudioClip clip, SceneObject source) override;
    // Follows the listener's volume and pause; called once a frame.
    void follow(const AudioListener& listener);
    // The engine follows this vehicle's speed and throttle; none (or no vehicle
    // controller) stills it. Called once a frame.
    void follow_vehicle(SceneObject vehicle);
    // The tone the engine was last asked for.
    EngineTone engine_tone() const { return engine_tone_; }
    // The voice of the vehicle last followed (EngineSound::voice of its mass and shown body).
    EngineVoice engine_voice() const { return engine_voice_; }
    bool engine_running() const { return engine_ != nullptr; }

    // The file a clip plays from, or empty with the reason in `error`.
    std::string resolve(AudioClip clip, std::string& error) const;
    int played() const { return played_; }
    // What could not be played since the last call, one line per clip, for the screen.
    std::vector<std::string> take_notices();

private:
    Mix_Chunk* chunk_for(AudioClip clip);
    // The path, relative to the assets, that a clip's file is found at; empty with the reason.
    std::filesystem::path find_clip(AudioClip clip, std::string& error) const;
    // The file read and checked, then decoded by the mixer; null with the reason, which
    // names the file.
    Mix_Chunk* load_sound(const std::filesystem::path& relative, std::string& error) const;
    void start_engine();
    void report(const std::string& clip, const std::string& why);
    static void mix_engine(int channel, void* stream, int len, void* self);

    engine::Runtime& rt_;
    std::string assets_;
    bool open_ = false;
    bool paused_ = false;
    int rate_ = 0, channels_ = 0;
    unsigned short format_ = 0;
    std::unordered_map<std::uint32_t, Mix_Chunk*> chunks_; // by clip id; null: failed
    std::vector<std::string> reported_;                    // clips already reported
    std::vector<std::string> notices_;
    int played_ = 0;

    std::unique_ptr<EngineSound> engine_;
    std::vector<unsigned char> engine_bed_; // the silent looped chunk the engine is mixed into
    Mix_Chunk* engine_chunk_ = nullptr;
    EngineTone engine_tone_{1, 0};
    EngineVoice engine_voice_;
};

} // namespace hb::desktop
