#pragma once
// The driven vehicle's engine: a one-second loop of the engine at idle (audio/engine.wav)
// played round and round, faster and louder with the vehicle's speed and throttle. The
// loop is read at a changing rate, so pitch and the firing beat rise together as a real
// engine's do; both glide to each new setting in a few hundredths of a second, so no step
// of the game's frame is heard.
//
// Each machine has its own voice (EngineVoice): the bigger and heavier it is, the lower and
// darker its engine, read from what the scene says of it (EngineSound::voice).
//
// The player's sound device plays it on a mixer channel of its own, so the listener's
// volume and pause (the "Sound" setting, the pause panel, the game in the background)
// hush it exactly as they hush every clip.
#include <atomic>
#include <cstdint>
#include <vector>

namespace hb::desktop {

struct EngineTone {
    float rate = 1; // playback speed of the idle loop: 1 at idle
    float gain = 0; // 0 to 1
};

// How a machine's engine sounds whatever its speed: the small tractor is the loop as
// recorded.
struct EngineVoice {
    float pitch = 1;  // the loop's speed at idle: below 1 a bigger engine, firing slower
    float weight = 0; // 0 to 1: how much of the sound is low rumble (darker, an octave below)
};

class EngineSound {
public:
    // The voice of a machine of `mass_kg` whose shown body fills `body_m3`: its engine's
    // size goes with the cube root of the two (mass times bulk), measured against the
    // small tractor's 2.5 t under a 28.8 m3 body. Nonsense gives the small tractor's voice.
    static EngineVoice voice(float mass_kg, float body_m3);

    // The tone at `speed_kmh` (either direction) of a vehicle whose top speed is `top_kmh`,
    // with `throttle` in -1..1 (reversing works the engine as hard as going forward).
    static EngineTone tone(float speed_kmh, float top_kmh, float throttle);
    static constexpr float idle_gain = 0.2f;

    // `loop`: mono samples of the idle loop at `loop_rate` Hz; played out at `out_rate` Hz.
    EngineSound(std::vector<float> loop, int loop_rate, int out_rate);

    // Main thread: the tone to glide to, and the voice of the machine driven.
    void set(EngineTone t);
    void set_voice(EngineVoice v);
    // Audio thread: the next `frames` frames, `channels` interleaved samples each.
    void render(float* out, int frames, int channels);
    void render(std::int16_t* out, int frames, int channels);

private:
    float next();

    std::vector<float> loop_;
    double step_; // loop samples per output sample at rate 1
    int out_rate_;
    float glide_; // per-sample share of the way to the target
    double pos_ = 0, sub_pos_ = 0; // the loop as read, and an octave below
    float rate_ = 1, gain_ = 0, pitch_ = 1, weight_ = 0; // where the glide is; audio thread only
    float low_ = 0;                                      // the darkening filter's state
    std::atomic<float> target_rate_{1}, target_gain_{0}, target_pitch_{1}, target_weight_{0};
};

} // namespace hb::desktop
