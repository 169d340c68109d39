#include "desktop/player/engine_sound.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
constexpr float kGlideSeconds = 0.08f;
// The small tractor, whose engine the loop is: 2.5 t under a 28.8 m3 body.
const float kSmallTractorSize = std::cbrt(2.5f * 28.8f);
constexpr float kPi = 3.14159265f;

float read(const std::vector<float>& loop, double pos) {
    std::size_t n = loop.size();
    auto i = static_cast<std::size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(i));
    return loop[i % n] + (loop[(i + 1) % n] - loop[i % n]) * frac;
}
} // namespace

EngineVoice EngineSound::voice(float mass_kg, float body_m3) {
    if (!std::isfinite(mass_kg) || !std::isfinite(body_m3) || mass_kg <= 0 || body_m3 <= 0) return {};
    float size = std::cbrt(mass_kg / 1000.0f * body_m3);
    // A machine twice the small tractor's size turns its engine at about half the speed;
    // the heavier ones' sound is more of the low rumble.
    float pitch = std::clamp(kSmallTractorSize / size, 0.5f, 1.25f);
    return EngineVoice{pitch, std::clamp((1.0f - pitch) / 0.4f, 0.0f, 1.0f)};
}

EngineTone EngineSound::tone(float speed_kmh, float top_kmh, float throttle) {
    float top = top_kmh > 1 ? top_kmh : 25.0f;
    float s = std::isfinite(speed_kmh) ? std::clamp(std::fabs(speed_kmh) / top, 0.0f, 1.0f) : 0.0f;
    float load = std::isfinite(throttle) ? std::clamp(std::fabs(throttle), 0.0f, 1.0f) : 0.0f;
    // Idle is the loop as recorded; flat out with the throttle down it runs about 2.4
    // times as fast. Loudness follows the same way but stays under the effects.
    return EngineTone{1.0f + 1.1f * s + 0.3f * load, idle_gain + 0.25f * s + 0.15f * load};
}

EngineSound::EngineSound(std::vector<float> loop, int loop_rate, int out_rate)
    : loop_(std::move(loop)), step_(static_cast<double>(loop_rate) / std::max(1, out_rate)), out_rate_(std::max(1, out_rate)),
      glide_(1.0f - std::exp(-1.0f / (kGlideSeconds * static_cast<float>(std::max(1, out_rate))))) {
    if (loop_.empty()) loop_.push_back(0);
}

void EngineSound::set(EngineTone t) {
    target_rate_.store(std::clamp(t.rate, 0.25f, 4.0f), std::memory_order_relaxed);
    target_gain_.store(std::clamp(t.gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

void EngineSound::set_voice(EngineVoice v) {
    target_pitch_.store(std::isfinite(v.pitch) ? std::clamp(v.pitch, 0.25f, 2.0f) : 1.0f, std::memory_order_relaxed);
    target_weight_.store(std::isfinite(v.weight) ? std::clamp(v.weight, 0.0f, 1.0f) : 0.0f, std::memory_order_relaxed);
}

float EngineSound::next() {
    rate_ += (target_rate_.load(std::memory_order_relaxed) - rate_) * glide_;
    gain_ += (target_gain_.load(std::memory_order_relaxed) - gain_) * glide_;
    pitch_ += (target_pitch_.load(std::memory_order_relaxed) - pitch_) * glide_;
    weight_ += (target_weight_.load(std::memory_order_relaxed) - weight_) * glide_;
    auto n = static_cast<double>(loop_.size());
    float v = read(loop_, pos_);
    pos_ += step_ * rate_ * pitch_;
    if (pos_ >= n) pos_ -= n;
    if (weight_ > 1e-3f) {
        // The rumble: the loop an octave below under it, and the top taken off (a one-pole
        // low-pass from 7.2 kHz for a light voice down to 1.2 kHz for the heaviest).
        float sub = read(loop_, sub_pos_);
        v = v * (1.0f - 0.4f * weight_) + sub * 0.6f * weight_;
        float cutoff = 1200.0f + 6000.0f * (1.0f - weight_);
        float a = 1.0f - std::exp(-2.0f * kPi * cutoff / static_cast<float>(out_rate_));
        low_ += (v - low_) * a;
        v = low_ * (1.0f + 0.5f * weight_); // as loud as the light voice, for less top
    } else {
        low_ = v;
    }
    sub_pos_ += step_ * rate_ * pitch_ * 0.5;
    if (sub_pos_ >= n) sub_pos_ -= n;
    return v * gain_;
}

void EngineSound::render(float* out, int frames, int channels) {
    for (int f = 0; f < frames; ++f) {
        float v = next();
        for (int c = 0; c < channels; ++c)
            *out++ = v;
    }
}

void EngineSound::render(std::int16_t* out, int frames, int channels) {
    for (int f = 0; f < frames; ++f) {
        float v = std::clamp(next(), -1.0f, 1.0f);
        auto s = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        for (int c = 0; c < channels; ++c)
            *out++ = s;
    }
}

} // namespace hb::desktop
