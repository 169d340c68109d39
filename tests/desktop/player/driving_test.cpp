/*
 * Drives vehicles through the desktop player's window: the tests push SDL key, mouse and window
 * events, step frames, then read throttle, brake and steering from the vehicle's data. The fixture
 * builds two vehicles and a chase camera whose target decides which one is driven. Events are
 * pushed once the player is open and show in the vehicle after the next step. Keys, tilt and the
 * on-screen wheel all end in the same steering value.
 */
#include "desktop/desktop_fixture.hpp"
#include "desktop/player/steering_response.hpp"

namespace hb::test {
namespace {

// Counts its calls, so a test can tell whether a click reached the button bound to it.
class Horn : public Behaviour {
public:
    static void describe(Describe<Horn>& d) { d.op("Honk", &Horn::Honk); }
    void Honk() { ++honks; }
    int honks = 0;
};

class DrivingTest : public DesktopFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Horn>("Horn"); }
    void SetUp() override {
        DesktopFixture::SetUp();
        tractor = object("Tractor");
        vehicle(tractor);
        harvester = object("Harvester");
        vehicle(harvester);
        // The camera targets a child of the harvester, so the driven vehicle has to be found from
        // the cab's parent. The tractor was made first, so falling back to the first vehicle would
        // give the wrong one.
        SceneObject cab = object("Cab", harvester);
        rig = object("TractorCam");
        chase_camera(rig).set_target(cab);
        start();
    }
    // A reference to the live data, so each call after a step reads the current input. The object
    // must have a vehicle.
    engine::VehicleData& input(SceneObject v) { return *data(v).vehicle; }
    void key(Uint32 type, SDL_Scancode s) { push_key(type, s, SDL_GetKeyFromScancode(s)); }

    SceneObject tractor, harvester, rig;
};

TEST_F(DrivingTest, KeysDriveTheVehicleTheChaseCameraFollows) {
    HB_OPEN_PLAYER_OR_SKIP();
    key(SDL_KEYDOWN, SDL_SCANCODE_W);
    step();
    EXPECT_EQ(player->snapshot().driven_vehicle, harvester) << "the camera follows the harvester's cab";
    EXPECT_EQ(input(harvester).throttle, 1);
    EXPECT_EQ(input(tractor).throttle, 0);

    key(SDL_KEYDOWN, SDL_SCANCODE_D);
    step();
    EXPECT_GT(input(harvester).steer, 0) << "steering eases in";
    EXPECT_LT(input(harvester).steer, 0.2f);
    // Half a second is enough for the eased steering to reach full lock.
    step(30);
    EXPECT_FLOAT_EQ(input(harvester).steer, 1);
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    // W is let go before Down is pressed, so the throttle of -1 comes from Down alone.
    key(SDL_KEYUP, SDL_SCANCODE_W);
    key(SDL_KEYDOWN, SDL_SCANCODE_DOWN);
    step();
    EXPECT_EQ(input(harvester).brake, 1);
    EXPECT_EQ(input(harvester).throttle, -1) << "Down reverses";

    // Space and Down are still held, so the tractor takes over their input while the harvester's
    // is cleared.
    rig.chase_camera().set_target(tractor);
    step();
    EXPECT_EQ(player->snapshot().driven_vehicle, tractor);
    EXPECT_EQ(input(harvester).throttle, 0) << "the vehicle left behind lets go";
    EXPECT_EQ(input(harvester).brake, 0);
    EXPECT_EQ(input(tractor).throttle, -1);
}

TEST_F(DrivingTest, AScriptsInputStaysUntilThePlayerTakesTheControls) {
    harvester.vehicle().set_input(0.5f, 0, -0.25f); // as the console's drive does
    HB_OPEN_PLAYER_OR_SKIP();
    // Frames with no key pressed must not overwrite the script's values with zeros.
    step(5);
    EXPECT_EQ(input(harvester).throttle, 0.5f);
    EXPECT_EQ(input(harvester).steer, -0.25f);
    key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    step();
    EXPECT_EQ(input(harvester).brake, 1);
    EXPECT_EQ(input(harvester).throttle, 0) << "the player's controls have taken over";
    key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    step();
    EXPECT_EQ(input(harvester).brake, 0) << "and keep it: letting go lets go";
}

TEST_F(DrivingTest, HeldKeysAreLetGoWhenTheWindowGoesToTheBackground) {
    HB_OPEN_PLAYER_OR_SKIP();
    key(SDL_KEYDOWN, SDL_SCANCODE_UP);
    step();
    EXPECT_EQ(input(harvester).throttle, 1);
    // No key-up event is sent in this test, so nothing but the loss of focus can clear the
    // throttle.
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
    step();
    EXPECT_EQ(input(harvester).throttle, 0);
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
    step();
    EXPECT_EQ(input(harvester).throttle, 0) << "the key came up while the window was away";
}

TEST_F(DrivingTest, TiltFollowsTheMouseAcrossTheWindow) {
    rt->vehicle_settings.tilt = true;
    HB_OPEN_PLAYER_OR_SKIP();
    struct Case {
        int x;
        float steer;
    };
    // The window's centre is x 640. Half steering lies 256 to its right, full steering is reached
    // before the edge, and 20 pixels off centre must still give practically none.
    for (Case c : {Case{640, 0}, Case{1280 - 64, 1}, Case{0, -1}, Case{640 + 256, 0.5f}, Case{660, 0}}) {
        push_mouse(SDL_MOUSEMOTION, c.x, 300);
        step();
        // The tilt's place, through the steering response.
        EXPECT_NEAR(input(harvester).steer, desktop::SteeringResponse::apply(c.steer), 0.01f) << "mouse at x " << c.x;
    }
    // Left is held with the mouse at the centre, so any steering after ten frames would have to
    // come from the key.
    key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    push_mouse(SDL_MOUSEMOTION, 640, 300);
    step(10);
    EXPECT_EQ(input(harvester).steer, 0) << "in tilt mode the keys do not steer";
}

TEST_F(DrivingTest, TheOnScreenWheelSteersWhenDraggedAndSpringsBack) {
    rt->vehicle_settings.steering_wheel = true;
    HB_OPEN_PLAYER_OR_SKIP();
    // Window y runs downwards, so 260 above the bottom edge is y 460. The grab at (190, 360) and
    // the drag to (290, 460) make 90 of the 135 degrees to the lock.
    const float cx = 190, cy = 720 - 260; // the wheel's centre at the reference scale
    push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(cx), static_cast<int>(cy - 100)); // its top
    push_mouse(SDL_MOUSEMOTION, static_cast<int>(cx + 100), static_cast<int>(cy));     // a quarter turn clockwise
    step();
    EXPECT_TRUE(player->snapshot().wheel.held());
    const float quarter_turn =
        desktop::SteeringResponse::apply(90.0f / 135.0f); // the wheel's turn, through the response
    EXPECT_NEAR(input(harvester).steer, quarter_turn, 0.01f);
    step(30);
    EXPECT_NEAR(input(harvester).steer, quarter_turn, 0.01f) << "held, it stays turned";
    // Released where it was held, so it is the release and not a movement that brings the wheel
    // back.
    push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(cx + 100), static_cast<int>(cy));
    step(30);
    EXPECT_EQ(input(harvester).steer, 0);

    key(SDL_KEYDOWN, SDL_SCANCODE_A);
    step(30);
    EXPECT_FLOAT_EQ(input(harvester).steer, -1) << "keys turn the wheel when it is not held";
    EXPECT_FLOAT_EQ(player->snapshot().wheel.angle_degrees(), -135);
}

TEST_F(DrivingTest, AClickOnTheWheelIsNotAClickOnTheButtonBeneath) {
    rt->vehicle_settings.steering_wheel = true;
    Horn* horn = add<Horn>(object("Horn"));
    start();
    // Laid over the wheel's centre, so that both clicks land on the same point and the wheel's
    // presence alone decides who gets them.
    SceneObject b = widget("HornButton", 0, 0, 190, 260, 100, 100, {1, 1, 1, 1});
    button(b);
    data(b).button->on_click.push_back({horn->id(), classes.find<Horn>()->find_operation("Honk"), {}});
    HB_OPEN_PLAYER_OR_SKIP();
    click(190, 720 - 260);
    EXPECT_EQ(horn->honks, 0);
    rt->vehicle_settings.steering_wheel = false; // no wheel on screen: the button can be reached
    // A frame passes so that the player works with the changed setting before the second click.
    step();
    click(190, 720 - 260);
    EXPECT_EQ(horn->honks, 1);
}

} // namespace
} // namespace hb::test
