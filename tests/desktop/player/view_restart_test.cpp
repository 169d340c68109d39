// The player's view over a "Try again": a view the player turned and zoomed out in one go
// of a level does not carry over into the next; it starts behind the tractor.
#include "desktop/game_window_fixture.hpp"

namespace hb::test {
namespace {

class ViewRestart : public GameWindowFixture {
protected:
    void start_level_one() { start_level(1); }
    void hold(SDL_Scancode s, SDL_Keycode k, int frames) {
        push_key(SDL_KEYDOWN, s, k);
        step(frames);
        push_key(SDL_KEYUP, s, k);
        step();
    }
};

TEST_F(ViewRestart, ATurnedAndZoomedOutViewDoesNotCarryOverATryAgain) {
    start_level_one();
    if (!open_game_player())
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
