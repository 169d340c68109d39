// The player's steering on the farm's own tractor, through the real keyboard handling and
// the real physics: what a tap of a key does to the heading, and the response curve that
// every way of steering goes through.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "desktop/player/desktop_input.hpp"
#include "desktop/player/steering_response.hpp"
#include "support/farm_fixture.hpp"

namespace hb::test {
namespace {

using desktop::SteeringResponse;

SDL_Event key_event(Uint32 type, SDL_Scancode s) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = s;
    return e;
}

class Steering : public FarmFixture {
protected:
    // One frame with the keys' steering and a foot holding `kmh`.
    void drive_frame(SceneObject v, float kmh) {
        desktop::DriveInput in = input.drive(engine::Runtime::fixed_step, rt().vehicle_settings, wheel, 0);
        v.vehicle().set_input(throttle_for(v, kmh), 0, in.steer);
        frame();
        float h = heading_degrees(v), d = h - last_heading;
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
        turned += d;
        last_heading = h;
    }
    // The heading change a tap of `seconds` on the right key makes, once the wheels are
    // straight again and the tractor has run on.
    float tap(SceneObject v, float seconds, float kmh) {
        park(v, {75, 1, -40});
        run_up(v, kmh);
        last_heading = heading_degrees(v);
        turned = 0;
        input.handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_D));
        for (int k = 0; k < static_cast<int>(std::lround(seconds * 60)); ++k)
            drive_frame(v, kmh);
        input.handle(key_event(SDL_KEYUP, SDL_SCANCODE_D));
        for (int k = 0; k < 120; ++k)
            drive_frame(v, kmh);
        return turned;
    }

    desktop::DesktopInput input;
    desktop::SteeringWheel wheel;
    float turned = 0, last_heading = 0;
};

TEST_F(Steering, ATapTurnsALittleAndALongerPressMore) {
    play_level(1);
    SceneObject tractor = at("/Tractor");
    struct Case {
        float seconds, most_at_12, most_at_25; // degrees
    };
    // A quick tap nudges the line, a held key turns in for real; each longer press turns
    // further than the one before.
    const std::vector<Case> taps{{0.05f, 0.5f, 0.5f}, {0.1f, 1, 1.5f}, {0.15f, 2, 3},
                                 {0.25f, 8, 11},      {0.5f, 25, 35},  {1.0f, 50, 70}};
    for (float kmh : {12.0f, 25.0f}) {
        float before = 0;
        for (const Case& c : taps) {
            SCOPED_TRACE("a " + std::to_string(c.seconds) + " s tap at " + std::to_string(kmh) + " km/h");
            float degrees = tap(tractor, c.seconds, kmh);
            std::printf("tap %.2f s at %.0f km/h: %.2f degrees\n", c.seconds, kmh, degrees);
            EXPECT_GT(degrees, before) << "a longer tap turns further (to the right)";
            EXPECT_LE(degrees, kmh < 20 ? c.most_at_12 : c.most_at_25);
            before = degrees;
        }
    }
}

TEST_F(Steering, TheResponseIsGentleRoundTheCentreAndReachesTheFullLock) {
    struct Case {
        float steer, wheels;
    };
    // The points docs/desktop.md gives, and the two ends.
    for (Case c : {Case{0, 0}, Case{0.25f, 0.074f}, Case{0.5f, 0.219f}, Case{0.75f, 0.504f}, Case{1, 1},
                   Case{-0.5f, -0.219f}, Case{-1, -1}, Case{3, 1}, Case{NAN, 0}}) {
        EXPECT_NEAR(SteeringResponse::apply(c.steer), c.wheels, 0.002f) << "steering " << c.steer;
    }
    float last = -2;
    for (int k = -100; k <= 100; ++k) {
        float w = SteeringResponse::apply(static_cast<float>(k) / 100);
        EXPECT_GT(w, last) << "rises throughout, at " << k;
        last = w;
    }
}

} // namespace
} // namespace hb::test
