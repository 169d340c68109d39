#pragma once
// The particles the player draws for the scenes' emitters, simulated here (the game only
// plays and stops emitters). An emitter emits while it is playing and its object is active
// in the hierarchy; what it looks like follows its object's name (first match, any case):
//   "grain", "wheat", "seed"                -> golden grain pouring out along its +Z
//   "spray", "water", "sprinkl"             -> a fine blue-white spray along its +Z
//   "thresh", "straw", "chaff", "dust"      -> a drifting cloud of chaff
//   "pickup", "collect", "sparkle", "effect" -> a burst of sparkles, then a trickle
//   anything else                           -> soft white puffs
// Rain: an object whose name starts with "Rain" or whose tag is "Rain", carrying a particle
// emitter, rains over the whole view while it is active in the hierarchy and its emitter
// is playing or set to play on awake (weather is switched on by activating the object).
// Particles move in game time, so they hold still while the game is paused.
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "engine/core/world.hpp"

namespace hb::desktop {

enum class ParticleStyle { Grain, Spray, Threshing, Pickup, Puff, Rain };

// The style an emitter's object gets from its name and tag.
ParticleStyle particle_style(std::string_view name, std::string_view tag);

struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 1, size = 0.1f, growth = 0;
    Color color;
    float gravity = 0;
};

struct RainDrop {
    Vec3 position;
};

class ParticleField {
public:
    static constexpr int rain_drops = 1800;
    static constexpr std::size_t max_particles = 6000;

    // Moves particles on by `seconds` of game time and emits from the playing emitters;
    // rain falls in a box around `eye`.
    void update(engine::World& world, float seconds, Vec3 eye);
    void clear();
    // One more particle from the player's own effects (wheel_dust.hpp); none past max_particles.
    void add(const Particle& p) {
        if (particles_.size() < max_particles) particles_.push_back(p);
    }

    const std::vector<Particle>& particles() const { return particles_; }
    const std::vector<RainDrop>& rain() const { return rain_; }
    bool raining() const { return raining_; }
    Vec3 rain_velocity() const { return {1.5f, -16.0f, 0.5f}; }

private:
    struct Emitter {
        std::uint32_t index = 0, generation = 0;
        ParticleStyle style = ParticleStyle::Puff;
        float carry = 0; // fractional particles owed
        bool was_playing = false;
        bool seen = false;
    };
    Emitter& emitter_for(engine::World& world, std::uint32_t index);
    void emit(const Emitter& e, Vec3 at, Vec3 forward, int count);
    void update_rain(float seconds, Vec3 eye);
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

    std::vector<Emitter> emitters_;
    std::vector<Particle> particles_;
    std::vector<RainDrop> rain_;
    bool raining_ = false;
    std::mt19937 random_{7};
};

} // namespace hb::desktop
