/*
 * Checks the parts that turn a scene into what the player sees and steers, calling them directly
 * with no window open. The tests build small scenes through the runtime fixture, change object
 * data between calls and read the results back. Camera choice comes first, since the view and the
 * driven vehicle both depend on it; the pause key, the particles and the steering wheel follow.
 * The view, the particle field and the wheel keep state between calls, so the order of calls
 * within those tests matters.
 */
#include "desktop/draw/particle_field.hpp"
#include "desktop/draw/view_camera.hpp"
#include "desktop/player/game_controls.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using desktop::GameControls;
using desktop::ViewCamera;

// The operations do nothing, because the pause key tests look at which operation a button is bound
// to and never run it.
class Pauser : public Behaviour {
public:
    static void describe(Describe<Pauser>& d) {
        d.op("Pause", &Pauser::Pause);
        d.op("Back", &Pauser::Back);
        d.op("Other", &Pauser::Other);
    }
    void Pause() {}
    void Back() {}
    void Other() {}
};

class ControlsTest : public RuntimeFixture {
protected:
    // Without this entry, bound_button could not look up Pauser or its operations.
    void add_test_classes(ClassTable& t) override { t.add<Pauser>("Pauser"); }
    SceneObject camera_rig(std::string name, bool active = true) {
        SceneObject c = object(std::move(name), {}, active);
        data(c).camera = true;
        return c;
    }
    // Builds a button with one click binding: the target's id, the named operation and no
    // argument. The target is dereferenced, so it must not be null, and the name must be one that
    // describe registers.
    SceneObject bound_button(std::string name, const char* operation, Pauser* target, bool interactable = true) {
        SceneObject b = object(std::move(name));
        button(b, interactable);
        data(b).button->on_click.push_back({target->id(), classes.find<Pauser>()->find_operation(operation), {}});
        return b;
    }
};

// A physics system that does nothing but be there, as the real one moves the rigs.
class NoPhysics : public engine::PhysicsSystem {
public:
    // The rig stays where the test put it, so an eye at exactly x 100 can come from nothing but
    // the rig's own transform.
    void step(float) override {}
};

TEST_F(ControlsTest, TheViewIsTheLastActiveCameraInSceneOrder) {
    EXPECT_EQ(ViewCamera::find_camera(world()), SceneObject());
    SceneObject menu = camera_rig("MenuCamera");
    SceneObject chase = object("TractorCam");
    chase_camera(chase);
    // Last in scene order but inactive, so the chase camera before it wins until this one is
    // switched on.
    SceneObject off = camera_rig("CutsceneCamera", false);
    EXPECT_EQ(ViewCamera::find_camera(world()), chase);
    data(off).active_self = true;
    EXPECT_EQ(ViewCamera::find_camera(world()), off);
    // With the last camera destroyed and the chase camera inactive, the search has to go all the
    // way back to the first.
    off.destroy();
    data(chase).active_self = false;
    EXPECT_EQ(ViewCamera::find_camera(world()), menu);
}

TEST_F(ControlsTest, ACameraRigIsSeenFromItsWorldTransform) {
    SceneObject car = object("Car");
    car.set_position({10, 0, 5});
    // A yaw of 90 degrees turns forward from +Z to +X and right from +X to -Z, which gives the
    // signs expected below.
    car.set_rotation(from_euler_degrees({0, 90, 0}));
    SceneObject seat = camera_rig("SeatCamera");
    world().set_parent(seat, car);
    // Written after parenting, so these are the seat's final local values: 2 above a car at (10,
    // 0, 5) puts the eye at (10, 2, 5).
    data(seat).local_position = {0, 2, 0};
    data(seat).local_rotation = {};
    ViewCamera cam;
    desktop::View v = cam.update(*rt, 0.1f);
    EXPECT_EQ(v.source, seat);
    EXPECT_NEAR(v.eye.x, 10, 1e-4f);
    EXPECT_NEAR(v.eye.y, 2, 1e-4f);
    EXPECT_NEAR(v.forward.x, 1, 1e-4f) << "the car faces +X, and so does its seat";
    EXPECT_NEAR(v.right.z, -1, 1e-4f);
    EXPECT_FALSE(v.following);
}

TEST_F(ControlsTest, WithoutPhysicsTheViewFollowsTheChaseTargetItself) {
    SceneObject tractor = object("Tractor");
    tractor.set_position({0, 0, 20});
    SceneObject rig = object("TractorCam");
    rig.set_position({100, 100, 100});
    chase_camera(rig).set_target(tractor);
    data(rig).chase_camera->distance = 8;
    data(rig).chase_camera->height = 3;
    data(rig).chase_camera->smoothing = 4;

    ViewCamera cam;
    // There is no earlier eye to ease from, so the first update lands on the goal: z 20 - 8 = 12,
    // and y 0 + 3 = 3.
    desktop::View v = cam.update(*rt, 1.0f / 60);
    EXPECT_TRUE(v.following);
    EXPECT_NEAR(v.eye.x, 0, 1e-4f);
    EXPECT_NEAR(v.eye.y, 3, 1e-4f);
    EXPECT_NEAR(v.eye.z, 12, 1e-4f) << "eight metres behind, from the first frame";
    EXPECT_GT(v.forward.z, 0.9f) << "looking at the tractor";
    EXPECT_EQ(rig.position(), (Vec3{100, 100, 100})) << "the rig itself is left alone";

    // The goal moves from z 12 to z 22. One frame may cover less than 2 of those 10 metres, while
    // the 300 frames after it, 5 seconds, must all but finish the way.
    tractor.set_position({0, 0, 30});
    v = cam.update(*rt, 1.0f / 60);
    EXPECT_GT(v.eye.z, 12.0f);
    EXPECT_LT(v.eye.z, 14.0f) << "eased, not jumped";
    for (int k = 0; k < 300; ++k)
        v = cam.update(*rt, 1.0f / 60);
    EXPECT_NEAR(v.eye.z, 22, 0.01f);
    float z = v.eye.z;
    // The goal moves again, to z 32, so an eye that stays put shows that a zero time step stops
    // the easing.
    tractor.set_position({0, 0, 40});
    v = cam.update(*rt, 0);
    EXPECT_EQ(v.eye.z, z) << "paused game time holds the view";

    NoPhysics physics;
    rt->set_physics(&physics);
    v = cam.update(*rt, 1.0f / 60);
    EXPECT_FALSE(v.following) << "with physics, the rig is moved there and seen from";
    EXPECT_EQ(v.eye.x, 100);
    // The runtime belongs to the fixture and outlives this local physics object, so the pointer is
    // taken back before the object goes out of scope.
    rt->set_physics(nullptr);
}

TEST_F(ControlsTest, TheDrivenVehicleFallsBackToTheFirstEnabledOne) {
    // A disabled vehicle and one on an inactive object come before the tractor, so the fallback
    // has to pass over both to reach it.
    SceneObject parked = object("Parked");
    vehicle(parked, false);
    SceneObject hidden = object("Hidden", {}, false);
    vehicle(hidden);
    SceneObject tractor = object("Tractor");
    vehicle(tractor);
    SceneObject harvester = object("Harvester");
    vehicle(harvester);
    EXPECT_EQ(GameControls::driven_vehicle(world(), {}), tractor);
    // The camera passed in is the menu's, which follows nothing; the harvester has to be found
    // through the other, active chase camera.
    SceneObject menu = camera_rig("MenuCamera");
    SceneObject rig = object("HarvesterCam", {}, true);
    chase_camera(rig).set_target(harvester);
    EXPECT_EQ(GameControls::driven_vehicle(world(), menu), harvester) << "an active chase camera still names it";
    // The new target has no vehicle, so the choice drops back to the first enabled one instead of
    // coming out empty.
    rig.chase_camera().set_target(object("Scarecrow"));
    EXPECT_EQ(GameControls::driven_vehicle(world(), rig), tractor) << "following no vehicle";
}

TEST_F(ControlsTest, ThePauseKeyFindsThePauseButtonAndWhilePausedTheBackButton) {
    Pauser* p = add<Pauser>(object("Manager"));
    start();
    EXPECT_EQ(GameControls::pause_button(world(), false), SceneObject());
    // Two decoys come first in scene order: one bound to another operation, one bound to Pause but
    // not interactable. Neither may be returned.
    bound_button("Settings", "Other", p);
    bound_button("LockedPause", "Pause", p, false);
    SceneObject pause = bound_button("PauseButton", "Pause", p);
    SceneObject panel = object("PausePanel", {}, false);
    SceneObject back = bound_button("BackButton", "Back", p);
    // Under the inactive panel the Back button is not active in the scene, although its own object
    // is. The paused search must then settle for the Pause button.
    world().set_parent(back, panel);
    EXPECT_EQ(GameControls::pause_button(world(), false), pause);
    EXPECT_EQ(GameControls::pause_button(world(), true), pause) << "no Back button on screen yet";
    data(panel).active_self = true;
    EXPECT_EQ(GameControls::pause_button(world(), true), back);
    EXPECT_EQ(GameControls::pause_button(world(), false), pause);
}

class ParticleTest : public RuntimeFixture {};

TEST_F(ParticleTest, StylesFollowTheEmittersNames) {
    using desktop::particle_style;
    using desktop::ParticleStyle;
    // Rain is recognised at the start of the name or by the tag. Terrain and GrainParticles both
    // contain the letters further in and must not match.
    EXPECT_EQ(particle_style("Rain", "Untagged"), ParticleStyle::Rain);
    EXPECT_EQ(particle_style("RainHeavy", "Untagged"), ParticleStyle::Rain);
    EXPECT_EQ(particle_style("Weather", "Rain"), ParticleStyle::Rain);
    EXPECT_EQ(particle_style("Terrain", "Untagged"), ParticleStyle::Puff) << "\"rain\" inside a name is no rain";
    EXPECT_EQ(particle_style("GrainParticles", "Untagged"), ParticleStyle::Grain);
    EXPECT_EQ(particle_style("WaterSpray", "Untagged"), ParticleStyle::Spray);
    EXPECT_EQ(particle_style("ThreshingEffect", "Untagged"), ParticleStyle::Threshing);
    EXPECT_EQ(particle_style("PickupEffect", "Untagged"), ParticleStyle::Pickup);
}

TEST_F(ParticleTest, PlayingEmittersOnActiveObjectsEmitAndGameTimeMovesThem) {
    SceneObject spout = object("GrainSpout");
    spout.set_position({5, 2, 0});
    ParticleEmitter e = particles(spout);
    desktop::ParticleField field;
    field.update(world(), 0.1f, {});
    EXPECT_TRUE(field.particles().empty()) << "not playing";
    e.play();
    field.update(world(), 0.1f, {});
    // An assertion rather than an expectation, because the lines below index the first particle.
    ASSERT_GT(field.particles().size(), 5u);
    EXPECT_NEAR(field.particles()[0].position.x, 5, 1.0f);
    // A copy, since auto drops any reference; later updates cannot change it.
    auto before = field.particles();
    field.update(world(), 0, {});
    EXPECT_EQ(field.particles().size(), before.size()) << "no time, nothing new";
    EXPECT_EQ(field.particles()[0].position, before[0].position) << "and nothing moves";
    spout.deactivate();
    // Four seconds of game time, for the particles already in the air to reach the end of their
    // lives.
    for (int k = 0; k < 40; ++k)
        field.update(world(), 0.1f, {});
    EXPECT_TRUE(field.particles().empty()) << "an inactive emitter's particles die out";
}

TEST_F(ParticleTest, RainFallsAroundTheEyeWhileItsObjectIsActive) {
    SceneObject rain = object("Rain", {}, false);
    particles(rain);
    // Set while the object is still inactive, so that activating it is enough to start the rain
    // without a call to play.
    data(rain).particles->play_on_awake = true;
    desktop::ParticleField field;
    field.update(world(), 0.1f, {});
    EXPECT_FALSE(field.raining());
    rain.activate();
    Vec3 eye{100, 5, -40};
    field.update(world(), 0.1f, eye);
    ASSERT_TRUE(field.raining());
    ASSERT_FALSE(field.rain().empty());
    // Two seconds of falling, after which the drops must still surround the eye: x from 70 to 130,
    // z from -70 to -10, and y above -1.
    for (int k = 0; k < 120; ++k)
        field.update(world(), 1.0f / 60, eye);
    for (const auto& d : field.rain()) {
        ASSERT_LT(std::abs(d.position.x - eye.x), 30);
        ASSERT_LT(std::abs(d.position.z - eye.z), 30);
        ASSERT_GT(d.position.y, eye.y - 6);
    }
    rain.deactivate();
    // The spout's particles get 40 updates to die out; the rain must be gone after one.
    field.update(world(), 0.1f, eye);
    EXPECT_FALSE(field.raining());
    EXPECT_TRUE(field.rain().empty());
}

TEST(SteeringWheelTest, TurnsWithTheDragAcrossTheTopAndClampsAtItsLock) {
    desktop::CanvasLayout layout;
    engine::World w;
    // The wheel's rectangle is worked out from the layout, so the layout is built first, even for
    // an empty world.
    layout.build(w, 1280, 720);
    desktop::Rect r = desktop::SteeringWheel::rect(layout);
    desktop::SteeringWheel wheel;
    EXPECT_FALSE(wheel.grab(r, r.x1 + 5, r.centre_y())) << "outside its circle";
    ASSERT_TRUE(wheel.grab(r, r.centre_x(), r.y0 + 10));
    // Clockwise from the top, round past the left where the pointer's angle wraps.
    wheel.drag(r, r.centre_x() + 100, r.centre_y());
    EXPECT_NEAR(wheel.angle_degrees(), 90, 0.5f);
    wheel.drag(r, r.centre_x(), r.centre_y() + 100);
    // The pointer has now gone 270 degrees round, well past the lock, and the angle must stop
    // there.
    wheel.drag(r, r.centre_x() - 100, r.centre_y());
    EXPECT_FLOAT_EQ(wheel.angle_degrees(), desktop::SteeringWheel::max_degrees);
    // A quarter turn back from the lock: 135 - 90 = 45. Had the overshoot been kept, 270 - 90 =
    // 180 would still be clamped to the lock.
    wheel.drag(r, r.centre_x(), r.centre_y() + 100);
    EXPECT_NEAR(wheel.angle_degrees(), 45, 0.5f) << "turning back comes off the lock at once";
    wheel.release();
    // 540 degrees a second for 0.05 s is 27 degrees, and 45 - 27 = 18.
    wheel.update(0.05f, 0);
    EXPECT_NEAR(wheel.angle_degrees(), 18, 0.5f) << "springs back at 540 degrees a second";
}

} // namespace
} // namespace hb::test
