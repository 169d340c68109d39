#include "desktop/player/view_clearance.hpp"

#include <algorithm>

namespace hb::desktop {

View ViewClearance::keep_clear(const View& v, engine::World& world, const engine::BulletPhysics& physics) {
    const engine::ObjectData* cam = world.get(v.source);
    if (!cam || !cam->chase_camera || !world.get(cam->chase_camera->target)) return v;
    // From where the rig looks (a metre above the target), so that the vehicle's own wheels
    // standing on the ground never count as the ground between.
    Vec3 from = world.world_position(cam->chase_camera->target.index()) + Vec3{0, engine::ChaseCameraRig::look_above, 0};
    Vec3 line = v.eye - from;
    float d = length(line);
    if (!(d > margin)) return v;
    float clear = physics.clear_sight(from, v.eye);
    if (clear >= 1.0f) return v;
    View out = v;
    out.eye = from + line * std::max(0.0f, (clear * d - margin) / d);
    return out;
}

} // namespace hb::desktop
