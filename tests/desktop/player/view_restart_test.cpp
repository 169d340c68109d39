// The player's view over a "Try again": a view the player turned and zoomed out in one go
// of a level does not carry over into the next; it starts behind the tractor.
#include "desktop/desktop_fixture.hpp"
#include "desktop/needs_gl.hpp"
#include "game_session.hpp"
#include "level/cutter.hpp"
#include "state/keys.hpp"
#include "support/game_start.hpp"

namespace hb::test {
namespace {

class ViewRestart : public ::testing::Test, protected PlayerHands {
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
    // Level 1 as the level selection (or its "Try again") starts it.
    void start_level_one() {
        session->services().prefs->set_int(key::LevelNumber, 1);
        Cutter::startingLvl = true;
        std::string error;
        ASSERT_TRUE(rt().load_now("Level1", error)) << error;
    }
    void hold(SDL_Scancode s, SDL_Keycode k, int frames) {
        push_key(SDL_KEYDOWN, s, k);
        step(frames);
        push_key(SDL_KEYUP, s, k);
        step();
    }

    std::unique_ptr<GameSession> session;
};

TEST_F(ViewRestart, ATurnedAndZoomedOutViewDoesNotCarryOverATryAgain) {
    start_level_one();
    if (!open_player_on(rt(), quiet_options(), desktop::player_closes_ads(session->ads(), &session->android())))
        HB_NO_GL_CONTEXT(why);
    step(10);
    hold(SDL_SCANCODE_E, SDLK_e, 60);
    hold(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 40);
    const desktop::ViewCamera& cam = player->snapshot().view_camera;
    ASSERT_GT(std::fabs(cam.turn_degrees()), 45.0f) << "E turned the view";
    ASSERT_GT(cam.zoom(), 1.2f) << "PageDown zoomed it out";

    start_level_one();
    step(3);
    EXPECT_EQ(cam.turn_degrees(), 0);
    EXPECT_EQ(cam.zoom(), 1);
    SceneObject tractor = rt().world().find_path("/Tractor"), rig = rt().world().find_path("/TractorCam");
    const desktop::View& v = player->snapshot().view;
    EXPECT_EQ(v.source, rig);
    EXPECT_LT(length(v.eye - rig.position()), 0.01f) << "the eye is the rig's own, behind the tractor";
    Vec3 ahead = rotate(tractor.rotation(), {0, 0, 1});
    EXPECT_GT(dot(tractor.position() - v.eye, ahead), 10.0f) << "behind the tractor";
}

} // namespace
} // namespace hb::test
