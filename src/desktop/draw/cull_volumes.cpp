#include "desktop/draw/cull_volumes.hpp"

#include <cmath>

namespace hb::desktop {

namespace {

Vec3 unit(Vec3 v) {
    float l = length(v);
    return l > 0 ? v * (1 / l) : v;
}

} // namespace

CullVolumes::CullVolumes(const View& view, float aspect, const LightBox& light)
    : eye_(view.eye), forward_(view.forward), near_(view.near_plane), far_(view.far_plane), light_(light) {
    float ty = std::tan(view.fov_y_degrees * 3.14159265f / 360.0f);
    float tx = ty * aspect;
    // A plane through the eye and the edge direction forward + right * tx faces inward
    // along forward * tx - right (and likewise for the other three edges).
    sides_[0] = unit(view.forward * tx - view.right);
    sides_[1] = unit(view.forward * tx + view.right);
    sides_[2] = unit(view.forward * ty - view.up);
    sides_[3] = unit(view.forward * ty + view.up);
}

bool CullVolumes::in_view(Vec3 c, float r) const {
    Vec3 d = c - eye_;
    float z = dot(d, forward_);
    if (z < near_ - r || z > far_ + r) return false;
    for (const Vec3& n : sides_)
        if (dot(d, n) < -r) return false;
    return true;
}

bool CullVolumes::in_light(Vec3 c, float r) const {
    Vec3 d = c - light_.eye;
    float w = light_.half_width + r;
    float z = dot(d, light_.f);
    return std::fabs(dot(d, light_.right)) <= w && std::fabs(dot(d, light_.up)) <= w && z >= light_.near_plane - r &&
           z <= light_.far_plane + r;
}

} // namespace hb::desktop
