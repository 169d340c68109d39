#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class Particles : public RuntimeFixture {};

TEST_F(Particles, AnEffectThatPlaysOnAwakeStartsWhenItsObjectComesIntoPlay) {
    SceneObject rig = object("rig", {}, false);
    SceneObject spray = object("spray", rig);
    ParticleEmitter e = particles(spray);
    data(spray).particles->play_on_awake = true;
    SceneObject grain = object("grain");
    ParticleEmitter g = particles(grain);
    start();
    EXPECT_FALSE(e.playing()); // its parent is not in play yet
    EXPECT_FALSE(g.playing()); // not an awake player
    rig.activate();
    EXPECT_TRUE(e.playing());
    e.stop();
    rig.deactivate();
    rig.activate();
    EXPECT_TRUE(e.playing());
}

} // namespace
} // namespace hb::test
