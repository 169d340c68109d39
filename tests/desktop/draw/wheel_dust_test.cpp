#include "desktop/draw/wheel_dust.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using desktop::ParticleField;
using desktop::WheelDust;

class WheelDustTest : public RuntimeFixture {
protected:
    // A tractor facing +X (turned a quarter right), its centre a metre up.
    SceneObject tractor() {
        SceneObject t = object("Tractor");
        vehicle(t);
        t.set_position({10, 1, 20});
        t.set_rotation(from_euler_degrees({0, 90, 0}));
        return t;
    }
    // `frames` frames of 1/60 s in which `o` moves by `step` each, the field and the dust updated
    // as the player does.
    void drive(SceneObject o, Vec3 step, int frames, float seconds = 1.0f / 60) {
        for (int k = 0; k < frames; ++k) {
            o.set_position(o.position() + step);
            field.update(world(), seconds, {});
            dust.update(world(), o, seconds, field);
        }
    }
    ParticleField field;
    WheelDust dust;
};

TEST_F(WheelDustTest, TheRearWheelsThrowUpAFewFadingPuffsOnlyWhileTheVehicleDrivesOnTheGround) {
    SceneObject t = tractor();
    const float per_frame_10kmh = 10 / 3.6f / 60;
    drive(t, {per_frame_10kmh, 0, 0}, 60);
    ASSERT_GT(field.particles().size(), 5u) << "a second at 10 km/h";
    EXPECT_LT(field.particles().size(), 60u) << "a few puffs, not a cloud";
    Vec3 at = t.position();
    const engine::VehicleParams p;
    int left = 0, right = 0;
    for (const desktop::Particle& d : field.particles()) {
        // Facing +X: behind is -X, the sides are +-Z.
        EXPECT_LT(d.position.x, at.x - p.half_wheelbase + 0.5f) << "behind the rear axle";
        EXPECT_LT(d.position.y, at.y + 1.2f) << "from the ground up, not from the cab";
        EXPECT_NEAR(std::fabs(d.position.z - at.z), p.half_track, 0.8f) << "at the wheels, not between them";
        (d.position.z > at.z ? left : right) += 1;
        EXPECT_GT(d.color.r, d.color.b) << "brown";
        EXPECT_LT(d.color.a, 0.6f) << "see-through";
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    drive(t, {}, 120);
    EXPECT_TRUE(field.particles().empty()) << "standing, the dust settles in two seconds";
}

TEST_F(WheelDustTest, NoDustWhenSlowPausedJumpingLiftedInTheRainOrNotAVehicle) {
    struct Case {
        const char* what;
        Vec3 step;
        float seconds;
        bool rain = false, vehicle = true;
    };
    const float kmh = 1 / 3.6f / 60; // a frame's metres at 1 km/h
    const Case cases[] = {
        {"at walking pace", {2 * kmh, 0, 0}, 1.0f / 60},
        {"paused: no game time", {10 * kmh, 0, 0}, 0},
        {"set down elsewhere each frame", {5, 0, 0}, 1.0f / 60},
        {"lifted faster than it moves on", {10 * kmh, 20 * kmh, 0}, 1.0f / 60},
        {"in the rain", {10 * kmh, 0, 0}, 1.0f / 60, true},
        {"a cart with no vehicle controller", {10 * kmh, 0, 0}, 1.0f / 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_runtime();
        field.clear();
        dust = WheelDust{};
        SceneObject t = tractor();
        if (!c.vehicle) data(t).vehicle.reset();
        if (c.rain) {
            SceneObject rain = object("Rain");
            particles(rain);
            data(rain).particles->play_on_awake = true;
        }
        drive(t, c.step, 120, c.seconds);
        EXPECT_TRUE(field.particles().empty()) << field.particles().size() << " puffs";
    }
    // And the same tractor at 10 km/h does throw it up (the cases fail for their reason).
    make_runtime();
    field.clear();
    dust = WheelDust{};
    SceneObject t = tractor();
    drive(t, {10 * kmh, 0, 0}, 120);
    EXPECT_FALSE(field.particles().empty());
}

} // namespace
} // namespace hb::test
