#pragma once
// The 4x4 matrices of the renderer, column-major as OpenGL reads them.
#include "platform/math.hpp"

namespace hb::desktop {

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

Vec4 transform_point(const Mat4& m, Vec3 p);

// Vertical field of view in degrees; depth maps to GL's [-1, 1].
Mat4 perspective(float fov_y_degrees, float aspect, float near_plane, float far_plane);
Mat4 orthographic(float left, float right, float bottom, float top, float near_plane, float far_plane);
// From the world (+Y up, +Z forward, +X right, as scenes are written) to GL's eye space,
// which looks down -Z: the eye's forward becomes -Z and its right stays +X, so nothing
// is mirrored on screen. This flips handedness, which is why front faces wind clockwise.
Mat4 view_from(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward);

} // namespace hb::desktop
