/*
 * Works out the eye and axes each frame is drawn from. update picks the camera object and takes
 * one of three ways: a fixed view when there is none, the object's own transform when it has no
 * live chase target, or the chase view with the player's turn and zoom laid on top. Turn and zoom
 * are kept between frames, so control should run before the update that is to show them. The eased
 * eye is forgotten whenever the view is not following, so following starts afresh in place.
 */
#include "desktop/draw/view_camera.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
View from_rotation(Vec3 eye, Quat q) {
    View v;
    v.eye = eye;
    v.right = rotate(q, {1, 0, 0});
    v.up = rotate(q, {0, 1, 0});
    v.forward = rotate(q, {0, 0, 1});
    return v;
}
// The rig's own rule (engine::ChaseCameraRig): a metre up, this share of the distance ahead.
constexpr float look_above = 1.0f, look_ahead = 0.375f;

float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
} // namespace

SceneObject ViewCamera::find_camera(engine::World& world) {
    SceneObject found;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !(o.camera || o.chase_camera)) continue;
        // No early return: a later match replaces an earlier one, so the last wins.
        if (world.active_in_hierarchy(i)) found = world.handle(i);
    }
    return found;
}

void ViewCamera::control(const ViewControl& c) {
    // Reset first, so a turn or zoom in the same control still applies on top.
    if (c.recentre) {
        turn_ = 0;
        zoom_ = 1;
    }
    float turn = finite_or(c.turn_degrees, 0);
    if (turn != 0) {
        // Wrapped to -180..180, so settling takes the short way back: 170 + 20 becomes -170.
        turn_ = std::remainder(turn_ + turn, 360.0f);
        untouched_ = 0;
    }
    float zoom = finite_or(c.zoom, 1);
    // Zooms multiply up to the limits: 1.5 times 1.2 would be 1.8 and stays at 1.6. Zero and
    // negative factors are ignored.
    if (zoom > 0 && zoom != 1) zoom_ = std::clamp(zoom_ * zoom, closest, furthest);
}

// Once the vehicle drives on and the player has left the view alone, a turned view swings
// back behind it (a player steering by a side view would otherwise be lost).
void ViewCamera::settle(engine::World& world, SceneObject target, float seconds) {
    float dt = std::max(0.0f, seconds);
    untouched_ += dt;
    if (turn_ == 0 || untouched_ < settle_after) return;
    float speed = 0;
    // The target may be a part of the vehicle, so its parents are searched too; index 0 ends the
    // walk. Without a vehicle the speed stays 0 and the turn is kept.
    for (std::uint32_t i = target.index(); i != 0; i = world.slot(i).parent)
        if (const auto& v = world.slot(i).vehicle) {
            speed = std::fabs(v->speed_kmh);
            break;
        }
    if (speed < settle_speed_kmh) return;
    float step = settle_rate * dt;
    // A frame of 1/60 s takes off 1.5 degrees. A remainder within one step becomes exactly 0,
    // which the tests for an unturned view rely on.
    turn_ = std::fabs(turn_) <= step ? 0.0f : turn_ - std::copysign(step, turn_);
}

View ViewCamera::chase_view(engine::Runtime& rt, SceneObject cam, float seconds) {
    engine::World& world = rt.world();
    const engine::ChaseCameraData& chase = *world.get(cam)->chase_camera;
    SceneObject target = chase.target;
    if (rt.physics()) {
        have_follow_ = false;
        return from_rotation(world.world_position(cam.index()), world.world_rotation(cam.index()));
    }
    Vec3 t = world.world_position(target.index());
    Vec3 ahead = rotate(world.world_rotation(target.index()), {0, 0, 1});
    // The heading is flattened so that the target's pitch does not raise or sink the eye. A target
    // pointing straight up leaves almost no length to divide by, so +Z stands in.
    ahead.y = 0;
    float l = length(ahead);
    ahead = l > 1e-4f ? ahead * (1.0f / l) : Vec3{0, 0, 1};
    Vec3 wanted = t - ahead * chase.distance + Vec3{0, chase.height, 0};
    if (!have_follow_ || followed_rig_ != cam || followed_target_ != target) {
        follow_eye_ = wanted; // a new rig or target: start in place, not swept across the field
        followed_rig_ = cam;
        followed_target_ = target;
        have_follow_ = true;
    } else {
        // The exponential makes the easing independent of the frame rate: two short steps cover
        // the same share as one of their sum. With smoothing 5 and 0.1 s, k is about 0.39; with no
        // time passed it is 0 and the eye holds still.
        float k = 1.0f - std::exp(-chase.smoothing * (seconds > 0 ? seconds : 0));
        follow_eye_ = follow_eye_ + (wanted - follow_eye_) * k;
    }
    Vec3 look = t + ahead * (chase.distance * look_ahead) + Vec3{0, look_above, 0} - follow_eye_;
    View v = from_rotation(follow_eye_, look_rotation(look, {0, 1, 0}, world.world_rotation(cam.index())));
    v.following = true;
    return v;
}

View ViewCamera::update(engine::Runtime& rt, float seconds) {
    engine::World& world = rt.world();
    SceneObject cam = find_camera(world);
    const engine::ObjectData* o = world.get(cam);
    if (!o) {
        have_follow_ = false;
        View v = from_rotation({0, 6, -12}, look_rotation(Vec3{0, -6, 12}, {0, 1, 0}, {}));
        return v;
    }
    SceneObject target = o->chase_camera ? o->chase_camera->target : SceneObject();
    // chase_view uses the chase data and the target without checking them, so both must be present
    // past this point.
    if (!o->chase_camera || !world.get(target)) {
        have_follow_ = false;
        View v = from_rotation(world.world_position(cam.index()), world.world_rotation(cam.index()));
        v.source = cam;
        return v;
    }
    View v = chase_view(rt, cam, seconds);
    v.source = cam;
    settle(world, target, seconds);
    if (turn_ == 0 && zoom_ == 1) return v;

    // Turned about the vertical through the target, nearer or further along the line to it.
    Vec3 pivot = world.world_position(target.index());
    Quat turn = from_euler_degrees({0, turn_, 0});
    // Only the offset from the target is scaled: at zoom 0.5 an unturned offset of (0, 3, -8)
    // becomes (0, 1.5, -4).
    Vec3 eye = pivot + rotate(turn, (v.eye - pivot) * zoom_);
    if (!std::isfinite(eye.x) || !std::isfinite(eye.y) || !std::isfinite(eye.z)) return v;
    v.eye = eye;
    v.right = rotate(turn, v.right);
    v.up = rotate(turn, v.up);
    v.forward = rotate(turn, v.forward);
    return v;
}

} // namespace hb::desktop
