// The chase camera on the farm as the player sees it: the real rig moved by the real
// physics behind level 1's tractor with the cultivator on, seen through the view camera's
// own maths (eye, orientation, the 60-degree projection of a 1280x720 window).
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/draw/view_camera.hpp"
#include "desktop/player/desktop_input.hpp"
#include "desktop/player/view_clearance.hpp"
#include "support/farm_fixture.hpp"

namespace hb::test {
namespace {

using desktop::ViewCamera;
using desktop::ViewControl;

Vec3 normalize(Vec3 v) {
    float l = length(v);
    return l > 0 ? v * (1.0f / l) : v;
}

// Where a set of world points lands on the screen, in GL's -1..1 across and up.
struct ScreenBox {
    float x0 = 2, x1 = -2, y0 = 2, y1 = -2;
    bool behind = false;
    float height_share() const { return (y1 - y0) / 2; }
    bool on_screen() const { return !behind && x0 >= -1 && x1 <= 1 && y0 >= -1 && y1 <= 1; }
};

class ChaseView : public FarmFixture {
protected:
    // Level 1 with the cultivator hitched (the swap the hitch makes), driven straight on
    // for a few seconds so that the camera has settled behind.
    SceneObject hitched_and_driving() {
        play_level(1);
        SceneObject tractor = at("/Tractor");
        at("/Tractor/Trailer").activate();
        at("/Tractor/Rower").activate();
        park(tractor, {75, 1, -40});
        for (int k = 0; k < 300; ++k) {
            tractor.vehicle().set_input(throttle_for(tractor, 12), 0, 0);
            frame();
        }
        return tractor;
    }

    desktop::View view(ViewCamera& cam) { return cam.update(rt(), engine::Runtime::fixed_step); }

    // Every drawn box of the object and what is below it, projected.
    ScreenBox project(const desktop::View& v, SceneObject root) {
        desktop::Mat4 m = v.projection(1280.0f / 720.0f) * v.view_matrix();
        ScreenBox box;
        auto add = [&](Vec3 p) {
            desktop::Vec4 c = desktop::transform_point(m, p);
            if (c.w <= 0) {
                box.behind = true;
                return;
            }
            box.x0 = std::min(box.x0, c.x / c.w);
            box.x1 = std::max(box.x1, c.x / c.w);
            box.y0 = std::min(box.y0, c.y / c.w);
            box.y1 = std::max(box.y1, c.y / c.w);
        };
        visit(root.index(), [&](std::uint32_t i) {
            const engine::ObjectData& o = world().slot(i);
            if (!o.renderer || !o.renderer->enabled || o.renderer->mesh == engine::MeshKind::None) return;
            Vec3 s = world().world_scale(i), half = o.renderer->size * 0.5f;
            half = {half.x * s.x, half.y * s.y, half.z * s.z};
            Quat q = world().world_rotation(i);
            Vec3 at = world().world_position(i);
            for (float x : {-1.0f, 1.0f})
                for (float y : {-1.0f, 1.0f})
                    for (float z : {-1.0f, 1.0f})
                        add(at + rotate(q, {half.x * x, half.y * y, half.z * z}));
        });
        return box;
    }
    template <class F> void visit(std::uint32_t i, F&& f) {
        if (!world().active_in_hierarchy(i)) return;
        f(i);
        for (std::uint32_t c : world().slot(i).children)
            visit(c, f);
    }
    float screen_y(const desktop::View& v, Vec3 p) {
        desktop::Vec4 c = desktop::transform_point(v.projection(1280.0f / 720.0f) * v.view_matrix(), p);
        return c.y / c.w;
    }
};

TEST_F(ChaseView, TheTractorAndItsImplementTakeAtMostAThirdOfTheScreenAndTheFieldAheadShows) {
    SceneObject tractor = hitched_and_driving();
    ViewCamera cam;
    desktop::View v = view(cam);
    ASSERT_EQ(v.source, at("/TractorCam"));
    ScreenBox box = project(v, tractor);
    std::printf("tractor and cultivator: %.0f %% of the screen's height, from %.2f to %.2f\n", box.height_share() * 100,
                box.y0, box.y1);
    EXPECT_TRUE(box.on_screen()) << "the cultivator's ends are in view: " << box.x0 << " to " << box.x1;
    EXPECT_LE(box.height_share(), 1.0f / 3.0f);
    EXPECT_GT(box.height_share(), 0.15f) << "still big enough to aim the cultivator with";
    EXPECT_LT(box.y1, 0.1f) << "the vehicle sits in the lower half, the field ahead above it";

    // The ground 20 and 40 m ahead is on screen above the tractor.
    Vec3 ahead = rotate(tractor.rotation(), {0, 0, 1});
    for (float metres : {20.0f, 40.0f}) {
        Vec3 p = tractor.position() + ahead * metres;
        p.y = 0;
        float y = screen_y(v, p);
        EXPECT_GT(y, box.y1) << metres << " m ahead";
        EXPECT_LT(y, 1.0f) << metres << " m ahead";
    }
}

TEST_F(ChaseView, ThePlayerTurnsAndZoomsTheViewRoundTheTractorAndItSwingsBackWhenDriving) {
    SceneObject tractor = hitched_and_driving();
    ViewCamera cam;
    desktop::View behind = view(cam);
    Vec3 t = tractor.position();
    float distance = length(behind.eye - t);
    Vec3 flat = behind.eye - t;
    flat.y = 0;
    float back = length(flat); // how far behind, on the ground
    Vec3 right = rotate(tractor.rotation(), {1, 0, 0});

    cam.control(ViewControl{90, 1, false});
    desktop::View side = view(cam);
    EXPECT_NEAR(length(side.eye - t), distance, 0.3f) << "the same distance, turned";
    EXPECT_LT(dot(side.eye - t, right), -0.95f * back) << "turned to look right: from the tractor's left";
    EXPECT_GT(dot(side.forward, right), 0.8f);
    ScreenBox box = project(side, tractor);
    EXPECT_TRUE(box.on_screen()) << "the tractor stays in view";

    cam.control(ViewControl{0, 0.25f, false});
    EXPECT_EQ(cam.zoom(), ViewCamera::closest) << "zoom stops at its limit";
    EXPECT_NEAR(length(view(cam).eye - t), distance * ViewCamera::closest, 0.3f);
    cam.control(ViewControl{0, 1, true});
    EXPECT_EQ(cam.turn_degrees(), 0);
    EXPECT_EQ(cam.zoom(), 1);

    // Turned, then left alone while the tractor drives on: back behind it.
    cam.control(ViewControl{-60, 1, false});
    for (int k = 0; k < 60 * 4; ++k) {
        tractor.vehicle().set_input(throttle_for(tractor, 12), 0, 0);
        frame();
        view(cam);
    }
    EXPECT_EQ(cam.turn_degrees(), 0);
    // Standing still, a turned view stays turned.
    cam.control(ViewControl{45, 1, false});
    park(tractor, tractor.position());
    for (int k = 0; k < 60 * 5; ++k)
        view(cam);
    EXPECT_EQ(cam.turn_degrees(), 45);
}

// A building between the tractor and the eye: by the silo, the rig's own place is inside it
// or behind it; by the barn, a view zoomed out a little is inside it. The view comes in front of the wall, on the
// line to the tractor, and sees the tractor.
TEST_F(ChaseView, TheViewComesInFrontOfABuildingThatStandsBetweenItAndTheTractor) {
    struct Case {
        const char* solid;
        Vec3 at;
        float heading, zoom;
    };
    const Case cases[] = {
        {"/Yard/Silo", {18, 1, -8}, 0, 1},     // the rig's place is in the silo
        {"/Yard/Silo", {12, 1, -24}, -90, 1},  // the rig is behind the silo
        {"/Yard/Barn", {0, 1, -4}, 0, 0.9f},   // zoomed out into the barn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.solid);
        play_level(1);
        SceneObject tractor = at("/Tractor");
        park(tractor, c.at, c.heading);
        frames(60 * 3); // the rig settles behind
        auto* physics = dynamic_cast<engine::BulletPhysics*>(rt().physics());
        ASSERT_TRUE(physics);
        ViewCamera cam;
        cam.control(ViewControl{0, c.zoom, false});
        desktop::View plain = view(cam);
        desktop::View kept = desktop::ViewClearance::keep_clear(plain, world(), *physics);
        SceneObject solid = at(c.solid);
        const engine::ColliderData& box = *world().get(solid)->collider;
        auto inside = [&](Vec3 p) {
            Vec3 d = p - solid.position() - box.center;
            return std::fabs(d.x) < box.size.x / 2 && std::fabs(d.y) < box.size.y / 2 && std::fabs(d.z) < box.size.z / 2;
        };
        Vec3 look = tractor.position() + Vec3{0, 1, 0};
        std::printf("by %s: the eye at %.1f m from the tractor, inside: %d; kept at %.1f m, inside: %d\n", c.solid,
                    length(plain.eye - look), inside(plain.eye), length(kept.eye - look), inside(kept.eye));
        ASSERT_TRUE(inside(plain.eye) || physics->clear_sight(look, plain.eye) < 0.9f)
            << "the case puts the eye in the building or behind it";
        EXPECT_FALSE(inside(kept.eye));
        EXPECT_GT(physics->clear_sight(kept.eye, look), 0.999f) << "nothing between the eye and the tractor";
        EXPECT_LT(length(kept.eye - look), length(plain.eye - look));
        EXPECT_GT(dot(normalize(kept.eye - look), normalize(plain.eye - look)), 0.999f) << "on the same line";
        EXPECT_EQ(kept.forward, plain.forward) << "looking the same way";
        EXPECT_GT(dot(tractor.position() - kept.eye, kept.forward), 0) << "the tractor in front of the eye";
    }
}

// The hitch turns the tractor to the route (once under the fade, once as it lifts): from the
// moment the fade lifts the camera is behind the tractor's new heading, it does not swing
// round to it. The hitch itself keeps its timings: the fade lifts 2.5 s after the hitch.
TEST_F(ChaseView, AfterAHitchTheViewIsBehindTheTractorsNewHeadingWithoutASwing) {
    play_level(1);
    SceneObject tractor = at("/Tractor"), fade = at("/UI/ScreenFade");
    ViewCamera cam;
    // Backed into the cultivator's zone, facing south: the route turns it right round.
    tractor.set_position({0, 1, 15.4f});
    tractor.set_rotation(from_euler_degrees({0, 180, 0}));
    int faded = -1, lifted = -1;
    float before = heading_degrees(tractor);
    for (int k = 0; k < 60 * 6 && lifted < 0; ++k) {
        tractor.vehicle().set_input(0, 1, 0);
        frame();
        view(cam);
        if (faded < 0 && fade.active_in_hierarchy()) faded = k;
        if (faded >= 0 && !fade.active_in_hierarchy()) lifted = k;
    }
    ASSERT_GE(faded, 0) << "the hitch never began";
    ASSERT_GE(lifted, 0) << "the fade never lifted";
    EXPECT_NEAR((lifted - faded) / 60.0f, 2.5f, 0.05f);
    ASSERT_TRUE(at("/Tractor/Rower").active_in_hierarchy()) << "the cultivator is on";
    float worst = 0;
    for (int k = 0; k < 60; ++k) {
        frame();
        desktop::View v = view(cam);
        Vec3 ahead = rotate(tractor.rotation(), {0, 0, 1}), look = v.forward;
        ahead.y = look.y = 0;
        worst = std::max(worst, std::acos(std::clamp(dot(normalize(ahead), normalize(look)), -1.0f, 1.0f)) * 57.3f);
    }
    std::printf("hitch turned the tractor from %.0f to %.0f degrees; after the fade the view was at most %.1f "
                "degrees off its heading\n",
                before, heading_degrees(tractor), worst);
    EXPECT_LT(worst, 5.0f);
}

SDL_Event event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
SDL_Event key(Uint32 type, SDL_Scancode s) {
    SDL_Event e = event(type);
    e.key.keysym.scancode = s;
    return e;
}

TEST(ViewControls, KeysTurnAndZoomByTheTimeHeldTheMouseByHowFarItWent) {
    desktop::DesktopInput input;
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        float turn, zoom;
        bool recentre;
    };
    SDL_Event drag = event(SDL_MOUSEMOTION);
    drag.motion.xrel = 100;
    SDL_Event right_down = event(SDL_MOUSEBUTTONDOWN), right_up = event(SDL_MOUSEBUTTONUP);
    right_down.button.button = right_up.button.button = SDL_BUTTON_RIGHT;
    SDL_Event left_down = right_down;
    left_down.button.button = SDL_BUTTON_LEFT;
    SDL_Event notch = event(SDL_MOUSEWHEEL);
    notch.wheel.y = 2;
    const std::vector<Case> cases{
        {"E held for the half second", {key(SDL_KEYDOWN, SDL_SCANCODE_E)}, 45, 1, false},
        {"Q held as well", {key(SDL_KEYDOWN, SDL_SCANCODE_Q)}, 0, 1, false},
        {"E let go", {key(SDL_KEYUP, SDL_SCANCODE_E)}, -45, 1, false},
        {"Q let go", {key(SDL_KEYUP, SDL_SCANCODE_Q)}, 0, 1, false},
        {"a drag with the right button",
         {right_down, drag, right_up},
         100 * desktop::DesktopInput::turn_per_pixel,
         1,
         false},
        {"the mouse moved with no button", {drag}, 0, 1, false},
        {"the left button is the finger, not the view", {left_down, drag}, 0, 1, false},
        {"two notches of the wheel", {notch}, 0, 0.88f * 0.88f, false},
        {"PageDown held for the half second", {key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN)}, 0, std::sqrt(1.6f), false},
        {"Home", {key(SDL_KEYUP, SDL_SCANCODE_PAGEDOWN), key(SDL_KEYDOWN, SDL_SCANCODE_HOME)}, 0, 1, true},
        {"and only once", {}, 0, 1, false},
    };
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events)
            input.handle(e);
        ViewControl v = input.view(0.5f);
        EXPECT_NEAR(v.turn_degrees, c.turn, 1e-3f) << c.what;
        EXPECT_NEAR(v.zoom, c.zoom, 1e-3f) << c.what;
        EXPECT_EQ(v.recentre, c.recentre) << c.what;
    }
}

} // namespace
} // namespace hb::test
