/*
 * Moves each chase camera towards a point behind and above its target, then turns it to look ahead
 * of the target. Each rig remembers its last target and flat heading between updates, and a
 * cleared placed flag makes the next move a jump instead of an eased one.
 */
#include "engine/physics/chase_camera_rig.hpp"

#include <algorithm>
#include <cmath>

namespace hb::engine {

namespace {
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// The finite test comes first because std::max(NaN, 0.0f) would return the NaN.
float non_negative(float v, float fallback) {
    return std::isfinite(v) ? std::max(v, 0.0f) : fallback;
}
} // namespace

void ChaseCameraRig::add(std::uint32_t object) {
    SceneObject h = world_.handle(object);
    const ObjectData* o = world_.get(h);
    if (!o || !o->chase_camera) return;
    for (const Rig& r : rigs_)
        if (r.camera == h) return;
    rigs_.push_back({h, {}, {0, 0, 1}, false});
}

void ChaseCameraRig::update(float seconds) {
    std::erase_if(rigs_, [&](const Rig& r) { return !world_.get(r.camera); });
    for (Rig& r : rigs_) {
        const ObjectData* cam = world_.get(r.camera);
        if (!cam || !cam->chase_camera) continue;
        const ChaseCameraData& c = *cam->chase_camera;
        if (!world_.get(c.target)) continue;
        if (!(c.target == r.target)) {
            r.target = c.target;
            r.placed = false;
        }
        std::uint32_t t = c.target.index();
        Vec3 at = world_.world_position(t);
        Vec3 forward = rotate(world_.world_rotation(t), {0, 0, 1});
        Vec3 flat{forward.x, 0, forward.z};
        // A target pointing straight up or down keeps the last heading.
        if (float l = length(flat); l > 1e-3f && std::isfinite(l)) {
            Vec3 heading = flat * (1.0f / l);
            // Both headings are unit vectors, so the dot product is the cosine of the turn: 30
            // degrees gives 0.87, below cos 20° = 0.94, and cuts.
            if (dot(heading, r.heading) < std::cos(cut_turn_degrees * 3.14159265f / 180.0f)) r.placed = false;
            r.heading = heading;
        }
        float distance = non_negative(c.distance, 8);
        Vec3 wanted = at - r.heading * distance + Vec3{0, non_negative(c.height, 3.5f), 0};
        // Leaves the camera where it is; placed is not set yet, so a pending cut waits for the
        // next usable position.
        if (!finite(wanted)) continue;
        std::uint32_t i = r.camera.index();
        Vec3 now = world_.world_position(i);
        Vec3 next = wanted;
        float smoothing = non_negative(c.smoothing, 4);
        if (r.placed && smoothing > 0 && finite(now)) {
            // Exponential easing makes the result independent of step length for a still target:
            // smoothing 4 over 0.1 s covers 33% of the gap, as two steps of 0.05 s do.
            float k = 1.0f - std::exp(-smoothing * std::max(seconds, 0.0f));
            next = now + (wanted - now) * k;
        }
        r.placed = true;
        world_.set_world_position(i, next);
        // Looking straight down (or at itself) has no rotation: look_rotation keeps the old one.
        Vec3 look = at + r.heading * (distance * look_ahead) + Vec3{0, look_above, 0} - next;
        world_.set_world_rotation(i, look_rotation(look, {0, 1, 0}, world_.world_rotation(i)));
    }
}

} // namespace hb::engine
