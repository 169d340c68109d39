// The touch controls on the real game in the real player: finger events as a touch screen
// (or the browser) sends them, pushed into the window's queue. Through the menus by taps, into
// level 1, and there the pedals, the wheel, the arrows and the view under the fingers.
#include <SDL.h>

#include <cmath>
#include <functional>

#include "desktop/game_window_fixture.hpp"
#include "desktop/player/held_up_notice.hpp"

namespace hb::test {
namespace {

using desktop::Rect;
using desktop::TouchControls;
using desktop::TouchPart;

class TouchPlay : public GameWindowFixture {
protected:
    bool open(int width = 1280, int height = 720) {
        desktop::DesktopOptions o = quiet_options();
        o.width = width;
        o.height = height;
        return open_game_player(o);
    }
    const desktop::CanvasLayout& layout() { return player->snapshot().layout; }

    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        int w = 0, h = 0;
        player->window().window_size(w, h);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / static_cast<float>(w);
        e.tfinger.y = y / static_cast<float>(h);
        e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
        e.tfinger.windowID = player->window().id();
        SDL_PushEvent(&e);
    }
    // A tap as a finger makes one: down, a frame, up, a frame.
    void tap(float x, float y, SDL_FingerID id = 1) {
        finger(SDL_FINGERDOWN, id, x, y);
        step();
        finger(SDL_FINGERUP, id, x, y);
        step();
    }
    Rect rect_of(const std::string& path) {
        SceneObject o = world().find_path(path);
        for (const desktop::CanvasItem& item : layout().items())
            if (item.object == o) return item.rect;
        ADD_FAILURE() << path << " is not laid out in " << rt().active_scene();
        return {};
    }
    void tap_on(const std::string& path) {
        Rect r = rect_of(path);
        tap(r.centre_x(), r.centre_y());
    }
    Rect control(TouchPart part) { return TouchControls::rect(layout(), part); }
    bool step_until(const std::function<bool()>& done, int frames = 600) {
        for (int k = 0; k < frames && !done(); ++k)
            step();
        return done();
    }
    // A full-screen ad closed by a tap on its close button, as a player does.
    void tap_ads_away() {
        for (int k = 0; k < 3 && player->snapshot().ads.covering(); ++k) {
            Rect x = player->snapshot().ads.close_button();
            tap(x.centre_x(), x.centre_y());
        }
    }
    // From the main menu into level 1 by taps, its instruction panel closed.
    void into_level_one() {
        std::string error;
        ASSERT_TRUE(rt().load_now("MainMenu", error)) << error;
        step(3);
        tap_on("/Canvas/Play");
        ASSERT_TRUE(step_until([&] { return rt().active_scene() == "LevelSelection"; }));
        step(3);
        tap_on("/Canvas/LevelScreen/Buttons/Level1");
        ASSERT_TRUE(step_until([&] {
            tap_ads_away();
            return rt().active_scene() == "Level1" && world().find_path("/UI/Instructions/Panel00").active_in_hierarchy();
        }));
        step(2);
        EXPECT_FALSE(player->snapshot().touch_shown) << "no touch controls over the instruction panel";
        tap_on("/UI/Instructions/Panel00/OK");
        step(2);
        tap_ads_away();
        ASSERT_FALSE(world().find_path("/UI/Instructions/Panel00").active_in_hierarchy()) << "a tap on OK closes it";
        ASSERT_TRUE(player->snapshot().touch_shown);
    }
    SceneObject tractor() { return player->snapshot().driven_vehicle; }
    const engine::VehicleData& input() { return *world().get(tractor())->vehicle; }
};

#define HB_OPEN_OR_SKIP(...)                                                                                           \
    do {                                                                                                               \
        if (!open(__VA_ARGS__)) HB_NO_GL_CONTEXT(why);                                                                 \
    } while (0)

TEST_F(TouchPlay, ATapPressesAButtonOnceAndTheControlsShowOnlyInPlay) {
    HB_OPEN_OR_SKIP();
    std::string error;
    ASSERT_TRUE(rt().load_now("MainMenu", error)) << error;
    step(3);
    EXPECT_FALSE(player->snapshot().touch.seen());
    // A finger on Play, with the mouse events a system makes of a touch: one click in all.
    Rect play = rect_of("/Canvas/Play");
    finger(SDL_FINGERDOWN, 7, play.centre_x(), play.centre_y());
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = player->window().id();
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(play.centre_x());
        e.button.y = static_cast<int>(play.centre_y());
        SDL_PushEvent(&e);
    }
    step();
    finger(SDL_FINGERUP, 7, play.centre_x(), play.centre_y());
    step();
    EXPECT_EQ(player->snapshot().touch.pointer().clicks(), 1);
    EXPECT_EQ(player->snapshot().pointer.clicks(), 0) << "the mouse made of the finger clicked too";
    ASSERT_TRUE(step_until([&] { return rt().active_scene() == "LevelSelection"; }));
    step(3);
    EXPECT_TRUE(player->snapshot().touch.seen());
    EXPECT_FALSE(player->snapshot().touch_shown) << "touch controls over the menu";

    // The level grid under a finger, with the steering modes a level may have left behind:
    // every level's button takes the press, nothing of the controls is in the way.
    session->services().prefs->set_int(key::LevelUnlocked, 15);
    for (auto [wheel, tilt] : {std::pair{false, false}, {true, false}, {false, true}}) {
        rt().vehicle_settings.steering_wheel = wheel;
        rt().vehicle_settings.tilt = tilt;
        for (int n = 1; n <= 15; ++n) {
            std::string path = "/Canvas/LevelScreen/Buttons/Level" + std::to_string(n);
            Rect r = rect_of(path);
            finger(SDL_FINGERDOWN, 2, r.centre_x(), r.centre_y());
            step();
            EXPECT_EQ(player->snapshot().touch.pointer().held_control(), world().find_path(path))
                << path << " with the wheel mode " << wheel << ", tilt " << tilt;
            EXPECT_FALSE(player->snapshot().wheel.held());
            finger(SDL_FINGERUP, 2, 1, 1); // let go off the button: nothing clicked
            step();
        }
    }
    EXPECT_EQ(rt().active_scene(), "LevelSelection");
    EXPECT_EQ(player->snapshot().touch.pointer().clicks(), 1);
}

TEST_F(TouchPlay, AFingerOnTheThrottleDrivesAndTheBrakePedalStopsThenBacks) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    SceneObject t = tractor();
    ASSERT_TRUE(t);
    Vec3 start = t.position();
    Rect throttle = control(TouchPart::Throttle), brake = control(TouchPart::Brake);
    finger(SDL_FINGERDOWN, 1, throttle.centre_x(), throttle.centre_y());
    step(120);
    EXPECT_EQ(input().throttle, 1);
    EXPECT_GT(t.vehicle().speed_kmh(), 5);
    float moved = std::hypot(t.position().x - start.x, t.position().z - start.z);
    EXPECT_GT(moved, 2) << "two seconds on the throttle pedal";
    EXPECT_TRUE(player->snapshot().touch.held(TouchPart::Throttle));

    // A finger sliding off the pedal still holds it; lifting it lets go.
    finger(SDL_FINGERMOTION, 1, throttle.centre_x() - 300, throttle.centre_y());
    step();
    EXPECT_EQ(input().throttle, 1);
    finger(SDL_FINGERUP, 1, throttle.centre_x() - 300, throttle.centre_y());
    step();
    EXPECT_EQ(input().throttle, 0);

    finger(SDL_FINGERDOWN, 3, brake.centre_x(), brake.centre_y());
    step();
    EXPECT_EQ(input().brake, 1) << "rolling: the brake pedal brakes";
    EXPECT_EQ(input().throttle, 0);
    ASSERT_TRUE(step_until([&] { return input().throttle < 0; }, 300)) << "stopped: it backs";
    EXPECT_EQ(input().brake, 0);
    Vec3 stopped = t.position();
    step(90);
    EXPECT_GT(std::hypot(t.position().x - stopped.x, t.position().z - stopped.z), 0.5f);

    // The window to the background lets every finger go.
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_EQ(player->snapshot().touch.fingers(), 0);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_EQ(input().throttle, 0);
}

// Nosed into a fence, a tractor cannot steer away: a newcomer holding the throttle at full
// lock sees nothing happen. After a moment the window says how to free it; a tractor the
// game holds itself (a loading place freezes it) says nothing, whatever is held.
TEST_F(TouchPlay, AThrottleHeldAgainstAFenceSaysHowToBackAway) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    SceneObject t = tractor();
    ASSERT_TRUE(t);
    Rect throttle = control(TouchPart::Throttle);
    auto held_up = [&] { return player->snapshot().service_notice.title == "Held up"; };

    t.vehicle().set_enabled(false); // as a loading place holds it
    t.rigid_body().set_kinematic(true);
    finger(SDL_FINGERDOWN, 1, throttle.centre_x(), throttle.centre_y());
    step(240);
    EXPECT_FALSE(held_up()) << "a vehicle the game holds is not held up";
    finger(SDL_FINGERUP, 1, throttle.centre_x(), throttle.centre_y());
    t.rigid_body().set_kinematic(false);
    t.vehicle().set_enabled(true);

    // Square at the west field's south fence, 9 m short of it, then the pedal held.
    Vec3 start = at("/Fences/FirstFieldSouth").position() + Vec3{0, 0, -9};
    start.y = 1;
    t.set_position(start);
    t.set_rotation(from_euler_degrees({0, 0, 0}));
    step(30);
    finger(SDL_FINGERDOWN, 1, throttle.centre_x(), throttle.centre_y());
    step(60);
    EXPECT_GT(t.vehicle().speed_kmh(), 3) << "on its way";
    EXPECT_FALSE(held_up()) << "not while it drives";
    ASSERT_TRUE(step_until(held_up, 60 * 8)) << "pressed against the fence, the window says so";
    EXPECT_LT(std::fabs(t.vehicle().speed_kmh()), desktop::HeldUpNotice::still_kmh);
    EXPECT_EQ(player->snapshot().service_notice.body, "the brake pedal backs away, then steer round");
    finger(SDL_FINGERUP, 1, throttle.centre_x(), throttle.centre_y());
    step();
}

TEST_F(TouchPlay, AThumbTurnsTheWheelWhileAFingerHoldsTheThrottle) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    tap_on("/HUD/Steering"); // keys to the wheel
    ASSERT_TRUE(rt().vehicle_settings.steering_wheel);
    Rect throttle = control(TouchPart::Throttle), wheel = control(TouchPart::Wheel);
    finger(SDL_FINGERDOWN, 1, throttle.centre_x(), throttle.centre_y());
    float cx = wheel.centre_x(), cy = wheel.centre_y(), r = wheel.width() * 0.4f;
    finger(SDL_FINGERDOWN, 2, cx, cy - r); // the top of the rim
    step();
    for (int deg = 10; deg <= 90; deg += 10) { // a quarter turn clockwise
        float a = static_cast<float>(deg) * 3.14159265f / 180;
        finger(SDL_FINGERMOTION, 2, cx + r * std::sin(a), cy - r * std::cos(a));
        step();
    }
    step(30);
    EXPECT_TRUE(player->snapshot().wheel.held());
    EXPECT_NEAR(player->snapshot().wheel.angle_degrees(), 90, 1);
    EXPECT_GT(input().steer, 0.3f);
    EXPECT_EQ(input().throttle, 1) << "both fingers at once";
    float speed = tractor().vehicle().speed_kmh();
    EXPECT_GT(speed, 2) << "and the tractor drives";

    finger(SDL_FINGERUP, 2, cx + r, cy);
    step(30);
    EXPECT_FALSE(player->snapshot().wheel.held());
    EXPECT_EQ(player->snapshot().wheel.angle_degrees(), 0) << "let go, the wheel springs back";
    EXPECT_EQ(input().throttle, 1);
}

TEST_F(TouchPlay, InTheKeysModeTheArrowsSteer) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    ASSERT_FALSE(rt().vehicle_settings.steering_wheel || rt().vehicle_settings.tilt) << "a level starts in keys";
    for (auto [part, sign] : {std::pair{TouchPart::Right, 1.0f}, {TouchPart::Left, -1.0f}}) {
        Rect a = control(part);
        finger(SDL_FINGERDOWN, 5, a.centre_x(), a.centre_y());
        step(30);
        EXPECT_FLOAT_EQ(input().steer, sign);
        finger(SDL_FINGERUP, 5, a.centre_x(), a.centre_y());
        step(30);
        EXPECT_EQ(input().steer, 0);
    }
    // In the wheel mode the arrows give way to the wheel: a finger there holds the wheel.
    tap_on("/HUD/Steering");
    Rect right = control(TouchPart::Right);
    finger(SDL_FINGERDOWN, 5, right.centre_x(), right.centre_y());
    step();
    EXPECT_TRUE(player->snapshot().wheel.held());
    EXPECT_FALSE(player->snapshot().touch.held(TouchPart::Right));
    finger(SDL_FINGERUP, 5, right.centre_x(), right.centre_y());
    step();
}

TEST_F(TouchPlay, ADragOnTheGroundTurnsTheViewAndAPinchZoomsIt) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    float x = 640, y = 300; // the field, clear of every control
    finger(SDL_FINGERDOWN, 1, x, y);
    for (int k = 1; k <= 10; ++k) {
        finger(SDL_FINGERMOTION, 1, x + 10.0f * static_cast<float>(k), y);
        step();
    }
    EXPECT_NEAR(player->snapshot().view_camera.turn_degrees(), 100 * desktop::DesktopInput::turn_per_pixel, 1);
    EXPECT_EQ(input().throttle, 0) << "the view's finger does not drive";

    // A second finger: the two pinch. Apart, the view comes nearer; together, it goes back.
    float turned = player->snapshot().view_camera.turn_degrees();
    finger(SDL_FINGERDOWN, 2, x + 100, y + 150);
    step();
    for (int k = 1; k <= 5; ++k) {
        finger(SDL_FINGERMOTION, 2, x + 100, y + 150 + 10.0f * static_cast<float>(k));
        step();
    }
    float nearer = player->snapshot().view_camera.zoom();
    EXPECT_NEAR(nearer, 150.0f / 200.0f, 0.02f);
    EXPECT_NEAR(player->snapshot().view_camera.turn_degrees(), turned, 0.5f) << "a pinch does not turn";
    finger(SDL_FINGERMOTION, 2, x + 100, y + 100);
    step();
    EXPECT_GT(player->snapshot().view_camera.zoom(), nearer);
    finger(SDL_FINGERUP, 2, x + 100, y + 100);
    finger(SDL_FINGERUP, 1, x + 100, y);
    step();
    EXPECT_EQ(player->snapshot().touch.fingers(), 0);
}

// Finger events out of order, as a system may send them after a lost focus or a gesture it
// took for itself: nothing is held or clicked by them.
TEST_F(TouchPlay, FingersOutOfOrderHoldAndClickNothing) {
    HB_OPEN_OR_SKIP();
    into_level_one();
    Rect throttle = control(TouchPart::Throttle);
    Rect pause = rect_of("/HUD/Pause");
    int clicks = player->snapshot().touch.pointer().clicks();
    finger(SDL_FINGERUP, 40, pause.centre_x(), pause.centre_y());       // lifted, never put down
    finger(SDL_FINGERMOTION, 41, throttle.centre_x(), throttle.centre_y()); // moved, never put down
    finger(SDL_FINGERDOWN, 42, throttle.centre_x(), throttle.centre_y());
    finger(SDL_FINGERDOWN, 42, pause.centre_x(), pause.centre_y()); // put down twice
    finger(SDL_FINGERDOWN, 43, 5000, -300);                         // outside the window
    step();
    EXPECT_EQ(player->snapshot().touch.fingers(), 2);
    EXPECT_EQ(input().throttle, 1);
    finger(SDL_FINGERUP, 42, pause.centre_x(), pause.centre_y());
    finger(SDL_FINGERUP, 43, 5000, -300);
    step();
    EXPECT_EQ(player->snapshot().touch.fingers(), 0);
    EXPECT_EQ(input().throttle, 0);
    EXPECT_EQ(player->snapshot().touch.pointer().clicks(), clicks);
    EXPECT_FALSE(world().find_path("/UI/PausePanel").active_in_hierarchy());
}

// A phone held sideways: every control a fingertip across at least, and the HUD's buttons,
// drawn smaller, take a tap within a fingertip of their middle.
TEST_F(TouchPlay, OnAPhoneEveryTargetIsAFingertipWide) {
    HB_OPEN_OR_SKIP(844, 390);
    int w = 0, h = 0;
    player->window().window_size(w, h);
    if (w != 844 || h != 390) GTEST_SKIP() << "this video driver does not make a window of 844x390";
    into_level_one();
    for (TouchPart part : {TouchPart::Throttle, TouchPart::Brake, TouchPart::Left, TouchPart::Right, TouchPart::Wheel}) {
        Rect r = control(part);
        EXPECT_GE(r.width(), TouchControls::min_target);
        EXPECT_GE(r.height(), TouchControls::min_target);
    }
    Rect pause = rect_of("/HUD/Pause");
    ASSERT_LT(pause.height(), TouchControls::min_target) << "the check below needs a button below a fingertip";
    tap(pause.centre_x(), pause.centre_y() + TouchControls::min_target * 0.5f - 2); // under its lower edge
    step(2);
    EXPECT_TRUE(world().find_path("/UI/PausePanel").active_in_hierarchy()) << "a tap just under Pause pauses";
    EXPECT_FALSE(player->snapshot().touch_shown) << "no touch controls over the pause panel";
}

TEST_F(TouchPlay, OnAPhoneTheAdsCloseButtonTakesATapBesideIt) {
    HB_OPEN_OR_SKIP(844, 390);
    std::string error;
    ASSERT_TRUE(rt().load_now("AdTest", error)) << error;
    // The network's loads take real time.
    auto wait = [&](const std::function<bool()>& done) {
        for (int k = 0; k < 80 && !done(); ++k) {
            SDL_Delay(50);
            step();
        }
        return done();
    };
    ASSERT_TRUE(wait([&] { return world().find_path("/Canvas/Interstitial").button().interactable(); }));
    wait([] { return false; }); // an interstitial loaded
    tap_on("/Canvas/Interstitial");
    ASSERT_TRUE(wait([&] { return player->snapshot().ads.covering(); }));
    Rect close = player->snapshot().ads.close_button();
    ASSERT_LT(close.width(), TouchControls::min_target) << "the check below needs a button below a fingertip";
    tap(close.centre_x() - TouchControls::min_target * 0.5f + 2, close.centre_y());
    EXPECT_FALSE(player->snapshot().ads.covering()) << "a tap just beside the ad's close button closes it";
}

// The panels tell a phone's player the fingers' controls once a touch is seen, and the keys
// and the mouse before; only the drawing changes: the labels the game's rules read keep their
// text, and a panel whose third box holds other levels' parts keeps them.
TEST_F(TouchPlay, ThePanelsSpeakOfKeysUntilATouchAndOfFingersAfter) {
    HB_OPEN_OR_SKIP();
    auto drawn = [&](const std::string& path) {
        SceneObject o = world().find_path(path);
        for (const desktop::DrawnText& t : player->snapshot().texts)
            if (t.object == o) return t.text;
        return std::string("(not drawn)");
    };
    auto scene_text = [&](const std::string& path) { return world().get(world().find_path(path))->text->text; };
    auto open_level = [&](int n, const std::string& panel) {
        start_level(n);
        ASSERT_TRUE(step_until([&] { return world().find_path(panel).active_in_hierarchy(); })) << panel;
        step();
    };
    const std::string keys = "/UI/Instructions/Panel00/Keys", others = "/UI/Instructions/Panel06/Keys",
                      pause = "/UI/PausePanel/Keys";
    auto expect_drawn = [&](const std::string& path, const std::string& starts, const char* when) {
        EXPECT_EQ(drawn(path).rfind(starts, 0), 0u) << path << " " << when << ": " << drawn(path);
    };

    open_level(7, "/UI/Instructions/Panel06");
    expect_drawn(others, "Level 13 (another day): ", "before a touch");
    open_level(1, "/UI/Instructions/Panel00");
    expect_drawn(keys, "Keys: W or Up throttle", "before a touch");
    ASSERT_TRUE(rt().press(world().find_path("/UI/Instructions/Panel00/OK")));
    step(2);
    ASSERT_TRUE(rt().press(world().find_path("/HUD/Pause")));
    step(2);
    ASSERT_TRUE(world().find_path("/UI/PausePanel").active_in_hierarchy());
    expect_drawn(pause, "W or Up: throttle", "before a touch");

    tap_on("/UI/PausePanel/Title"); // the first touch, on nothing that acts
    ASSERT_TRUE(player->snapshot().touch.seen());
    ASSERT_TRUE(world().find_path("/UI/PausePanel").active_in_hierarchy());
    expect_drawn(pause, "Right pedal: throttle", "after a touch");
    EXPECT_EQ(scene_text(pause).rfind("W or Up: throttle", 0), 0u) << "the label itself is the scene's";

    open_level(1, "/UI/Instructions/Panel00");
    expect_drawn(keys, "Touch: the right pedal is the throttle", "after a touch");
    EXPECT_EQ(scene_text(keys).rfind("Keys: W or Up", 0), 0u) << "the label itself is the scene's";
    open_level(2, "/UI/Instructions/Panel01");
    EXPECT_EQ(drawn("/UI/Instructions/Panel01/Keys"), "(not drawn)") << "a panel without the keys has no touch wording";
    open_level(7, "/UI/Instructions/Panel06");
    expect_drawn(others, "Level 13 (another day): ", "after a touch");
    EXPECT_FALSE(player->snapshot().touch_shown) << "no touch controls over the instruction panel";
}

} // namespace
} // namespace hb::test
