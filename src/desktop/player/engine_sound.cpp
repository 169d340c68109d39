#include "desktop/player/engine_sound.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
constexpr float kGlideSeconds = 0.08f;
} // namespace

EngineTone EngineSound::tone(float speed_kmh, float top_kmh, float throttle) {
    float top = top_kmh > 1 ? top_kmh : 25.0f;
    float s = std::isfinite(speed_kmh) ? std::clamp(std::fabs(speed_kmh) / top, 0.0f, 1.0f) : 0.0f;
    float load = std::isfinite(throttle) ? std::clamp(std::fabs(throttle), 0.0f, 1.0f) : 0.0f;
    // Idle is the loop as recorded; flat out with the throttle down it runs about 2.4
    // times as fast. Loudness follows the same way but stays under the effects.
    return EngineTone{1.0f + 1.1f * s + 0.3f * load, idle_gain + 0.25f * s + 0.15f * load};
}

EngineSound::EngineSound(std::vector<float> loop, int loop_rate, int out_rate)
    : loop_(std::move(loop)), step_(static_cast<double>(loop_rate) / std::max(1, out_rate)),
      glide_(1.0f - std::exp(-1.0f / (kGlideSeconds * static_cast<float>(std::max(1, out_rate))))) {
    if (loop_.empty()) loop_.push_back(0);
}

void EngineSound::set(EngineTone t) {
    target_rate_.store(std::clamp(t.rate, 0.25f, 4.0f), std::memory_order_relaxed);
    target_gain_.store(std::clamp(t.gain, 0.0f, 1.0f), std::memory_order_relaxed);
}

float EngineSound::next() {
    float rate = target_rate_.load(std::memory_order_relaxed);
    float gain = target_gain_.load(std::memory_order_relaxed);
    rate_ += (rate - rate_) * glide_;
    gain_ += (gain - gain_) * glide_;
    std::size_t n = loop_.size();
    auto i = static_cast<std::size_t>(pos_);
    float frac = static_cast<float>(pos_ - static_cast<double>(i));
    float v = loop_[i % n] + (loop_[(i + 1) % n] - loop_[i % n]) * frac;
    pos_ += step_ * rate_;
    if (pos_ >= static_cast<double>(n)) pos_ -= static_cast<double>(n);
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
