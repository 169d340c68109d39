// Guidance: the checkpoint route, the direction arrow's turning and hiding, and the
// camera-change control.
#include <cmath>

#include "guidance/camera_change.hpp"
#include "guidance/checkpoint11.hpp"
#include "guidance/checkpoint_controller11.hpp"
#include "guidance/look_at_target_controller11.hpp"
#include "level/cutter.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

// Builds an arrow and, if asked, a route that steers it. The arrow turns toward its Target; the
// route rewrites that Target as checkpoints are passed; the cutter hides the arrow through the
// static flag ShowDirectionalArrow. The pointers stay null until make_arrow or make_route fills
// them.
class Guidance : public RuntimeFixture {
protected:
    void make_arrow(Vec3 at = {}) {
        arrow_object = object("Arrow");
        arrow_object.set_position(at);
        arrow = add<LookAtTargetController11>(arrow_object);
        // There are two ways to hide the arrow, and the tests tell them apart: a finished route
        // switches off the whole object, while a missing target or a positive slider disables only
        // this renderer.
        arrow->arrowRenderer = renderer(arrow_object);
    }
    // A route of `n` checkpoints, all showing before the route starts.
    void make_route(int n) {
        // A route brings its own arrow, so a test calls make_route or make_arrow, not both; a
        // second arrow would replace the first in the fixture's members.
        make_arrow();
        route = add<CheckpointController11>(object("Route"));
        route->Arrow = arrow;
        for (int k = 0; k < n; ++k) {
            SceneObject cp = object("Checkpoint" + std::to_string(k));
            cp.set_position({0, 0, 10.0f * (k + 1)});
            collider(cp);
            checkpoints.push_back(cp);
            route->CheckpointsList.push_back(add<Checkpoint11>(cp));
        }
    }
    // Reads the checkpoints' own active flags in route order, so one comparison shows both which
    // one is on and that the others are off.
    std::vector<bool> shown() {
        std::vector<bool> v;
        for (SceneObject cp : checkpoints)
            v.push_back(cp.active_self());
        return v;
    }
    // The way the arrow faces.
    Vec3 facing() { return rotate(arrow_object.rotation(), {0, 0, 1}); }

    SceneObject arrow_object;
    LookAtTargetController11* arrow = nullptr;
    CheckpointController11* route = nullptr;
    std::vector<SceneObject> checkpoints;
};

TEST_F(Guidance, AnEmptyRouteLeavesTheArrowOnItsSceneTarget) {
    make_route(0);
    SceneObject scene_target = object("SceneTarget");
    arrow->Target = scene_target;
    // This checkpoint is in no route's list and must stay visible: a route hides only the
    // checkpoints it holds.
    SceneObject loose = object("LooseCheckpoint");
    add<Checkpoint11>(loose);
    start();
    frames(3);
    EXPECT_EQ(arrow->Target, scene_target);
    EXPECT_TRUE(loose.active_self());
    EXPECT_TRUE(arrow_object.active_self());
}

TEST_F(Guidance, ARouteShowsOneCheckpointAtATimeAndEndsAfterTheLast) {
    make_route(3);
    start();
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(arrow->Target, checkpoints[0]);

    // Only the player's vehicle, on layer 8, counts.
    for (int layer : {0, 7, 9})
        enter(checkpoints[0], probe("Player", layer));
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    // The rejected probes had the same name, and layers 7 and 9 lie on either side of 8, so the
    // layer alone decides.
    SceneObject vehicle = probe("Player", 8);
    enter(checkpoints[0], vehicle);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(arrow->Target, checkpoints[1]);
    // The passed checkpoint no longer listens.
    world().deliver_trigger(checkpoints[0], vehicle, true);
    // A late event from the first checkpoint must not advance the route, or the second would be
    // skipped without being reached.
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));

    enter(checkpoints[1], vehicle);
    EXPECT_EQ(arrow->Target, checkpoints[2]);
    EXPECT_TRUE(arrow_object.active_self());
    enter(checkpoints[2], vehicle);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(arrow_object.active_self());
    // The route is already past its last entry, so one more event must neither step beyond the
    // list nor show a checkpoint again.
    world().deliver_trigger(checkpoints[2], vehicle, true);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(Guidance, ARouteOfOneEndsAtTheFirstPass) {
    make_route(1);
    start();
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{true}));
    enter(checkpoints[0], probe("Player", 8));
    EXPECT_EQ(shown(), (std::vector<bool>{false}));
    EXPECT_FALSE(arrow_object.active_self());
    // The end of a route does not clear the target; it still names the last checkpoint, and the
    // inactive arrow object is what marks the end.
    EXPECT_EQ(arrow->Target, checkpoints[0]);
}

// Wiring left empty: a route without an arrow still steps through its checkpoints, a route
// whose current checkpoint is missing waits there, and the arrow and the camera control
// with nothing assigned do nothing.
TEST_F(Guidance, EmptyWiringIsHarmless) {
    make_route(2);
    route->Arrow = {};
    auto* stuck = add<CheckpointController11>(object("StuckRoute"));
    SceneObject later = object("LaterCheckpoint");
    // The first entry is empty, so this route waits at index 0. It still hides its second
    // checkpoint at the start, and entering that one later does not move it on.
    stuck->CheckpointsList = {Ref<Checkpoint11>{}, add<Checkpoint11>(later)};
    add<LookAtTargetController11>(object("BareArrow"));
    auto* change = add<CameraChange>(object("BareCameraControl"));
    start();
    frame();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(later.active_self());

    SceneObject vehicle = probe("Player", 8);
    enter(checkpoints[0], vehicle);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true}));
    enter(checkpoints[1], vehicle);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    enter(later, vehicle);
    EXPECT_FALSE(later.active_self());
    // ChangePosition alternates between two places, so three calls go through both steps with
    // nothing assigned.
    for (int k = 0; k < 3; ++k)
        change->ChangePosition();
    frames(3);
}

TEST_F(Guidance, WithoutSmoothingTheArrowPointsStraightAtItsTarget) {
    make_arrow({1, 0, 1});
    arrow->smooth = false;
    SceneObject target = object("Target");
    arrow->Target = target;
    start();
    // Seen from the arrow at {1, 0, 1}, the targets lie to the side, straight behind at {0, 0,
    // -6}, and twice above its height. Each gets a single frame, because without smoothing the
    // arrow must arrive at once.
    for (Vec3 at : {Vec3{10, 0, 1}, Vec3{1, 0, -5}, Vec3{4, 4, 6}, Vec3{-2, 1, 8}}) {
        target.set_position(at);
        frame();
        // The direction is scaled to length 1, so the dot product is the cosine of the error;
        // 0.99999 allows about a quarter of a degree.
        Vec3 want = (at - Vec3{1, 0, 1}) * (1 / length(at - Vec3{1, 0, 1}));
        EXPECT_GT(dot(facing(), want), 0.99999f) << at.x << " " << at.y << " " << at.z;
    }
    // Straight above there is no rotation that looks there with up as up: it stays.
    Quat before = arrow_object.rotation();
    target.set_position({1, 10, 1});
    frame();
    EXPECT_EQ(arrow_object.rotation(), before);
}

TEST_F(Guidance, SmoothTurningClosesDampingTimesFrameTimeOfTheAngle) {
    struct SmoothCase {
        float damping;
        float fraction; // of the remaining angle closed per 60 Hz frame
    };
    // The fraction is damping times the frame time: 6 / 60 = 0.1 and 3 / 60 = 0.05. A damping of
    // 600 would give 10, which is capped at 1, so the arrow lands on the goal instead of turning
    // past it. With 0 it never turns.
    for (SmoothCase c : {SmoothCase{6, 0.1f}, SmoothCase{3, 0.05f}, SmoothCase{0, 0}, SmoothCase{600, 1}}) {
        make_arrow();
        arrow->damping = c.damping;
        SceneObject target = object("Target");
        target.set_position({10, 0, 0});
        arrow->Target = target;
        start();
        Quat goal = look_rotation({1, 0, 0}, {0, 1, 0}, {});
        // The arrow first faces along z and the target lies along x, a quarter turn away. With
        // damping 6 the remaining angle goes 90, 81, 72.9 and so on: each frame closes a share of
        // what is left, not a fixed step.
        float angle = 90;
        for (int f = 0; f < 5; ++f) {
            frame();
            angle *= 1 - c.fraction;
            EXPECT_NEAR(angle_between(arrow_object.rotation(), goal), angle, 0.05f) << c.damping << " frame " << f;
        }
        // A new runtime for the next case, so that its arrow starts unturned and without the
        // objects of this one.
        make_runtime();
    }
}

TEST_F(Guidance, APositiveFarmingSliderHidesTheArrowForGood) {
    make_arrow();
    SceneObject target = object("Target");
    target.set_position({10, 0, 0});
    arrow->Target = target;
    // The cutter's object can stay inactive because the test calls ArrowVisibility on it directly.
    SceneObject controller = object("Controller", {}, /*active=*/false);
    Cutter* cutter = add<Cutter>(controller);
    SceneObject farming = object("FarmingSlider");
    Slider s = slider(farming, -1, 1, 0);
    // The flag is static and so shared by all arrows; it is cleared here to make the reset on the
    // first frame visible.
    LookAtTargetController11::ShowDirectionalArrow = false;
    start();
    frame();
    EXPECT_TRUE(LookAtTargetController11::ShowDirectionalArrow); // every arrow's first frame
    EXPECT_TRUE(arrow_object.renderer().enabled());

    struct SliderCase {
        float value;
        bool shown;
    };
    // Only values above zero clear the flag: -0.5 keeps it set, while 0.01 is already enough, and
    // the final 0 sets it again. No frame runs inside the loop, so this checks the flag and not
    // yet its effect on the arrow.
    for (SliderCase c : {SliderCase{0, true}, SliderCase{-0.5f, true}, SliderCase{0.01f, false}, SliderCase{1, false},
                         SliderCase{0, true}}) {
        s.set_value(c.value);
        cutter->ArrowVisibility(s);
        EXPECT_EQ(LookAtTargetController11::ShowDirectionalArrow, c.shown) << c.value;
    }

    // Shown again, it turns again but stays invisible.
    s.set_value(0.5f);
    cutter->ArrowVisibility(s);
    // Taken before the ten frames, to show that a hidden arrow also stops turning.
    Quat held = arrow_object.rotation();
    frames(10);
    EXPECT_FALSE(arrow_object.renderer().enabled());
    EXPECT_EQ(arrow_object.rotation(), held);
    s.set_value(0);
    cutter->ArrowVisibility(s);
    frames(10);
    // More than 1 degree proves that it moved again, and less than 90 that it did not go beyond
    // the quarter turn that first separated it from the target.
    EXPECT_LT(angle_between(arrow_object.rotation(), held), 90);
    EXPECT_GT(angle_between(arrow_object.rotation(), held), 1);
    EXPECT_FALSE(arrow_object.renderer().enabled());
}

TEST_F(Guidance, AnArrowWithoutATargetHides) {
    make_arrow();
    start();
    frame();
    EXPECT_FALSE(arrow_object.renderer().enabled());
}

TEST_F(Guidance, CameraChangeAlternatesBetweenTheTwoPlaces) {
    SceneObject moved = object("Arrow");
    // The two places are unturned, so a move that also took over their rotation would show against
    // these 30 degrees.
    moved.set_rotation(from_euler_degrees({0, 30, 0}));
    Quat turned = moved.rotation();
    auto* change = add<CameraChange>(object("CameraControl"));
    change->Arrow = moved;
    change->Position1 = object("Place1");
    change->Position1.set_position({1, 2, 3});
    change->Position2 = object("Place2");
    change->Position2.set_position({4, 5, 6});
    start();
    frame();
    // The first call goes to Position2, so the sequence is second, first, second.
    for (Vec3 want : {Vec3{4, 5, 6}, Vec3{1, 2, 3}, Vec3{4, 5, 6}}) {
        change->ChangePosition();
        EXPECT_EQ(moved.position(), want);
        EXPECT_EQ(moved.rotation(), turned);
    }
    // Any other step value moves nothing.
    const FieldInfo* i = classes.find<CameraChange>()->find_field("i");
    // set returns an error text, so an empty result means that the 5 was accepted. The arrow must
    // then stay at the place the third call gave it.
    ASSERT_TRUE(i->set(change, Value(5)).empty());
    change->ChangePosition();
    EXPECT_EQ(moved.position(), (Vec3{4, 5, 6}));
}

} // namespace
} // namespace hb::test
