#include "desktop/draw/view_camera.hpp"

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
} // namespace

SceneObject ViewCamera::find_camera(engine::World& world) {
    SceneObject found;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !(o.camera || o.chase_camera)) continue;
        if (world.active_in_hierarchy(i)) found = world.handle(i);
    }
    return found;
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
    if (!o->chase_camera || rt.physics() || !world.get(target)) {
        have_follow_ = false;
        View v = from_rotation(world.world_position(cam.index()), world.world_rotation(cam.index()));
        v.source = cam;
        return v;
    }

    const engine::ChaseCameraData& chase = *o->chase_camera;
    Vec3 t = world.world_position(target.index());
    Vec3 ahead = rotate(world.world_rotation(target.index()), {0, 0, 1});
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
        float k = 1.0f - std::exp(-chase.smoothing * (seconds > 0 ? seconds : 0));
        follow_eye_ = follow_eye_ + (wanted - follow_eye_) * k;
    }
    Vec3 look = t + Vec3{0, 1, 0} - follow_eye_;
    View v = from_rotation(follow_eye_, look_rotation(look, {0, 1, 0}, world.world_rotation(cam.index())));
    v.source = cam;
    v.following = true;
    return v;
}

} // namespace hb::desktop
