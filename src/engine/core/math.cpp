/*
 * Does the vector and quaternion arithmetic for turning, aiming and blending rotations. rotate and
 * angle_between expect unit quaternions; look_rotation and slerp pass what they compute through
 * normalized, which hands back a given fallback when the length is unusable. A product a * b turns
 * by b first, then by a, and from_euler_degrees relies on that order.
 */
#include "platform/math.hpp"

#include <algorithm>
#include <cmath>

namespace hb {

namespace {
constexpr float pi = 3.14159265358979f;
constexpr float rad = pi / 180.0f;
Vec3 unit(Vec3 v) {
    float l = length(v);
    return l > 0 ? v * (1.0f / l) : Vec3{};
}
} // namespace

float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q * v * inverse(q) for a unit q. A quarter turn about y takes (0, 0, 1) to v + (1, 0, 0)
// + (0, 0, -1) = (1, 0, 0).
Vec3 rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Quat inverse(Quat q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n <= 0) return {};
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat normalized(Quat q, Quat fallback) {
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Negated so that a NaN length, which fails `n > 1e-12f`, also gives the fallback.
    if (!(n > 1e-12f) || !std::isfinite(n)) return fallback;
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Quat look_rotation(Vec3 forward, Vec3 up, Quat current) {
    if (!(length(forward) > 1e-6f)) return current;
    Vec3 z = unit(forward);
    Vec3 x = cross(up, z);
    // An `up` parallel to `forward` leaves no sideways axis, so the current rotation stays.
    if (!(length(x) > 1e-6f)) return current;
    x = unit(x);
    Vec3 y = cross(z, x);
    // Rotation matrix columns x, y, z to quaternion.
    float m00 = x.x, m01 = y.x, m02 = z.x;
    float m10 = x.y, m11 = y.y, m12 = z.y;
    float m20 = x.z, m21 = y.z, m22 = z.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches keep the divisor s well away from zero. A half turn about y has trace -1 and
    // m11 = 1, so s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return normalized(q, current);
}

Quat slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping one takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations bring sin(theta) close to zero, so they are blended linearly.
    if (d > 0.9995f) {
        return normalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t},
                          a);
    }
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return normalized({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}, a);
}

float angle_between(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) / rad;
}

Quat from_euler_degrees(Vec3 e) {
    auto axis = [](Vec3 ax, float deg) {
        float h = deg * rad * 0.5f;
        float s = std::sin(h);
        return Quat{ax.x * s, ax.y * s, ax.z * s, std::cos(h)};
    };
    // Applied about z, then x, then y, all in world axes.
    return axis({0, 1, 0}, e.y) * axis({1, 0, 0}, e.x) * axis({0, 0, 1}, e.z);
}

// Facing +z gives 0, facing +x gives 90.
float yaw_degrees(Quat q) {
    Vec3 f = rotate(q, {0, 0, 1});
    return std::atan2(f.x, f.z) / rad;
}

} // namespace hb
