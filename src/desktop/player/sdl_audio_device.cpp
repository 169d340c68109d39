#include "desktop/player/sdl_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

#include "engine/scene/asset_files.hpp"

namespace hb::desktop {

namespace fs = std::filesystem;

SdlAudioDevice::SdlAudioDevice(engine::Runtime& rt, std::string assets_dir)
    : rt_(rt), assets_(assets_dir.empty() ? std::string("assets") : std::move(assets_dir)) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("no sound device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(32);
    open_ = true;
    return true;
}

std::string SdlAudioDevice::resolve(AudioClip clip, std::string& error) const {
    const engine::AssetTable& a = rt_.assets();
    std::string name = a.name(FieldKind::AudioClip, clip.id);
    std::string file = clip.id < a.clip_files.size() ? a.clip_files[clip.id] : std::string();
    if (file.empty()) file = "audio/" + name + ".wav";
    // Scene files name clips inside the assets: nothing there reaches outside them, not by
    // "..", not by an absolute path and not by a symbolic link.
    std::error_code ec;
    for (const fs::path& relative : {fs::path(file), fs::path("audio") / file}) {
        std::string why;
        fs::path p = engine::inside_assets(assets_, relative, why);
        if (p.empty()) {
            error = "the file " + file + " " + why;
            return {};
        }
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    error = "no file " + file + " (looked in " + assets_ + ")";
    return {};
}

Mix_Chunk* SdlAudioDevice::chunk_for(AudioClip clip) {
    if (auto it = chunks_.find(clip.id); it != chunks_.end()) return it->second;
    std::string error;
    std::string path = resolve(clip, error);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk && !path.empty()) error = path + ": " + Mix_GetError();
    if (!chunk) hb::log("Sound '" + clip.name() + "' couldn't be played: " + error);
    chunks_[clip.id] = chunk;
    return chunk;
}

void SdlAudioDevice::play(AudioClip clip, SceneObject source) {
    if (!open_ || !clip) return;
    follow(rt_.listener); // a volume or pause set earlier in this frame already counts
    Mix_Chunk* chunk = chunk_for(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) return; // every channel busy: the clip is dropped, as a phone drops voices
    const engine::ObjectData* o = rt_.world().get(source);
    float volume = o && o->audio_source ? std::clamp(o->audio_source->volume, 0.0f, 1.0f) : 1.0f;
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    if (paused_) Mix_Pause(channel);
    ++played_;
}

void SdlAudioDevice::follow(const AudioListener& listener) {
    if (!open_) return;
    Mix_MasterVolume(static_cast<int>(std::clamp(listener.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    if (listener.paused != paused_) {
        paused_ = listener.paused;
        if (paused_)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }
}

} // namespace hb::desktop
