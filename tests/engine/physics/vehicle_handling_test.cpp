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

// Put on a fence, a building or a tree: every trigger report that names it reaches it too
// (reports go to the behaviours of both objects), so what it writes down is what any
// trigger heard of it.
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

// What the player meets with an implement at work: full throttle along a strip, then full
// lock at its end. The U-turn must land the next strip over (6 m across, 12 m at most) and
// stay within the headland ahead of the strip's end.
TEST_F(VehicleHandling, WithAnImplementAtWorkFullThrottleKeepsAWorkingSpeedWhoseUTurnFitsTheHeadland) {
    struct Case {
        const char* implement; // empty: none
        float at_least_kmh, at_most_kmh;
    };
    const Case cases[] = {
        {"", 28, 31},
        {"/Tractor/Rower", 11, 12.5f},
        {"/Tractor/SeedDrop", 11, 12.5f},
        {"/Tractor/TractorCutter", 11, 12.5f},
        {"/Tractor/WaterTank", 11, 12.5f},
        {"/Tractor/Lorry", 28, 31}, // a trailer is not at work: the road speed stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("with ") + (*c.implement ? c.implement : "nothing"));
        play_level(1);
        SceneObject tractor = at("/Tractor");
        if (*c.implement) at(c.implement).activate();
        park(tractor, {75, 1, -40}, 0);
        for (int k = 0; k < 60 * 8; ++k) {
            tractor.vehicle().set_input(1, 0, 0);
            frame();
        }
        float held = tractor.vehicle().speed_kmh();
        Vec3 from = tractor.position();
        float ahead = 0;
        UTurn u;
        float turned = 0, last = heading_degrees(tractor);
        for (int k = 0; k < 60 * 30 && !u.turned; ++k) {
            tractor.vehicle().set_input(1, 0, 1);
            frame();
            float h = heading_degrees(tractor), d = h - last;
            d += d > 180 ? -360 : (d < -180 ? 360 : 0);
            turned += d;
            last = h;
            ahead = std::max(ahead, tractor.position().z - from.z);
            u.widest = std::max(u.widest, std::fabs(tractor.position().x - from.x));
            if (std::fabs(turned) >= 180) {
                u.across = std::fabs(tractor.position().x - from.x);
                u.turned = true;
            }
        }
        std::printf("full throttle with %s: holds %.1f km/h; full-lock u-turn %.1f m across, %.1f m beyond where the "
                    "turn began\n",
                    *c.implement ? c.implement : "nothing", held, u.across, ahead);
        EXPECT_GE(held, c.at_least_kmh);
        EXPECT_LE(held, c.at_most_kmh);
        ASSERT_TRUE(u.turned);
        if (c.at_most_kmh < 20) {
            EXPECT_LE(u.across, 12.0f) << "lands at most two strips over";
            EXPECT_LE(ahead, 8.0f) << "the turn fits a headland of 8 m";
        }
    }
}

// Letting go of the throttle at top speed slows the tractor as an engine brake would: it
// stops within a few lengths, though gentler than the brake pedal.
TEST_F(VehicleHandling, LettingGoOfTheThrottleStopsTheTractorWithinAFewLengths) {
    struct Case {
        float throttle, brake;
        float at_least_m, at_most_m;
    };
    for (Case c : {Case{0, 0, 6, 16}, Case{0, 1, 1, 8}, Case{-1, 0, 1, 8}}) {
        SCOPED_TRACE("throttle " + std::to_string(c.throttle) + " brake " + std::to_string(c.brake));
        play_level(1);
        SceneObject tractor = at("/Tractor");
        park(tractor, {75, 1, -40}, 0);
        for (int k = 0; k < 60 * 8; ++k) {
            tractor.vehicle().set_input(1, 0, 0);
            frame();
        }
        ASSERT_GT(tractor.vehicle().speed_kmh(), 29.0f);
        Vec3 from = tractor.position();
        int k = 0;
        for (; k < 60 * 30 && tractor.vehicle().speed_kmh() > 0.5f; ++k) {
            tractor.vehicle().set_input(c.throttle, c.brake, 0);
            frame();
        }
        float went = length(tractor.position() - from);
        std::printf("from top speed, throttle %+.0f brake %.0f: stopped in %.1f m, %.1f s\n", c.throttle, c.brake,
                    went, k / 60.0f);
        EXPECT_LT(tractor.vehicle().speed_kmh(), 0.5f) << "it stops";
        EXPECT_GE(went, c.at_least_m);
        EXPECT_LE(went, c.at_most_m);
    }
}

} // namespace
} // namespace hb::test

namespace hb::test {
namespace {

class Scenery : public FarmFixture {
protected:
    void SetUp() override {
        FarmFixture::SetUp();
        session->classes().add<Ear>("Ear");
        g_heard.clear();
    }
};

// Full throttle at the farm's scenery with the cultivator on: its 8 m volume, the hitch
// point, the front and the sensor all ride into it. The fence taken off the scenery layer
// (an ordinary solid) is heard, which shows that the ear would hear.
TEST_F(Scenery, ATractorDrivenIntoAFenceABuildingOrATreeStopsThereAndNoTriggerHearsIt) {
    struct Case {
        const char* path;
        Vec3 from;     // where the tractor starts on the ground, as an offset from the obstacle
        float heading; // degrees, 0 along +Z
        float face;    // metres ahead of the start to the obstacle's near side
        int layer;     // -1: as the scene has it
        bool heard;
    };
    const Case cases[] = {
        {"/Fences/FirstFieldSouth", {0, 0, -9}, 0, 8.8f, -1, false},
        {"/Yard/Barn", {4, 0, 16}, 180, 11, -1, false},
        {"/Places/Woods/Tree0", {0, 0, -10}, 0, 9.5f, -1, false}, // the back row, from the south
        {"/Fences/FirstFieldSouth", {0, 0, -9}, 0, 8.8f, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " on layer " + std::to_string(c.layer));
        g_heard.clear();
        load_level(1);
        SceneObject obstacle = at(c.path);
        ASSERT_EQ(world().get(obstacle)->layer, 9) << "the scene puts it on the scenery layer";
        if (c.layer >= 0) world().get(obstacle)->layer = c.layer;
        world().add_behaviour(obstacle, *session->classes().find<Ear>());
        world().run_creation(obstacle);
        frames(2);
        SceneObject tractor = at("/Tractor");
        at("/Tractor/Trailer").activate();
        at("/Tractor/Rower").activate();
        Vec3 start = obstacle.position() + c.from;
        start.y = 1;
        park(tractor, start, c.heading);
        Vec3 ahead = rotate(tractor.rotation(), {0, 0, 1});
        for (int k = 0; k < 60 * 6; ++k) {
            tractor.vehicle().set_input(1, 0, 0);
            frame();
        }
        float front = dot(tractor.position() - start, ahead) + 2.1f; // the chassis reaches 2.1 m ahead
        std::printf("into %s (layer %d): front %.2f m on, its face %.2f m; %.2f km/h; %zu reports\n", c.path,
                    world().get(obstacle)->layer, front, c.face, tractor.vehicle().speed_kmh(), g_heard.size());
        EXPECT_LT(front, c.face + 0.05f) << "the tractor stops at it";
        EXPECT_GT(front, c.face - 1.0f) << "it got there";
        EXPECT_LT(tractor.vehicle().speed_kmh(), 1.0f) << "held at full throttle";
        EXPECT_GT(rotate(tractor.rotation(), {0, 1, 0}).y, 0.95f) << "on its wheels, not over it";
        EXPECT_EQ(!g_heard.empty(), c.heard) << (g_heard.empty() ? std::string("nothing") : g_heard.front());
    }
}


// The field gates' fence ends, passed at full throttle at an angle with a hand's width
// (0.15 m) of the tractor's front over the end post, and a fence scraped at a shallow angle:
// the tractor is turned aside and goes on. On the square wall ends it stopped dead.
TEST_F(Scenery, AFenceEndPassedAtAnAngleTurnsTheTractorAsideInsteadOfStoppingIt) {
    struct Case {
        const char* what;
        Vec3 end;      // the end post passed (0.29 m in from the fence's end)
        float heading; // degrees, 0 along +Z, -90 along -X
        float side;    // the end post's distance from the tractor's centre line, + to its left
    };
    const Case cases[] = {
        // The tractor is 2.2 m wide, the posts 0.7 m: 1.3 m leaves 0.15 m of overlap.
        {"into the west field over its south fence's east end", {-14.29f, 1, 23}, -60, 1.3f},
        {"into the west field past its north fence's east end", {-9.29f, 1, 43}, -120, -1.3f},
        {"out of the west field past its south fence's east end", {-14.29f, 1, 23}, 120, -1.3f},
        {"into the east field over its south fence's west end", {9.29f, 1, 23}, 60, -1.3f},
        {"along the south fence, 5 degrees into it", {-20, 1, 23.2f}, -95, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_level(1);
        frames(2);
        at("/Implements").deactivate(); // their attach zones stand on the lane
        SceneObject tractor = at("/Tractor");
        Quat turn = from_euler_degrees({0, c.heading, 0});
        Vec3 ahead = rotate(turn, {0, 0, 1}), left = rotate(turn, {-1, 0, 0});
        // 8 m before the end, with the end `side` to the left of the centre line.
        Vec3 start = c.end - ahead * 8.0f - left * c.side;
        start.y = 1;
        park(tractor, start, c.heading);
        float slowest = 100;
        for (int k = 0; k < 60 * 5; ++k) {
            tractor.vehicle().set_input(1, 0, 0);
            frame();
            if (k > 90) slowest = std::min(slowest, tractor.vehicle().speed_kmh());
        }
        float on = dot(tractor.position() - start, ahead);
        std::printf("%s: %.1f m on in 5 s, slowest after the run-up %.1f km/h, now %.1f km/h\n", c.what, on, slowest,
                    tractor.vehicle().speed_kmh());
        EXPECT_GT(on, 16.0f) << "well past the end";
        EXPECT_GT(slowest, 4.0f) << "never held up";
        EXPECT_GT(rotate(tractor.rotation(), {0, 1, 0}).y, 0.95f) << "on its wheels";
    }
}


// What the field's far end does with a player who turns late or not at all: the tractor with
// the cultivator at full throttle (its working speed) west along a strip, then full lock at
// `turn_at` (or never). Whatever the player does, tractor and cultivator stay inside the
// fences; a turn begun at the patches' end fits the headland, as freely as on open ground.
TEST_F(Scenery, AFullLockUTurnAtWorkingSpeedAtTheWestFieldsFarEndStaysInside) {
    constexpr float west_face = -44.8f, south_face = 23.2f, north_face = 42.8f; // the fences' inner faces
    struct Case {
        const char* what;
        float z;       // the strip driven, west
        float turn_at; // x where the lock goes on; 0: never
        float steer;   // + turns north
        bool fits;     // turned round without touching a fence
    };
    const Case cases[] = {
        {"at the patches' end, towards the north", 27, -34, 1, true},
        {"at the patches' end, towards the south", 39, -34, -1, true},
        {"5 m late", 33, -39, 1, false},
        {"into the north fence", 39, -34, 1, false},
        {"never: straight at the west fence", 33, 0, 0, false},
    };
    struct Drive {
        float slowest = 100, turned = 0;
        float min_x = 1e9f, min_z = 1e9f, max_z = -1e9f; // the tractor's origin
        float tool_min_x = 1e9f, tool_min_z = 1e9f, tool_max_z = -1e9f; // the cultivator's centre
    };
    auto drive = [&](Vec3 start, float turn_at_along, float steer) {
        SceneObject tractor = at("/Tractor"), tool = at("/Tractor/Rower");
        park(tractor, start, -90);
        Drive d;
        float last = heading_degrees(tractor);
        bool locked = false;
        for (int k = 0; k < 60 * 14 && std::fabs(d.turned) < 180; ++k) {
            float along = start.x - tractor.position().x; // metres driven west
            locked = locked || (turn_at_along > 0 && along >= turn_at_along);
            tractor.vehicle().set_input(1, 0, locked ? steer : 0);
            frame();
            float h = heading_degrees(tractor), dh = h - last;
            dh += dh > 180 ? -360 : (dh < -180 ? 360 : 0);
            last = h;
            if (locked) {
                d.turned += dh;
                d.slowest = std::min(d.slowest, tractor.vehicle().speed_kmh());
            }
            Vec3 p = tractor.position(), q = tool.position();
            d.min_x = std::min(d.min_x, p.x), d.min_z = std::min(d.min_z, p.z), d.max_z = std::max(d.max_z, p.z);
            d.tool_min_x = std::min(d.tool_min_x, q.x), d.tool_min_z = std::min(d.tool_min_z, q.z);
            d.tool_max_z = std::max(d.tool_max_z, q.z);
        }
        return d;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play_level(1);
        at("/Implements").deactivate();
        at("/Tractor/Rower").activate();
        Vec3 start{-22, 1, c.z};
        Drive d = drive(start, c.turn_at == 0 ? 0 : start.x - c.turn_at, c.steer);
        std::printf("%s: tractor to x %.1f, z %.1f..%.1f; cultivator to x %.1f, z %.1f..%.1f; turned %.0f deg, "
                    "slowest in the turn %.1f km/h\n",
                    c.what, d.min_x, d.min_z, d.max_z, d.tool_min_x, d.tool_min_z, d.tool_max_z, d.turned,
                    d.slowest);
        // The tractor's origin is 1.1 m from its sides and 2.1 m behind its front.
        EXPECT_GT(d.min_x, west_face + 1.0f) << "the tractor stays inside the west fence";
        EXPECT_GT(d.min_z, south_face + 1.0f);
        EXPECT_LT(d.max_z, north_face - 1.0f);
        EXPECT_GT(d.tool_min_x, west_face) << "so does the cultivator";
        EXPECT_GT(d.tool_min_z, south_face);
        EXPECT_LT(d.tool_max_z, north_face);
        if (c.fits) {
            // The same turn on open ground: the field's headland must not slow it more.
            Vec3 open{75, 1, -40};
            Drive free = drive(open, start.x - c.turn_at, c.steer);
            EXPECT_GE(std::fabs(d.turned), 180.0f) << "it came round";
            EXPECT_GT(d.slowest, free.slowest - 0.5f) << "no fence held it up (open ground: " << free.slowest << ")";
        }
    }
}

// The cultivator (7.6 m, wider than the tractor) rubbing along a fence: a turn away from the
// fence swings its frame's far end into the fence. Its frame stops the tractor only ahead
// and behind, so the turn goes round; sideways it pinned the tractor to the fence (turned 2
// degrees in the 4 s).
TEST_F(Scenery, ATractorWhoseImplementRubsAlongAFenceTurnsAwayFromIt) {
    constexpr float south_face = 23.2f; // the west field's south fence, its inner face
    play_level(1);
    at("/Implements").deactivate();
    at("/Tractor/Rower").activate();
    SceneObject tractor = at("/Tractor");
    park(tractor, {-12, 1, south_face + 4.5f}, -90); // west, the cultivator's end 0.7 m off the fence
    for (int k = 0; k < 60 * 3; ++k) { // steered into the fence, then on along it, pressed against it
        tractor.vehicle().set_input(1, 0, k < 40 ? -1.0f : 0.0f);
        frame();
    }
    float z0 = tractor.position().z, last = heading_degrees(tractor), turned = 0;
    for (int k = 0; k < 60 * 4; ++k) { // full lock away from it
        tractor.vehicle().set_input(1, 0, 1);
        frame();
        float h = heading_degrees(tractor), dh = h - last;
        dh += dh > 180 ? -360 : (dh < -180 ? 360 : 0);
        last = h;
        turned += dh;
    }
    std::printf("rubbing at z %.2f; in 4 s of full lock away: turned %.0f deg, to z %.2f\n", z0, turned,
                tractor.position().z);
    EXPECT_LT(z0, south_face + 4.0f) << "the cultivator did reach the fence";
    EXPECT_GT(std::fabs(turned), 90.0f) << "the tractor turns away from the fence";
    EXPECT_GT(tractor.position().z, z0 + 3.0f) << "and leaves it";
}

// The combine's header is carried like an implement: driven at a fence or a building, the
// header's frame stops the combine there, 3.8 m ahead of it, where the header alone used
// to pass through. Its cutting volume is a trigger as before, and nothing hears the crash.
TEST_F(Scenery, ACombineDrivenAtAFenceOrABuildingStopsWithItsHeaderThere) {
    struct Case {
        int level;
        const char* combine;
        const char* obstacle;
        Vec3 from;   // the combine's start, from the obstacle's centre; it faces +Z
        float face;  // metres ahead of the start to the obstacle's near side
    };
    const Case cases[] = {
        {11, "/Levels/Level11/Harvester", "/Fences/FirstFieldSouth", {0, 0, -14}, 13.8f},
        {11, "/Levels/Level11/Harvester", "/Yard/Barn", {4, 0, -20}, 15},
        {13, "/Levels/Level13/Harvester", "/Fences/SecondFieldNorth", {0, 0, -14}, 13.8f},
    };
    constexpr float header_reach = 3.8f + 0.7f; // the header's place ahead, and its frame's half depth
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.combine) + " at " + c.obstacle);
        g_heard.clear();
        load_level(c.level);
        SceneObject obstacle = at(c.obstacle);
        world().add_behaviour(obstacle, *session->classes().find<Ear>());
        world().run_creation(obstacle);
        frames(2);
        SceneObject combine = at(c.combine);
        ASSERT_TRUE(world().get(at(std::string(c.combine) + "/Header"))->collider->trigger) << "it cuts as before";
        combine.vehicle().set_enabled(true);
        Vec3 start = obstacle.position() + c.from;
        start.y = 1.2f;
        park(combine, start, 0);
        for (int k = 0; k < 60 * 8; ++k) {
            combine.vehicle().set_input(1, 0, 0);
            frame();
        }
        float front = combine.position().z - start.z + header_reach;
        std::printf("%s at %s: its header's front %.2f m on, the obstacle's face %.2f m; %.2f km/h\n", c.combine,
                    c.obstacle, front, c.face, combine.vehicle().speed_kmh());
        EXPECT_LT(front, c.face + 0.1f) << "stopped by its header, not through it";
        EXPECT_GT(front, c.face - 0.6f) << "it got there";
        EXPECT_LT(combine.vehicle().speed_kmh(), 1.0f) << "held at full throttle";
        EXPECT_TRUE(g_heard.empty()) << g_heard.front();
    }
}

// An implement on the hitch is carried in the tractor's chassis: reversed into a fence or a
// building it stops the tractor there, as the tractor's own front does. Its work volume and
// every trigger report stay as they were (the ear on the obstacle hears nothing).
TEST_F(Scenery, AnImplementOrTrailerBackedIntoAFenceOrABuildingStopsTheTractorThere) {
    struct Case {
        const char* implement;
        const char* obstacle;
        Vec3 from;   // the tractor's start, from the obstacle's centre; it faces away (+Z)
        float reach; // metres from the tractor's origin back to the implement's solid's rear
        float face;  // metres from the start back to the obstacle's near side
    };
    const Case cases[] = {
        {"/Tractor/Rower", "/Fences/FirstFieldNorth", {0, 0, 9}, 4.4f + 0.5f, 8.8f},
        {"/Tractor/SeedDrop", "/Yard/Barn", {4, 0, 16}, 4.4f + 0.7f, 11},
        {"/Tractor/WaterTank", "/Fences/FirstFieldNorth", {0, 0, 9}, 4.2f + 1.2f + 0.25f, 8.8f},
        {"/Tractor/Lorry", "/Fences/FirstFieldNorth", {0, 0, 12}, 5.8f + 2.7f, 11.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.implement) + " into " + c.obstacle);
        g_heard.clear();
        load_level(1);
        SceneObject obstacle = at(c.obstacle);
        world().add_behaviour(obstacle, *session->classes().find<Ear>());
        world().run_creation(obstacle);
        frames(2);
        at("/Implements").deactivate();
        SceneObject tractor = at("/Tractor");
        at(c.implement).activate();
        Vec3 start = obstacle.position() + c.from;
        start.y = 1;
        park(tractor, start, 0);
        for (int k = 0; k < 60 * 8; ++k) {
            tractor.vehicle().set_input(-1, 0, 0);
            frame();
        }
        float back = c.from.z - (tractor.position().z - obstacle.position().z) + c.reach;
        std::printf("%s reversed into %s: its rear %.2f m back, the obstacle's face %.2f m; %.2f km/h\n", c.implement,
                    c.obstacle, back, c.face, tractor.vehicle().speed_kmh());
        EXPECT_LT(back, c.face + 0.1f) << "stopped at the obstacle, not through it";
        EXPECT_GT(back, c.face - 0.6f) << "it got there";
        EXPECT_LT(tractor.vehicle().speed_kmh(), 1.0f) << "held at full reverse";
        EXPECT_TRUE(g_heard.empty()) << g_heard.front();
    }
}

} // namespace
} // namespace hb::test
