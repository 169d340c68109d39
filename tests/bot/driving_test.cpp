// The autopilot drives real vehicles on the real physics: it steers the way the wheels
// turn, forwards and backing up, follows a line, sweeps a rectangle and ends a step on
// what appears.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "bot/autopilot.hpp"
#include "engine/physics/bullet_physics.hpp"
#include "engine/scene/scene_files.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::bot {
namespace {

// A flat yard with a tractor at the origin facing +z, a marker that shows when a trigger
// ahead is entered, and a trigger that switches it on.
constexpr const char* yard = R"(objects:
  - name: Ground
    position: [0, -0.5, 0]
    components: {collider: {size: [300, 1, 300]}}
  - name: Tractor
    layer: 8
    position: [0, 1, 0]
    components:
      collider: {size: [2.2, 1.4, 4.2], center: [0, 0.5, 0]}
      rigid_body: {mass: 2500}
      vehicle: {mass: 2500, engine_force: 9000, brake_force: 150, max_steer_degrees: 40, top_speed_kmh: 30, wheel_radius: 0.55, half_track: 0.95, half_wheelbase: 1.3}
  - name: Flag
    active: false
)";

class Driving : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("haybrook_driving_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "build.yaml") << "scenes: [Yard]\n";
        std::ofstream(dir / "scenes" / "Yard.yaml") << yard;
        std::vector<engine::Diagnostic> diagnostics;
        files = engine::SceneFiles::open(dir, classes, {}, diagnostics);
        ASSERT_TRUE(files) << engine::diagnostics_text(diagnostics);
        rt->set_scene_source(files.get());
        physics = engine::attach_physics(*rt);
        restart();
    }
    // The yard as loaded, the tractor settled on its wheels.
    void restart() {
        std::string error;
        ASSERT_TRUE(rt->load_now("Yard", error)) << error;
        tractor = world().find_path("/Tractor");
        frames(30);
    }
    void TearDown() override {
        physics.reset();
        RuntimeFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // Runs the plan to its end; false if it has not ended within `seconds`.
    bool drive(Plan plan, float seconds) {
        plan.vehicle = "/Tractor";
        Autopilot pilot(*rt, std::move(plan));
        for (int k = 0; k < static_cast<int>(seconds * 60); ++k) {
            auto status = pilot.tick(engine::Runtime::fixed_step);
            if (status == Autopilot::Status::Done) return true;
            if (status == Autopilot::Status::Failed) {
                ADD_FAILURE() << pilot.failure();
                return false;
            }
            if (on_frame) on_frame();
            frame();
        }
        return false;
    }
    static Step step(StepKind kind) {
        Step s;
        s.kind = kind;
        s.speed_kmh = 15;
        return s;
    }
    Point at() const { return {tractor.position().x, tractor.position().z}; }
    Vec3 heading() const { return rotate(tractor.rotation(), {0, 0, 1}); }

    std::filesystem::path dir;
    std::unique_ptr<engine::SceneFiles> files;
    std::unique_ptr<engine::BulletPhysics> physics;
    SceneObject tractor;
    std::function<void()> on_frame;
};

float apart(Point a, Point b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST_F(Driving, ReachesPointsOnEitherSideAhead) {
    for (Point goal : {Point{12, 20}, Point{-12, 20}}) {
        restart();
        Step s = step(StepKind::DriveTo);
        s.point = goal;
        ASSERT_TRUE(drive({"", "", {s}}, 20)) << "to " << goal.x << ", " << goal.z;
        EXPECT_LT(apart(at(), goal), 1.6f);
    }
}

TEST_F(Driving, BacksUpToAPointBehindAndToTheSide) {
    for (Point goal : {Point{4, -14}, Point{-4, -14}}) {
        restart();
        Step s = step(StepKind::Reverse);
        s.point = goal;
        s.speed_kmh = 8;
        ASSERT_TRUE(drive({"", "", {s}}, 25)) << "to " << goal.x << ", " << goal.z;
        EXPECT_LT(apart(at(), goal), 1.6f);
        EXPECT_GT(heading().z, 0.5f) << "it backed up, it did not turn round";
    }
}

TEST_F(Driving, FollowsALineClosely) {
    // Start two metres off the line x = 2 and keep to it after a short run-in.
    Step s = step(StepKind::Follow);
    s.path = {{2, 5}, {2, 45}};
    float worst = 0;
    on_frame = [&] {
        if (tractor.position().z > 15 && tractor.position().z < 44) worst = std::max(worst, std::fabs(at().x - 2));
    };
    ASSERT_TRUE(drive({"", "", {s}}, 20));
    EXPECT_LT(worst, 0.5f);
}

TEST_F(Driving, SweepRouteStartsAtTheFromCornerAndTurnsOutside) {
    Step s = step(StepKind::Sweep);
    s.from = {10, 0};
    s.to = {-14, 30}; // 24 wide, 30 long: four lanes along z, the first at x = 7
    s.lane = 6;
    s.overrun = 8;
    auto route = Autopilot::lanes(s);
    ASSERT_FALSE(route.empty());
    EXPECT_FLOAT_EQ(route.front().x, 7);
    EXPECT_FLOAT_EQ(route.front().z, -3); // the lead-in before the from edge
    EXPECT_FLOAT_EQ(route[1].z, 38);      // the overrun past the far edge
    EXPECT_FLOAT_EQ(route.back().x, -11); // the fourth lane
    EXPECT_FLOAT_EQ(route.back().z, -8);  // it runs back towards the from edge
    for (Point p : route) {
        bool inside = p.x > -14 && p.x < 10 && p.z > 0 && p.z < 30;
        bool on_lane = std::fmod(std::fabs(p.x - 7), 6.0f) < 1e-3f;
        EXPECT_TRUE(!inside || on_lane) << "a turn inside the rectangle at " << p.x << ", " << p.z;
    }
}

TEST_F(Driving, SweepCoversItsLanes) {
    Step s = step(StepKind::Sweep);
    s.from = {-6, 6};
    s.to = {6, 26};
    s.lane = 6;
    s.overrun = 4;
    s.speed_kmh = 15;
    // Every lane centre is driven over within a metre along the middle of the rectangle.
    bool lane_a = false, lane_b = false;
    on_frame = [&] {
        Point p = at();
        if (p.z > 12 && p.z < 20) {
            lane_a = lane_a || std::fabs(p.x + 3) < 1;
            lane_b = lane_b || std::fabs(p.x - 3) < 1;
        }
    };
    ASSERT_TRUE(drive({"", "", {s}}, 60));
    EXPECT_TRUE(lane_a);
    EXPECT_TRUE(lane_b);
}

TEST_F(Driving, AStepEndsWhenWhatItWaitsForShows) {
    Step s = step(StepKind::DriveTo);
    s.point = Point{0, 80};
    s.until = "/Flag";
    on_frame = [&] {
        if (tractor.position().z > 10) world().find_path("/Flag").activate();
    };
    ASSERT_TRUE(drive({"", "", {s}}, 20));
    EXPECT_LT(tractor.position().z, 20);
}

} // namespace
} // namespace hb::bot
