#pragma once
// Small value types for positions and rotations. World up is +Y; forward is +Z.

namespace hb {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

// Unit quaternion (x, y, z, w); the identity is (0, 0, 0, 1).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(Quat, Quat) = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(Color, Color) = default;
};

float length(Vec3 v);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Quat operator*(Quat a, Quat b);
Vec3 rotate(Quat q, Vec3 v);
Quat inverse(Quat q);
// Unit length; a quaternion of length zero gives `fallback`.
Quat normalized(Quat q, Quat fallback = {});
// The rotation whose forward is `forward` and whose up leans to `up`. When `forward` is
// zero, or parallel to `up`, there is no such rotation and `current` is returned.
Quat look_rotation(Vec3 forward, Vec3 up, Quat current);
// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quat slerp(Quat from, Quat to, float t);
// Angle between two rotations, in degrees.
float angle_between(Quat a, Quat b);
Quat from_euler_degrees(Vec3 degrees);
// Heading around world up in degrees, 0 when facing +Z, 90 when facing +X.
float yaw_degrees(Quat q);

} // namespace hb
