#include "desktop/player/sdl_audio_device.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/scene/asset_files.hpp"
#include "engine/scene/sound_file.hpp"

namespace hb::desktop {

namespace fs = std::filesystem;

namespace {
constexpr int kEngineChannel = 0; // kept back from one-shot plays
constexpr int kChannels = 32;

// The body a vehicle shows: the largest model drawn on the vehicle itself or on a child of
// it that is active and carries no tag of the game's (the implements, hitch and sensors
// have theirs); its volume in cubic metres, 0 when none is drawn. The tractor change swaps
// /Tractor/Body for /Tractor/BigBody, and the voice follows.
float shown_body_m3(engine::World& world, SceneObject vehicle) {
    const engine::ObjectData* o = world.get(vehicle);
    float largest = 0;
    auto consider = [&](const engine::ObjectData& d) {
        if (!d.renderer || !d.renderer->enabled || d.renderer->model.empty()) return;
        const Vec3& s = d.renderer->size;
        largest = std::max(largest, std::fabs(s.x * s.y * s.z));
    };
    consider(*o);
    for (std::uint32_t child : o->children) {
        const engine::ObjectData& c = world.slot(child);
        if (c.alive && !c.destroyed && c.active_self && c.tag == "Untagged") consider(c);
    }
    return largest;
}
} // namespace

SdlAudioDevice::SdlAudioDevice(engine::Runtime& rt, std::string assets_dir)
    : rt_(rt), assets_(assets_dir.empty() ? std::string("assets") : std::move(assets_dir)) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_UnregisterAllEffects(kEngineChannel);
    for (auto& [id, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    if (engine_chunk_) Mix_FreeChunk(engine_chunk_);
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
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kEngineChannel + 1);
    Mix_QuerySpec(&rate_, &format_, &channels_);
    open_ = true;
    start_engine();
    return true;
}

void SdlAudioDevice::report(const std::string& clip, const std::string& why) {
    if (std::find(reported_.begin(), reported_.end(), clip) != reported_.end()) return;
    reported_.push_back(clip);
    std::string line = "Sound '" + clip + "' couldn't be played: " + why;
    hb::log(line);
    notices_.push_back(line);
}

std::vector<std::string> SdlAudioDevice::take_notices() {
    return std::exchange(notices_, {});
}

// The engine's loop is decoded by the mixer into the device's own format; its first
// channel is the mono loop the engine reads.
void SdlAudioDevice::start_engine() {
    std::string path = (fs::path(assets_) / "audio" / "engine.wav").string(), error;
    Mix_Chunk* loop = load_sound(fs::path("audio") / "engine.wav", error);
    if (!loop) {
        report("engine", error);
        return;
    }
    int sample_bytes = SDL_AUDIO_BITSIZE(format_) / 8;
    int frame_bytes = sample_bytes * std::max(1, channels_);
    bool usable = format_ == AUDIO_S16SYS || format_ == AUDIO_F32SYS;
    std::vector<float> mono;
    for (Uint32 at = 0; usable && at + static_cast<Uint32>(frame_bytes) <= loop->alen; at += frame_bytes) {
        if (format_ == AUDIO_S16SYS) {
            Sint16 s;
            std::memcpy(&s, loop->abuf + at, sizeof s);
            mono.push_back(static_cast<float>(s) / 32768.0f);
        } else {
            float f;
            std::memcpy(&f, loop->abuf + at, sizeof f);
            mono.push_back(f);
        }
    }
    Mix_FreeChunk(loop);
    if (mono.empty()) {
        report("engine", path + ": no samples in a format the engine can read");
        return;
    }
    engine_ = std::make_unique<EngineSound>(std::move(mono), rate_, rate_);
    engine_bed_.assign(static_cast<std::size_t>(frame_bytes) * 1024, 0);
    engine_chunk_ = Mix_QuickLoad_RAW(engine_bed_.data(), static_cast<Uint32>(engine_bed_.size()));
    if (!engine_chunk_ || Mix_PlayChannel(kEngineChannel, engine_chunk_, -1) < 0 ||
        Mix_RegisterEffect(kEngineChannel, &SdlAudioDevice::mix_engine, nullptr, this) == 0) {
        report("engine", std::string("the mixer would not play it: ") + Mix_GetError());
        Mix_HaltChannel(kEngineChannel);
        engine_.reset();
        return;
    }
    if (paused_) Mix_Pause(kEngineChannel);
}

void SdlAudioDevice::mix_engine(int, void* stream, int len, void* self) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    int channels = std::max(1, device->channels_);
    if (device->format_ == AUDIO_S16SYS)
        device->engine_->render(static_cast<std::int16_t*>(stream), len / (2 * channels), channels);
    else
        device->engine_->render(static_cast<float*>(stream), len / (4 * channels), channels);
}

void SdlAudioDevice::follow_vehicle(SceneObject vehicle) {
    if (!engine_) return;
    const engine::ObjectData* o = rt_.world().get(vehicle);
    EngineTone t{1, 0};
    if (o && o->vehicle) {
        const engine::VehicleData& v = *o->vehicle;
        // A held vehicle (frozen by the game) idles whatever the controls say.
        t = EngineSound::tone(v.speed_kmh, v.params.top_speed_kmh, v.enabled ? v.throttle : 0.0f);
        engine_voice_ = EngineSound::voice(v.params.mass, shown_body_m3(rt_.world(), vehicle));
        engine_->set_voice(engine_voice_);
    }
    engine_tone_ = t;
    engine_->set(t);
}

fs::path SdlAudioDevice::find_clip(AudioClip clip, std::string& error) const {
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
        // Whatever is there is opened, and refused if it is no regular file: a FIFO is
        // named as one, not as missing.
        if (fs::exists(p, ec)) return relative;
    }
    error = "no file " + file + " (looked in " + assets_ + ")";
    return {};
}

std::string SdlAudioDevice::resolve(AudioClip clip, std::string& error) const {
    fs::path relative = find_clip(clip, error);
    return relative.empty() ? std::string() : engine::inside_assets(assets_, relative, error).string();
}

Mix_Chunk* SdlAudioDevice::load_sound(const fs::path& relative, std::string& error) const {
    std::string why;
    std::optional<engine::SoundFile> sound = engine::SoundFile::open(assets_, relative, why);
    std::string path = (fs::path(assets_) / relative).string();
    if (!sound) {
        error = path + " " + why;
        return nullptr;
    }
    SDL_RWops* in = SDL_RWFromConstMem(sound->bytes().data(), static_cast<int>(sound->bytes().size()));
    Mix_Chunk* chunk = in ? Mix_LoadWAV_RW(in, 1) : nullptr;
    if (!chunk) error = path + ": " + Mix_GetError();
    return chunk;
}

Mix_Chunk* SdlAudioDevice::chunk_for(AudioClip clip) {
    if (auto it = chunks_.find(clip.id); it != chunks_.end()) return it->second;
    std::string error;
    fs::path relative = find_clip(clip, error);
    Mix_Chunk* chunk = relative.empty() ? nullptr : load_sound(relative, error);
    if (!chunk) report(clip.name(), error);
    chunks_[clip.id] = chunk;
    return chunk;
}

void SdlAudioDevice::play(AudioClip clip, SceneObject source) {
    if (!open_ || !clip) return;
    follow(rt_.listener); // a volume or pause set earlier in this frame already counts
    Mix_Chunk* chunk = chunk_for(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        // Every channel busy: the clip is dropped, as a phone drops voices. Anything else
        // is the mixer refusing the clip, which is worth saying once.
        if (Mix_Playing(-1) < kChannels) report(clip.name(), std::string("the mixer refused it: ") + Mix_GetError());
        return;
    }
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
