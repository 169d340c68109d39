#pragma once
// The game's own farm: the level scene from the project's assets, loaded in a real session
// (runtime, physics, store) with a level's set-up run, so that the tractor, its implements,
// the fences and the camera rig are the ones a player gets. Driving helpers keep a speed
// and read the heading as a player would see it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "game_session.hpp"
#include "level/cutter.hpp"
#include "state/keys.hpp"
#include "support/game_start.hpp"

namespace hb::test {

class FarmFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        session = start_game(why);
        ASSERT_TRUE(session) << why;
    }
    void TearDown() override {
        session.reset();
        Cutter::startingLvl = false;
    }

    // Level `n` as the level selection starts it: its set-up runs on the first frame and
    // releases the tractor.
    void play_level(int n) {
        load_level(n);
        frames(2);
    }
    // The same, stopping before its first frame (the physics has not seen the scene yet).
    void load_level(int n) {
        session->services().prefs->set_int(key::LevelNumber, n);
        Cutter::startingLvl = true;
        std::string error;
        ASSERT_TRUE(rt().load_now("Level1", error)) << error;
    }

    engine::Runtime& rt() { return session->runtime(); }
    engine::World& world() { return rt().world(); }
    SceneObject at(const std::string& path) {
        SceneObject o = world().find_path(path);
        EXPECT_TRUE(world().get(o)) << "no " << path;
        return o;
    }
    void frame() { rt().frame(engine::Runtime::fixed_step); }
    void frames(int n) {
        for (int k = 0; k < n; ++k)
            frame();
    }

    // The vehicle's heading on the ground, degrees, clockwise from +Z seen from above (a
    // right turn, towards +X, raises it).
    static float heading_degrees(SceneObject v) {
        Vec3 f = rotate(v.rotation(), {0, 0, 1});
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    // Throttle that holds `kmh`, as a steady foot does.
    static float throttle_for(SceneObject v, float kmh) {
        float speed = v.vehicle().speed_kmh();
        float t = (kmh - speed) * 0.4f + 0.05f;
        return t < 0 ? 0 : (t > 1 ? 1 : t);
    }
    // Puts the vehicle at rest at `where`, facing `heading` degrees from +Z (90: +X), and
    // lets it settle on its wheels. Moving a body keeps its motion, so a vehicle still
    // driving is braked to a stop first: else it arrives turning and sliding, and every
    // case after the first starts from where the one before left it.
    void park(SceneObject v, Vec3 where, float heading = 0) {
        v.vehicle().set_input(0, 1, 0);
        for (int k = 0; k < 600 && std::fabs(v.vehicle().speed_kmh()) > 0.01f; ++k)
            frame();
        frames(30);
        v.set_position(where);
        v.set_rotation(from_euler_degrees({0, heading, 0}));
        v.vehicle().set_input(0, 1, 0);
        frames(90);
    }
    // Drives straight until it holds `kmh`.
    void run_up(SceneObject v, float kmh) {
        for (int k = 0; k < 600; ++k) {
            v.vehicle().set_input(throttle_for(v, kmh), 0, 0);
            frame();
            if (k > 120 && std::fabs(v.vehicle().speed_kmh() - kmh) < 0.3f) break;
        }
    }

    std::unique_ptr<GameSession> session;
};

} // namespace hb::test
