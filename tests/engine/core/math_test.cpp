/*
 * Checks the rotation helpers where plain formulas break down: directions that define no heading,
 * blend factors outside 0 to 1, and quaternions of zero length. Ordinary inputs sit beside them
 * with angles in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math.hpp"

namespace hb {
namespace {

bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TEST(Math, LookRotationKeepsTheCurrentRotationWhenThereIsNoDirection) {
    Quat current = from_euler_degrees({0, 30, 0});
    struct Case {
        const char* what;
        Vec3 forward;
    };
    // Straight up and down are parallel to the up vector, so their cross product is zero and gives
    // no sideways axis.
    for (Case c : {Case{"zero", {0, 0, 0}}, Case{"straight up", {0, 5, 0}}, Case{"straight down", {0, -1, 0}}}) {
        Quat q = look_rotation(c.forward, {0, 1, 0}, current);
        EXPECT_TRUE(finite(q)) << c.what;
        EXPECT_EQ(q, current) << c.what;
    }
    Quat east = look_rotation({1, 0, 0}, {0, 1, 0}, current);
    EXPECT_NEAR(yaw_degrees(east), 90, 1e-3);
}

TEST(Math, SlerpClampsAndTakesTheShortArc) {
    Quat a = from_euler_degrees({0, 0, 0});
    Quat b = from_euler_degrees({0, 90, 0});
    EXPECT_NEAR(angle_between(slerp(a, b, 0.1f), a), 9, 1e-3);
    EXPECT_EQ(slerp(a, b, 2.0f), slerp(a, b, 1.0f));
    EXPECT_EQ(slerp(a, b, -1.0f), slerp(a, b, 0.0f));
    // Negating all four components leaves the same rotation. Without the short arc, halfway would
    // be 135 degrees from a, not 45.
    Quat negated{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(angle_between(slerp(a, negated, 0.5f), a), 45, 1e-3);
}

TEST(Math, NormalisingAZeroQuaternionGivesTheFallback) {
    EXPECT_EQ(normalized({0, 0, 0, 0}, from_euler_degrees({0, 45, 0})), from_euler_degrees({0, 45, 0}));
    Quat q = normalized({0, 0.5f, 0, 0.5f});
    EXPECT_NEAR(q.y * q.y + q.w * q.w, 1, 1e-6);
}

} // namespace
} // namespace hb
