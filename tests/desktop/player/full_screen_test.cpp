// Full screen and the full-screen ad's close button: the window fills its display, on an X
// server with no window manager too, and the close button is always on the window.
#include "desktop/desktop_fixture.hpp"
#include "desktop/ui/ad_overlay.hpp"

namespace hb::test {
namespace {

class FullScreenTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        camera_at({0, 1, -6});
    }
    void press_f11() {
        push_key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11);
        push_key(SDL_KEYUP, SDL_SCANCODE_F11, SDLK_F11);
        step();
    }
    // Frames until SDL's size agrees with what the X server shows (its events arrive a
    // frame or so after the change); at most a second.
    void settle(int w, int h) {
        for (int k = 0; k < 60; ++k) {
            int ww = 0, wh = 0;
            player->window().window_size(ww, wh);
            if (ww == w && wh == h) break;
            SDL_Delay(5);
            step();
        }
    }
    void expect_sizes(int w, int h) {
        int sw = 0, sh = 0, ww = 0, wh = 0, dw = 0, dh = 0;
        player->window().shown_size(sw, sh);
        player->window().window_size(ww, wh);
        player->window().drawable_size(dw, dh);
        EXPECT_EQ(sw, w) << "the window the X server shows";
        EXPECT_EQ(sh, h) << "the window the X server shows";
        EXPECT_EQ(ww, w) << "the size the layout is made for";
        EXPECT_EQ(wh, h) << "the size the layout is made for";
        EXPECT_EQ(dw, w) << "the picture drawn";
        EXPECT_EQ(dh, h) << "the picture drawn";
    }
};

// Wherever the window is and however small, the close button lies wholly on it.
TEST_F(FullScreenTest, TheAdsCloseButtonIsAlwaysOnTheWindow) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, -1.0f});
    net.load(FullscreenFormat::Interstitial, "unit");
    net.pump(0);
    net.show_fullscreen(FullscreenFormat::Interstitial, "unit");
    ASSERT_TRUE(net.covering());
    for (auto [w, h] : {std::pair{1280, 720}, {800, 450}, {1920, 1080}, {2560, 1080}, {450, 800}, {100, 60}, {40, 30}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        desktop::CanvasLayout layout;
        layout.build(world(), static_cast<float>(w), static_cast<float>(h));
        desktop::AdOverlay ads;
        ads.update(&net, layout);
        ASSERT_TRUE(ads.covering());
        const desktop::Rect& c = ads.close_button();
        EXPECT_GE(c.x0, 0);
        EXPECT_GE(c.y0, 0);
        EXPECT_LE(c.x1, static_cast<float>(w));
        EXPECT_LE(c.y1, static_cast<float>(h));
        EXPECT_GT(c.width(), 0);
        EXPECT_GT(c.height(), 0);
        EXPECT_GT(c.centre_x(), static_cast<float>(w) * 0.5f) << "still in the top right";
        EXPECT_LT(c.centre_y(), static_cast<float>(h) * 0.5f) << "still in the top right";
    }
}

// Under tools/test the X servers are Xvfb's, with no window manager: nobody answers SDL's
// full-screen request there, and the window must cover its display itself.
TEST_F(FullScreenTest, F11FillsTheDisplayAndTheAdsCloseButtonIsOnIt) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, 0.5f});
    rt->swap_ads(&net);
    engine::HookToken pump = rt->add_event_pump([&] { net.pump(rt->clock().real_time); });
    shown = desktop::player_closes_ads(net, &android);
    start();
    desktop::DesktopOptions o = quiet_options();
    o.width = 800;
    o.height = 450;
    HB_OPEN_PLAYER_OR_SKIP(o);
    if (player->window().video_driver() != "x11")
        GTEST_SKIP() << "an X server's full screen: tools/test runs this under Xvfb (HB_TEST_VIDEODRIVER=x11)";
    int screen_w = 0, screen_h = 0;
    player->window().display_size(screen_w, screen_h);
    ASSERT_GT(screen_w, 800);
    step(2);
    expect_sizes(800, 450);

    press_f11();
    settle(screen_w, screen_h);
    EXPECT_TRUE(player->window().fullscreen());
    expect_sizes(screen_w, screen_h);

    net.load(FullscreenFormat::Interstitial, "unit");
    step();
    net.show_fullscreen(FullscreenFormat::Interstitial, "unit");
    step();
    ASSERT_TRUE(net.covering());
    const desktop::Rect& c = player->snapshot().ads.close_button();
    EXPECT_LE(c.x1, static_cast<float>(screen_w));
    EXPECT_GE(c.y0, 0);
    click(c.centre_x(), c.centre_y());
    EXPECT_FALSE(net.covering()) << "the close button, clicked where it is drawn";

    press_f11();
    settle(800, 450);
    EXPECT_FALSE(player->window().fullscreen());
    expect_sizes(800, 450);
}

} // namespace
} // namespace hb::test
