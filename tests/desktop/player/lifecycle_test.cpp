/*
 * Checks what the desktop player puts in place of the runtime's own parts while it is open, and
 * that closing it puts them back. A physics system that only counts its calls is installed before
 * or after the player opens; the counts must go on while rt->physics() is a different object, and
 * player.reset() must bring the original back. Two further tests cover the loop ending when the
 * game quits and the check for a display.
 */
#include "desktop/desktop_fixture.hpp"

namespace hb::test {
namespace {

class CountingPhysics : public engine::PhysicsSystem {
public:
    void step(float) override { ++steps; }
    void object_changed(std::uint32_t) override { ++changes; }
    int steps = 0, changes = 0;
};

class LifecycleTest : public DesktopFixture {};

TEST_F(LifecycleTest, TheRuntimeGetsItsOwnHooksBackWhenThePlayerCloses) {
    CountingPhysics physics;
    rt->set_physics(&physics);
    int after = 0;
    engine::HookToken counting = rt->add_after_frame([&] { ++after; });
    camera_at({0, 1, -6});
    start();
    desktop::DesktopOptions o = quiet_options();
    o.sound = true;
    HB_OPEN_PLAYER_OR_SKIP(o);

    EXPECT_NE(rt->physics(), &physics) << "timed while the player runs";
    step(3);
    EXPECT_EQ(physics.steps, 3) << "and still stepped, once a frame at 60 Hz";
    EXPECT_EQ(after, 3) << "the runtime's own after-frame work still runs";
    int changes = physics.changes;
    // One move must arrive as exactly one change, neither lost nor passed on twice.
    world().handle(world().order().back()).set_position({1, 2, 3});
    EXPECT_EQ(physics.changes, changes + 1) << "changes reach the physics through the player";
    if (player->snapshot().audio) {
        EXPECT_EQ(rt->services().audio, player->snapshot().audio);
    }

    player.reset();
    EXPECT_EQ(rt->physics(), &physics);
    EXPECT_EQ(rt->services().audio, &audio);
    EXPECT_EQ(rt->covers(), 0u);
    rt->frame(engine::Runtime::fixed_step);
    EXPECT_EQ(after, 4);
    EXPECT_EQ(physics.steps, 4);
    // The runtime belongs to the fixture and outlives this local, so the pointer is taken out
    // first.
    rt->set_physics(nullptr);
}

TEST_F(LifecycleTest, APhysicsSystemInstalledLaterIsTimedToo) {
    camera_at({0, 1, -6});
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    step();
    CountingPhysics physics;
    rt->set_physics(&physics);
    step(2);
    EXPECT_EQ(physics.steps, 2);
    EXPECT_NE(rt->physics(), &physics) << "taken in at the next turn of the loop";
    player.reset();
    EXPECT_EQ(rt->physics(), &physics);
    rt->set_physics(nullptr);
}

TEST_F(LifecycleTest, TheGameQuittingEndsThePlayer) {
    camera_at({0, 1, -6});
    start();
    desktop::DesktopOptions o = quiet_options();
    // A frame limit far beyond the two steps below, so that only the quit can end the loop.
    o.frames = 1000;
    HB_OPEN_PLAYER_OR_SKIP(o);
    EXPECT_TRUE(player->step(engine::Runtime::fixed_step));
    quit_application();
    EXPECT_FALSE(player->step(engine::Runtime::fixed_step));
    EXPECT_TRUE(app.quit_requested);
}

TEST(DisplayTest, SdlsOffscreenStandInIsNoDisplay) {
    const char* was = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the string getenv returned; afterwards `was` is only
    // tested for null.
    std::string saved = was ? was : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(desktop::display_available()) << "screenshots work there, but nobody could play";
    if (was)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace hb::test
