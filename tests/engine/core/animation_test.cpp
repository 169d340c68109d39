/*
 * Drives animator clips through whole simulated frames and checks the transforms they leave
 * behind. Each test builds a small hierarchy, adds a clip to the animator's component data, and
 * calls start() before setting triggers. A trigger whose name matches a clip plays its keys on the
 * clip's target. Time moves only through frame() and seconds().
 */
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class Animation : public RuntimeFixture {};

TEST_F(Animation, TriggerStartsItsClipWhichEndsOnItsLastKey) {
    SceneObject rig = object("rig");
    SceneObject cutter = object("cutter", rig);
    Animator a = animator(rig);
    engine::AnimClip lower{"Activate", cutter, {}, false};
    lower.keys.push_back({0.0f, Vec3{0, 1, 0}, Vec3{0, 0, 0}, std::nullopt});
    lower.keys.push_back({1.0f, Vec3{0, 0, 0}, Vec3{90, 0, 0}, std::nullopt});
    data(rig).animator->clips.push_back(lower);
    start();
    frame();
    a.set_trigger("Stop"); // no clip listens: it stays set, nothing moves
    a.set_trigger("Activate");
    seconds(0.5f);
    // The keys run from y = 1 to y = 0 over one second, so half a second gives 0.5. The 0.02
    // tolerance covers one frame of 1/60 s.
    EXPECT_NEAR(cutter.position().y, 0.5f, 0.02f);
    seconds(1.0f);
    EXPECT_NEAR(cutter.position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(angle_between(cutter.rotation(), from_euler_degrees({90, 0, 0})), 0.0f, 0.01f);
    EXPECT_EQ(a.triggers(), (std::vector<std::string>{"Stop", "Activate"}));
    // Starting a clip takes its trigger out of pending, while triggers() still lists both names.
    EXPECT_EQ(data(rig).animator->pending, (std::vector<std::string>{"Stop"}));
}

TEST_F(Animation, DisabledAnimatorHoldsItsTriggerUntilEnabled) {
    SceneObject heap = object("heap");
    Animator a = animator(heap);
    // With an empty target the clip scales the animator's own object.
    engine::AnimClip sink{"Start", {}, {}, false};
    sink.keys.push_back({0.0f, std::nullopt, std::nullopt, Vec3{1, 1, 1}});
    sink.keys.push_back({0.5f, std::nullopt, std::nullopt, Vec3{1, 0.5f, 1}});
    data(heap).animator->clips.push_back(sink);
    start();
    a.set_enabled(false);
    a.set_trigger("Start");
    // Twice the clip's length, so a clip running while disabled would already show.
    seconds(1);
    EXPECT_EQ(heap.scale().y, 1.0f);
    a.set_enabled(true);
    seconds(1);
    EXPECT_NEAR(heap.scale().y, 0.5f, 1e-5f);
}

TEST_F(Animation, ClipWhoseTargetIsGoneMovesNothing) {
    SceneObject rig = object("rig");
    SceneObject cutter = object("cutter", rig);
    Animator a = animator(rig);
    engine::AnimClip lower{"Activate", cutter, {}, false};
    lower.keys.push_back({0.0f, Vec3{0, 1, 0}, std::nullopt, std::nullopt});
    lower.keys.push_back({1.0f, Vec3{0, 0, 0}, std::nullopt, std::nullopt});
    data(rig).animator->clips.push_back(lower);
    start();
    cutter.destroy();
    frame();
    a.set_trigger("Activate");
    seconds(0.5f);
    // Not the animator's own object in the target's place.
    EXPECT_EQ(rig.position(), Vec3{});
}

} // namespace
} // namespace hb::test
