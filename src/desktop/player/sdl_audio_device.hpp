#pragma once
// The player's sound: the scenes' clips played through SDL_mixer, each one-shot on its own
// channel (overlapping what already plays), at its audio source's volume. The listener's
// volume is the master volume and its pause holds every channel, new plays included.
//
// A clip's file comes from the scene's asset table (`clip_files`): a path relative to the
// assets directory (the scene reader keeps "audio/<file>") or to its audio/ directory, never
// reaching outside them (no absolute paths, no "..", no symbolic link that leads out);
// with no file given, the clip's name with ".wav" in audio/. A clip that cannot be loaded
// is reported once in the log and then stays silent.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.hpp"

struct Mix_Chunk;

namespace hb::desktop {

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

    // The file a clip plays from, or empty with the reason in `error`.
    std::string resolve(AudioClip clip, std::string& error) const;
    int played() const { return played_; }

private:
    Mix_Chunk* chunk_for(AudioClip clip);

    engine::Runtime& rt_;
    std::string assets_;
    bool open_ = false;
    bool paused_ = false;
    std::unordered_map<std::uint32_t, Mix_Chunk*> chunks_; // by clip id; null: failed
    int played_ = 0;
};

} // namespace hb::desktop
