/*
 * Emits dust behind a vehicle's rear wheels, judged by how far it moved since the last call.
 * update turns that displacement into a speed, adds a fractional number of puffs to a running debt
 * and puts the whole ones into the given field. The position and the debt carry over between
 * calls, so it should run every frame; the early returns differ in which of the two they reset.
 */
#include "desktop/draw/wheel_dust.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
constexpr float longest_step = 2.0f;     // metres in one frame: more is a jump, not driving
constexpr float suspension_reach = 0.3f; // below the wheels' mounts at rest (the physics' own)
} // namespace

void WheelDust::update(engine::World& world, SceneObject vehicle, float seconds, ParticleField& field) {
    const engine::ObjectData* found = world.get(vehicle);
    std::uint32_t index = vehicle.index();
    if (!found || !found->vehicle || !world.active_in_hierarchy(index)) {
        known_ = false;
        return;
    }
    Vec3 at = world.world_position(index);
    // The generation is compared too, so a new object in a reused slot starts from its own
    // position.
    bool same = known_ && index_ == index && generation_ == vehicle.generation();
    index_ = index, generation_ = vehicle.generation(), known_ = true;
    Vec3 moved = at - last_;
    if (!same || seconds <= 0) {
        // When no time has passed, last_ stays, so any movement meanwhile counts in the next step.
        if (!same) last_ = at, carry_ = 0;
        return;
    }
    // Stored before the jump test, so the frame after a jump measures from the new place.
    last_ = at;
    float ground = std::sqrt(moved.x * moved.x + moved.z * moved.z);
    if (ground > longest_step) return;
    float kmh = ground / seconds * 3.6f;
    // Over the ground, not up or down it (a fall, a lift onto a trailer).
    if (kmh < least_kmh || std::fabs(moved.y) > ground) {
        carry_ = 0;
        return;
    }
    // Wet ground throws up none.
    if (field.raining()) {
        carry_ = 0;
        return;
    }
    float share = std::min(1.0f, (kmh - least_kmh) / (full_kmh - least_kmh));
    // At full speed a frame of 1/60 s adds 9 / 60 = 0.15, so a wheel gives a puff about every
    // seventh frame. At least_kmh the rate is 30 percent of that.
    carry_ += puffs_per_wheel * (0.3f + 0.7f * share) * seconds;
    int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    if (n == 0) return;

    const engine::VehicleParams& p = found->vehicle->params;
    Quat q = world.world_rotation(index);
    Vec3 s = world.world_scale(index);
    Vec3 back = rotate(q, {0, 0, -1});
    // moved / seconds is the velocity; the puffs take 15 percent of it.
    Vec3 drift = moved * (0.15f / seconds); // the air dragged along behind
    float foot = -(p.wheel_radius + suspension_reach) * s.y;
    for (float side : {-1.0f, 1.0f}) {
        Vec3 wheel = at + rotate(q, {side * p.half_track * s.x, foot, -p.half_wheelbase * s.z});
        for (int k = 0; k < n; ++k) {
            Particle d;
            d.position = wheel + back * uniform(0, 0.5f) + Vec3{uniform(-0.2f, 0.2f), 0.1f, uniform(-0.2f, 0.2f)};
            d.velocity = drift + Vec3{uniform(-0.35f, 0.35f), uniform(0.35f, 0.8f), uniform(-0.35f, 0.35f)};
            d.gravity = 0.15f;
            d.life = uniform(1.1f, 1.7f);
            d.size = uniform(0.25f, 0.4f);
            d.growth = 0.7f;
            d.color = {0.74f, 0.63f, 0.46f, 0.42f * (0.6f + 0.4f * share)};
            field.add(d);
        }
    }
}

} // namespace hb::desktop
