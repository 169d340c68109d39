#pragma once
// A restless player for the soak: before each frame it may press a visible, usable button,
// drive the vehicle about, pause and resume, restart, go on or back to the menu, change the
// scene, poke a stored key, make the ad network fail, close a covering ad or pick up a stop
// watch. What it does is random but seeded: the same seed gives the same play.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "engine/core/runtime.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::soak {

struct PlayCounts {
    long presses = 0, drives = 0, pauses = 0, resumes = 0, restarts = 0, nexts = 0, menus = 0;
    long scene_changes = 0, store_pokes = 0, ad_failures = 0, ad_closes = 0, stopwatches = 0;
    void add(const PlayCounts& o);
    std::string line() const;
};

class RandomPlayer {
public:
    RandomPlayer(engine::Runtime& rt, engine::SimulatedAdNetwork& ads, std::uint64_t seed);
    // Before each frame of `dt` real seconds.
    void tick(float dt);
    const PlayCounts& counts() const { return counts_; }

private:
    void act();
    bool press_any();
    void drive();
    bool call(std::string_view cls, std::string_view operation);
    void change_scene();
    void poke_store();
    void fail_ads();
    bool pick_up_stopwatch();
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    engine::Runtime& rt_;
    engine::SimulatedAdNetwork& ads_;
    std::mt19937_64 rng_;
    double next_action_ = 0; // real seconds until the next action
    double covered_for_ = 0; // real seconds a full-screen ad has covered the game
    double close_at_ = 0;    // when the player closes it
    float throttle_ = 0, steer_ = 0, brake_ = 0;
    PlayCounts counts_;
};

} // namespace hb::soak
