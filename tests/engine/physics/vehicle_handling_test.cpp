// The farm's own tractor on the real physics: how tight it turns at working speed, and
// what stops it. The measurements are of the path the body really drives.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/farm_fixture.hpp"

namespace hb::test {
namespace {

std::vector<std::string> g_heard;

// Put on a fence: every trigger report that names the fence reaches it too (reports go to
// the behaviours of both objects), so what it writes down is what any trigger heard of it.
class Ear : public Behaviour {
public:
    static void describe(Describe<Ear>&) {}
    void on_trigger_enter(const TriggerInfo& t) override { g_heard.push_back(t.other.name() + " enter"); }
    void on_trigger_exit(const TriggerInfo& t) override { g_heard.push_back(t.other.name() + " leave"); }
};

// Full lock at a steady working speed until the heading has turned half round: how far
// across (perpendicular to the way it came) the tractor ends up, and the widest it swung.
struct UTurn {
    float across = 0, widest = 0, seconds = 0;
    bool turned = false;
};

class VehicleHandling : public FarmFixture {
protected:
    UTurn u_turn(SceneObject v, float kmh, float steer) {
        UTurn u;
        Vec3 from = v.position();
        float start = heading_degrees(v), turned = 0, last = start;
        for (int k = 0; k < 60 * 30 && !u.turned; ++k) {
            v.vehicle().set_input(throttle_for(v, kmh), 0, steer);
            frame();
            float h = heading_degrees(v);
            float d = h - last;
            if (d > 180) d -= 360;
            if (d < -180) d += 360;
            turned += d;
            last = h;
            float x = std::fabs(v.position().x - from.x);
            u.widest = std::max(u.widest, x);
            u.seconds = static_cast<float>(k + 1) / 60.0f;
            if (std::fabs(turned) >= 180) {
                u.across = x;
                u.turned = true;
            }
        }
        return u;
    }
};

TEST_F(VehicleHandling, AFullLockUTurnAtWorkingSpeedLandsAtMostTwoStripsOver) {
    play_level(1);
    SceneObject tractor = at("/Tractor");
    ASSERT_TRUE(tractor.vehicle().enabled()) << "level 1 releases the tractor";
    struct Case {
        float kmh, steer, most_across;
    };
    // The strips of the first field are 6 m wide: two strips over is 12 m.
    for (Case c :
         {Case{12, 1, 12}, Case{12, -1, 12}, Case{6, 1, 12}, Case{18, 1, 30}, Case{24, 1, 30}, Case{29, 1, 40}}) {
        SCOPED_TRACE("at " + std::to_string(c.kmh) + " km/h, steer " + std::to_string(c.steer));
        park(tractor, {75, 1, -40});
        run_up(tractor, c.kmh);
        ASSERT_NEAR(tractor.vehicle().speed_kmh(), c.kmh, 0.5f);
        UTurn u = u_turn(tractor, c.kmh, c.steer);
        std::printf("u-turn at %.0f km/h, steer %+.0f: %.1f m across (widest %.1f m) in %.1f s\n", c.kmh, c.steer,
                    u.across, u.widest, u.seconds);
        ASSERT_TRUE(u.turned) << "it never came round";
        EXPECT_LE(u.across, c.most_across);
        EXPECT_LE(u.widest, c.most_across + 0.5f) << "it does not swing out wider than where it lands";
        EXPECT_GT(u.across, 4.0f) << "a U-turn, not a spin";
        EXPECT_GT(rotate(tractor.rotation(), {0, 1, 0}).y, 0.95f) << "on its wheels";
    }
}

} // namespace
} // namespace hb::test

namespace hb::test {
namespace {

class Fences : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        session->classes().add<Ear>("Ear");
        g_heard.clear();
    }
};

// Full throttle at the first field's south fence, with the cultivator on: its 8 m volume,
// the hitch point, the front and the sensor all ride into the rail. The same rail off the
// scenery layer (an ordinary solid) is heard, which shows that the ear would hear.
TEST_F(Fences, ATractorDrivenIntoAFenceStopsThereAndNoTriggerHearsTheFence) {
    struct Case {
        int layer;
        bool heard;
    };
    for (Case c : {Case{9, false}, Case{0, true}}) {
        SCOPED_TRACE("the fence on layer " + std::to_string(c.layer));
        g_heard.clear();
        load_level(1);
        SceneObject fence = at("/Fences/FirstFieldSouth");
        ASSERT_EQ(world().get(fence)->layer, 9) << "the scene puts fences on the scenery layer";
        world().get(fence)->layer = c.layer;
        world().add_behaviour(fence, *session->classes().find<Ear>());
        world().run_creation(fence);
        frames(2);
        SceneObject tractor = at("/Tractor");
        at("/Tractor/Trailer").activate();
        at("/Tractor/Rower").activate();
        park(tractor, {-22, 1, 14});
        for (int k = 0; k < 60 * 6; ++k) {
            tractor.vehicle().set_input(1, 0, 0);
            frame();
        }
        Vec3 p = tractor.position();
        std::printf("against the fence (layer %d): front at z %.2f, %.2f km/h, %zu reports\n", c.layer, p.z + 2.1f,
                    tractor.vehicle().speed_kmh(), g_heard.size());
        EXPECT_LT(p.z + 2.1f, 23.0f) << "the tractor's front stops at the rail (z 23)";
        EXPECT_GT(p.z + 2.1f, 21.5f) << "it got there";
        EXPECT_LT(tractor.vehicle().speed_kmh(), 1.0f) << "held at full throttle";
        EXPECT_NEAR(p.x, -22, 0.5f);
        EXPECT_GT(rotate(tractor.rotation(), {0, 1, 0}).y, 0.95f) << "on its wheels, not over the rail";
        EXPECT_EQ(!g_heard.empty(), c.heard) << (g_heard.empty() ? std::string("nothing") : g_heard.front());
    }
}

} // namespace
} // namespace hb::test
