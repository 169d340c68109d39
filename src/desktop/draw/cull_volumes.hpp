#pragma once
// What each pass can see, so that the renderer sends it only those instances: the view's
// frustum (out to the far plane) for the lit pass, and the sun's shadow box (the square the
// shadow map covers, from the light's near to its far plane) for the shadow pass. Each
// instance is tested as a bounding sphere; a sphere that touches a volume is drawn in it.
#include "desktop/draw/view_camera.hpp"

namespace hb::desktop {

// The sun's orthographic box: its eye, its axes (f along the light) and its extent.
struct LightBox {
    Vec3 eye, right, up, f;
    float half_width = 45, near_plane = 1, far_plane = 260;
};

class CullVolumes {
public:
    CullVolumes() = default;
    CullVolumes(const View& view, float aspect, const LightBox& light);

    bool in_view(Vec3 centre, float radius) const;
    bool in_light(Vec3 centre, float radius) const;

private:
    Vec3 eye_, forward_;
    Vec3 sides_[4]; // inward normals of the frustum's side planes through the eye
    float near_ = 0.3f, far_ = 1000;
    LightBox light_;
};

} // namespace hb::desktop
