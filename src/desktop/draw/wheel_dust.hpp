#pragma once
// Dust the driven vehicle's rear wheels throw up as it drives: light brown puffs that rise a
// little, spread and fade, more the faster it goes, none below `least_kmh` (measured from how
// far the vehicle moved over the ground since the last frame, so it holds still while the
// game is paused and a respawn's jump throws none). The rear wheels stand where the vehicle's
// parameters put them: half its wheelbase behind its centre, half its track to either side,
// on the ground under the suspension. None while it rains (wet ground). Only drawing: the game never sees these
// particles.
#include <cstdint>
#include <random>

#include "desktop/draw/particle_field.hpp"

namespace hb::desktop {

class WheelDust {
public:
    static constexpr float least_kmh = 4;
    static constexpr float full_kmh = 15;       // as much dust as there will be from here on
    static constexpr float puffs_per_wheel = 9; // a second, at full_kmh

    // Emits into `field` for `seconds` of game time in which `vehicle` (empty: none) drove on.
    void update(engine::World& world, SceneObject vehicle, float seconds, ParticleField& field);

private:
    std::uint32_t index_ = 0, generation_ = 0;
    bool known_ = false;
    Vec3 last_;
    float carry_ = 0; // puffs owed to each wheel
    std::mt19937 random_{11};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }
};

} // namespace hb::desktop
