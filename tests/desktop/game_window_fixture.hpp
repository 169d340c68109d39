#pragma once
// The whole game in a window: the project's own scenes and store started as the program
// starts them (support/game_start.hpp), and a desktop player on it whose full-screen ads
// and share intents go to the session's own simulated services, so that a player's click
// closes an ad as in the program. The window tests of the game's own screens (the map, a
// "Try again", the screens, their readability) stand on it.
#include <memory>
#include <string>

#include "desktop/desktop_fixture.hpp"
#include "desktop/needs_gl.hpp"
#include "game_session.hpp"
#include "level/cutter.hpp"
#include "state/keys.hpp"
#include "support/game_start.hpp"

namespace hb::test {

class GameWindowFixture : public ::testing::Test, protected PlayerHands {
protected:
    void SetUp() override {
        use_test_drivers();
        std::string why_not;
        session = start_game(why_not);
        ASSERT_TRUE(session) << why_not;
    }
    void TearDown() override {
        player.reset();
        session.reset();
        Cutter::startingLvl = false;
    }

    engine::Runtime& rt() { return session->runtime(); }
    engine::World& world() { return rt().world(); }
    // False (with `why` set) when no window with a GL context can be made here.
    bool open_game_player(desktop::DesktopOptions o) {
        return open_player_on(rt(), std::move(o), desktop::player_closes_ads(session->ads(), &session->android()));
    }
    bool open_game_player() { return open_game_player(quiet_options()); }
    void load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(rt().load_now(scene, error)) << error;
    }
    // Level `n` as the level selection (or its "Try again") starts it; its set-up runs on
    // the next frame.
    void start_level(int n) {
        session->services().prefs->set_int(key::LevelNumber, n);
        Cutter::startingLvl = true;
        load("Level1");
    }
    SceneObject at(const std::string& path) {
        SceneObject o = world().find_path(path);
        EXPECT_TRUE(world().get(o)) << "no " << path << " in " << rt().active_scene();
        return o;
    }

    std::unique_ptr<GameSession> session;
};

} // namespace hb::test
