/*
 * Drives the desktop player with synthetic mouse, key and window events and checks what reaches
 * the game. Each test builds its scene, starts the runtime, opens the player, queues events and
 * steps frames so that they are handled. Buttons and sliders are bound to operations of one Clicks
 * behaviour, which writes each call to a shared log that the tests compare, order included. Other
 * tests read the player's snapshot, the clock or the update count to see whether the game ran or
 * was held.
 */
#include "desktop/desktop_fixture.hpp"

namespace hb::test {
namespace {

// Outlives the single test, so SetUp empties it; otherwise calls from an earlier test in the same
// process would show up in the next.
std::vector<std::string> g_calls;

class Clicks : public Behaviour {
public:
    // These names are what bind() looks up, so a renamed operation must change here and in the
    // tests.
    static void describe(Describe<Clicks>& d) {
        d.op_int("Hit", &Clicks::Hit);
        d.op("Pause", &Clicks::Pause);
        d.op("Back", &Clicks::Back);
        d.op_slider("Slide", &Clicks::Slide);
    }
    void on_update() override { ++updates; }
    void Hit(int n) { g_calls.push_back("Hit " + std::to_string(n)); }
    void Pause() {
        g_calls.push_back("Pause");
        set_time_scale(0);
    }
    void Back() {
        g_calls.push_back("Back");
        set_time_scale(1);
    }
    // Logs hundredths as a whole number. Adding 0.5 before the cut rounds to nearest, so a 1.5
    // that arrives as 1.4999999 still gives 150, not 149.
    void Slide(Slider s) { g_calls.push_back("Slide " + std::to_string(static_cast<int>(s.value() * 100 + 0.5f))); }
    // Stands still while the game is held, which is how the background and cover tests see it.
    int updates = 0;
};

class InteractionTest : public DesktopFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Clicks>("Clicks"); }
    void SetUp() override {
        // The base sets up first, as the object and behaviour below are made through it.
        DesktopFixture::SetUp();
        g_calls.clear();
        clicks = add<Clicks>(object("GameManager"));
        camera_at({0, 1, -6});
    }
    // Aims at the behaviour by its id, so clicks must be set before the first call.
    engine::Binding bind(const char* operation, Value arg = {}) {
        return {clicks->id(), classes.find<Clicks>()->find_operation(operation), std::move(arg)};
    }
    // A button on the canvas whose click calls `operation`.
    SceneObject bound_button(std::string name, float x, float y, const char* operation, Value arg = {}) {
        // x and y are offsets from the canvas centre, y upwards. At 0, 0 in a 1280 x 720 window
        // the button spans 540..740 by 320..400.
        SceneObject b = widget(std::move(name), 0.5f, 0.5f, x, y, 200, 80, {0.9f, 0.9f, 0.9f, 1});
        button(b);
        data(b).button->on_click.push_back(bind(operation, std::move(arg)));
        return b;
    }
    Clicks* clicks = nullptr;
};

TEST_F(InteractionTest, AClickOnAButtonRunsItsBinding) {
    bound_button("Play", 0, 0, "Hit", 1);
    SceneObject greyed = bound_button("Locked", 0, 200, "Hit", 2);
    data(greyed).button->interactable = false;
    SceneObject shielded = bound_button("Behind", 0, -200, "Hit", 3);
    (void)shielded;
    // Created after Behind, so it is drawn on top. It spans 440..840 by 485..635 and hides the
    // whole button, which ends at 600.
    SceneObject shield = widget("Panel", 0.5f, 0.5f, 0, -200, 400, 150, {0, 0, 0, 0.5f});
    data(shield).panel = true;
    SceneObject labelled = bound_button("Labelled", -400, 0, "Hit", 4);
    SceneObject caption = widget("Caption", 0.5f, 0.5f, 0, 0, 180, 60, {}, labelled);
    label(caption, "Go");
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();

    click(640, 360); // Play, at the centre
    EXPECT_EQ(g_calls, std::vector<std::string>{"Hit 1"});
    click(640, 160); // Locked: 200 reference pixels up
    click(640, 560); // Behind the panel
    click(240, 360); // on Labelled's caption
    click(20, 20);   // nothing there
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hit 1", "Hit 4"}));
    // Play and Labelled count; the greyed button, the panel and the empty corner do not.
    EXPECT_EQ(player->snapshot().pointer.clicks(), 2);
}

TEST_F(InteractionTest, TheSteeringWheelIsThereOnlyWhereAVehicleIsDriven) {
    // A menu button where the wheel would stand (its centre 190, 260 in from the bottom left).
    bound_button("Level11", 190 - 640, 260 - 360, "Hit", 11);
    rt->vehicle_settings.steering_wheel = true; // as a level left it
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    // Offsets count up and the mouse counts down: 260 from the bottom is y = 460, the middle of
    // the button.
    click(190, 720 - 260);
    EXPECT_EQ(g_calls, std::vector<std::string>{"Hit 11"}) << "a wheel over the menu took the click";
    EXPECT_FALSE(player->snapshot().wheel.held());

    // In a level the wheel is there and takes the thumb.
    vehicle(object("Tractor"));
    // The vehicle was added after the start, so a frame passes before the wheel is tried.
    step();
    // Press and release are sent apart, as the wheel reads as held only between them. The menu
    // button is still underneath, and its count must not grow.
    push_mouse(SDL_MOUSEBUTTONDOWN, 190, 720 - 260);
    step();
    EXPECT_TRUE(player->snapshot().wheel.held());
    push_mouse(SDL_MOUSEBUTTONUP, 190, 720 - 260);
    step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"Hit 11"});
}

TEST_F(InteractionTest, APressLetGoElsewhereClicksNothing) {
    bound_button("Play", 0, 0, "Hit", 1);
    bound_button("Other", 0, 200, "Hit", 2);
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    push_mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
    step();
    EXPECT_EQ(player->snapshot().pointer.held_control().name(), "Play");
    // Locates the release on Other, so neither the button pressed nor the one under the release
    // may run.
    push_mouse(SDL_MOUSEMOTION, 640, 160);
    push_mouse(SDL_MOUSEBUTTONUP, 640, 160);
    step();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(InteractionTest, ClicksFollowTheLayoutWhenTheWindowIsResized) {
    SceneObject corner = bound_button("Corner", -100, 40, "Hit", 1);
    data(corner).widget->anchor_x = 1;
    data(corner).widget->anchor_y = 0;
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    SDL_SetWindowSize(player->window().sdl(), 640, 360);
    // Lets the player take in the new size before the window is asked for it.
    step(2);
    int w = 0, h = 0;
    player->window().window_size(w, h);
    if (w != 640 || h != 360) GTEST_SKIP() << "this video driver does not resize windows";
    click(640 - 50, 360 - 20); // half scale: 100 x 40 reference pixels in from the bottom right
    EXPECT_EQ(g_calls, std::vector<std::string>{"Hit 1"});
    desktop::Pixels p = capture();
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
}

TEST_F(InteractionTest, ABoundSliderFollowsTheDragAndCallsItsBinding) {
    SceneObject bound = widget("Volume", 0.5f, 0.5f, 0, 0, 400, 40);
    slider(bound, 0, 2, 0.5f);
    // The slider's own object is the argument, and Slide receives it as a Slider to read the new
    // value from.
    data(bound).slider->on_value_changed.push_back(bind("Slide", bound));
    SceneObject fixed = widget("Progress", 0.5f, 0.5f, 0, 200, 400, 40);
    slider(fixed, 0, 1, 0.25f);
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    push_mouse(SDL_MOUSEBUTTONDOWN, 540, 360); // a quarter of the way: 0.5 of 0..2
    // The track spans 440..840, so 740 is 300 / 400 = 0.75 of the way. Both moves fall in one
    // frame, yet each changed value makes its own call.
    push_mouse(SDL_MOUSEMOTION, 740, 360);     // three quarters: 1.5
    push_mouse(SDL_MOUSEMOTION, 2000, 360);    // past the end: clamped
    push_mouse(SDL_MOUSEBUTTONUP, 2000, 360);
    step();
    EXPECT_FLOAT_EQ(bound.slider().value(), 2.0f);
    // The press at 0.5 changes nothing (the value was 0.5), then 1.5, then 2.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Slide 150", "Slide 200"}));
    // Three quarters along this track, so a slider that took input would jump to 0.75.
    click(740, 160);
    EXPECT_FLOAT_EQ(fixed.slider().value(), 0.25f) << "a slider without bindings only shows its value";
}

TEST_F(InteractionTest, EscapePressesThePauseButtonAndThenBack) {
    bound_button("PauseButton", 500, 300, "Pause");
    SceneObject panel = widget("PausePanel", 0.5f, 0.5f, 0, 0, 600, 400, {0, 0, 0, 0.6f});
    data(panel).panel = true;
    // Hides BackButton with it, leaving PauseButton as the one Escape can press.
    data(panel).active_self = false;
    SceneObject back = bound_button("BackButton", 0, 0, "Back");
    world().set_parent(back, panel);
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    step();
    EXPECT_EQ(g_calls, std::vector<std::string>{"Pause"});
    // Pause only logs and stops time, so the test shows the panel itself. The next Escape has to
    // work with the time scale at 0.
    data(panel).active_self = true; // the game shows its pause panel
    push_key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Pause", "Back"}));
    EXPECT_EQ(rt->clock().scale, 1);
}

TEST_F(InteractionTest, FunctionKeysToggleTheOverlayAndFullscreen) {
    start();
    desktop::DesktopOptions o = quiet_options();
    o.overlay = true;
    HB_OPEN_PLAYER_OR_SKIP(o);
    EXPECT_TRUE(player->snapshot().overlay_shown);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F3, SDLK_F3);
    step();
    EXPECT_FALSE(player->snapshot().overlay_shown);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11);
    step();
    if (!player->window().fullscreen()) GTEST_SKIP() << "this video driver has no fullscreen";
    // The key goes up first, so the next down is a new press and not a held key.
    push_key(SDL_KEYUP, SDL_SCANCODE_F11, SDLK_F11);
    push_key(SDL_KEYDOWN, SDL_SCANCODE_F11, SDLK_F11);
    step();
    EXPECT_FALSE(player->window().fullscreen());
}

TEST_F(InteractionTest, TheGameHoldsWhileTheWindowIsInTheBackground) {
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step(3);
    // Taken after a few frames and before the focus is lost, as the values the hold must keep.
    int updates = clicks->updates;
    std::uint64_t frames = rt->clock().frame_number;
    double real = rt->clock().real_time;
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    step(5);
    EXPECT_TRUE(player->snapshot().held_in_background);
    EXPECT_EQ(clicks->updates, updates);
    EXPECT_EQ(rt->clock().frame_number, frames);
    EXPECT_GT(rt->clock().real_time, real) << "real time goes on, as it does for a phone in the background";
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    step(2);
    EXPECT_FALSE(player->snapshot().held_in_background);
    // One update for each step after the return: the time away is not made up.
    EXPECT_EQ(clicks->updates, updates + 2);
}

TEST_F(InteractionTest, TheHoldComesOnTopOfTheGamesOwnCover) {
    bool ad_shown = false;
    // The cover reads ad_shown by reference, so the flag is declared first and outlives the token.
    engine::HookToken cover = rt->add_cover([&] { return ad_shown; });
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    int updates = clicks->updates;
    ad_shown = true;
    step(2);
    EXPECT_EQ(clicks->updates, updates) << "the runtime's own cover still holds the game";
    ad_shown = false;
    step();
    EXPECT_EQ(clicks->updates, updates + 1);
    player.reset();
    // Only the test's own cover is left; the one the player added went with it.
    ASSERT_EQ(rt->covers(), 1u);
    ad_shown = true;
    EXPECT_TRUE(rt->game_covered()) << "closing the player gives the runtime its own cover back";
}

TEST_F(InteractionTest, AShownAdCoversTheWindowUntilItsCloseButtonIsClicked) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, 0.5f}); // headless, it would close after half a second
    rt->swap_ads(&net);
    // Runs on real time, which goes on while the ad covers the game and holds its clock.
    engine::HookToken pump = rt->add_event_pump([&] { net.pump(rt->clock().real_time); });
    engine::HookToken cover = rt->add_cover([&] { return net.covering(); });
    shown = desktop::player_closes_ads(net, &android);
    std::vector<std::string> heard;
    net.fullscreen_events(FullscreenFormat::Interstitial).hidden.add(*clicks, [&](std::string, AdInfo) {
        heard.push_back("hidden");
    });
    bound_button("Play", 0, 0, "Hit", 1);
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    net.load(FullscreenFormat::Interstitial, "unit");
    // The load is finished by the pump, so a frame must pass before the ad is ready to show.
    step();
    ASSERT_TRUE(net.ready[0]);
    net.show_fullscreen(FullscreenFormat::Interstitial, "unit");
    desktop::Pixels p = capture();
    ASSERT_TRUE(net.covering());
    desktop::Pixels::Rgb c = p.at(640, 600);
    EXPECT_LT(c.r + c.g + c.b, 90) << "the ad's dark cover over the game";
    EXPECT_LT(std::abs(c.r - c.b), 20) << "not the game's field or sky";
    step(45); // in the window the player closes the ad: it does not go away by itself
    EXPECT_TRUE(net.covering());
    click(640, 360); // the game's button is under the ad
    EXPECT_TRUE(g_calls.empty());
    // 50 in from the top right corner. This click ends the cover and reports the ad hidden once,
    // after which the same click on Play gets through.
    click(1280 - 50, 50); // the close button
    EXPECT_FALSE(net.covering());
    EXPECT_EQ(heard, std::vector<std::string>{"hidden"});
    click(640, 360);
    EXPECT_EQ(g_calls, std::vector<std::string>{"Hit 1"});
}

} // namespace
} // namespace hb::test
