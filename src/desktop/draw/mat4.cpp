/*
 * Builds the renderer's camera and light matrices. A product a * b applies b first, so projection
 * times view takes a world point to clip space, and transform_point leaves the divide by w to its
 * caller.
 */
#include "desktop/draw/mat4.hpp"

#include <cmath>

namespace hb::desktop {

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Vec4 transform_point(const Mat4& m, Vec3 p) {
    return {m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3),
            m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3),
            m.at(2, 0) * p.x + m.at(2, 1) * p.y + m.at(2, 2) * p.z + m.at(2, 3),
            m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3)};
}

Mat4 perspective(float fov_y_degrees, float aspect, float n, float f) {
    // Degrees times pi / 360 is half the angle in radians: 90 degrees gives tan(45°), so t is 1.
    float t = 1.0f / std::tan(fov_y_degrees * 3.14159265f / 360.0f);
    Mat4 r;
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    // Clears the identity's 1, so that w is just -z, the distance ahead of the eye; a point at -n
    // then gets depth -n / n = -1.
    r.at(3, 3) = 0;
    return r;
}

Mat4 orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 m;
    m.at(0, 0) = 2 / (r - l);
    m.at(1, 1) = 2 / (t - b);
    m.at(2, 2) = -2 / (f - n);
    m.at(0, 3) = -(r + l) / (r - l);
    m.at(1, 3) = -(t + b) / (t - b);
    m.at(2, 3) = -(f + n) / (f - n);
    return m;
}

Mat4 view_from(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
    Mat4 m;
    Vec3 rows[3] = {right, up, forward * -1.0f};
    for (int row = 0; row < 3; ++row) {
        m.at(row, 0) = rows[row].x;
        m.at(row, 1) = rows[row].y;
        m.at(row, 2) = rows[row].z;
        // Moves the eye to the origin, measured along the rotated axes.
        m.at(row, 3) = -dot(rows[row], eye);
    }
    return m;
}

} // namespace hb::desktop
