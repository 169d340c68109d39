#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/bullet_physics.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

std::vector<std::string> g_reports;

// Writes down every trigger report it gets: "<own name> enter|leave <other name> <tag> <layer>".
class Recorder : public Behaviour {
public:
    static void describe(Describe<Recorder>&) {}
    void on_trigger_enter(const TriggerInfo& t) override {
        g_reports.push_back(object().name() + " enter " + t.other.name() + " " + t.tag + " " + std::to_string(t.layer));
        if (disable_other) t.other.collider().set_enabled(false);
        if (destroy_other) t.other.destroy();
        if (destroy_self) object().destroy();
    }
    void on_trigger_exit(const TriggerInfo& t) override {
        g_reports.push_back(object().name() + " leave " + t.other.name() + " " + t.tag + " " + std::to_string(t.layer));
    }
    bool disable_other = false, destroy_other = false, destroy_self = false;
};

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class Physics : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Recorder>("Recorder"); }
    void SetUp() override {
        RuntimeFixture::SetUp();
        g_reports.clear();
    }
    void TearDown() override {
        physics.reset(); // before the runtime it follows
        RuntimeFixture::TearDown();
    }

    void attach() { physics = engine::attach_physics(*rt); }

    // A box collider of full size `size`, with a recorder.
    SceneObject box(std::string name, Vec3 at, Vec3 size, bool trigger, SceneObject parent = {},
                    std::string tag = "Untagged", int layer = 0) {
        SceneObject o = object(std::move(name), parent, true, std::move(tag), layer);
        collider(o, trigger);
        data(o).collider->size = size;
        o.set_position(at);
        add<Recorder>(o);
        return o;
    }
    SceneObject ground() {
        SceneObject g = object("ground", {}, true, "Ground");
        collider(g, false);
        data(g).collider->size = {400, 1, 400};
        g.set_position({0, -0.5f, 0});
        return g;
    }
    SceneObject tractor(Vec3 at, float top_speed = 25) {
        SceneObject t = object("tractor", {}, true, "Player", 8);
        vehicle(t);
        data(t).vehicle->params.top_speed_kmh = top_speed;
        t.set_position(at);
        return t;
    }
    // Frames until the vehicle stands on its wheels.
    void settle() { seconds(1.5f); }

    std::vector<std::string> take() { return std::exchange(g_reports, {}); }

    std::unique_ptr<engine::BulletPhysics> physics;
};

TEST_F(Physics, AnOverlapReportsOneEnterAndOneLeaveToBothObjects) {
    box("zone", {0, 0, 0}, {2, 2, 2}, true, {}, "Zone", 3);
    SceneObject mover = box("mover", {-5.1f, 0, 0}, {1, 1, 1}, false, {}, "Player", 8);
    body(mover, true);
    start();
    attach();
    std::vector<std::pair<std::uint64_t, std::string>> seen;
    for (int k = 1; k <= 40; ++k) {
        mover.set_position({-5.1f + 0.25f * static_cast<float>(k), 0, 0});
        frame();
        for (std::string& r : take())
            seen.emplace_back(rt->clock().frame_number, std::move(r));
    }
    // Overlap while |x| < 1.5: entered at x = -1.35 (frame 15), left at x = 1.65 (frame 27).
    std::vector<std::pair<std::uint64_t, std::string>> expected{{15, "zone enter mover Player 8"},
                                                                {15, "mover enter zone Zone 3"},
                                                                {27, "zone leave mover Player 8"},
                                                                {27, "mover leave zone Zone 3"}};
    EXPECT_EQ(seen, expected);
}

// Scenery: a static solid on the scenery layer (9), which only stops what moves.
enum class Role {
    StaticSolid,
    StaticTrigger,
    KinematicSolid,
    KinematicTrigger,
    RidingSolid,
    RidingTrigger,
    Dynamic,
    Scenery
};

TEST_F(Physics, TriggersReportWithEverythingButStaticAgainstStaticAndScenery) {
    struct Case {
        Role still, moving;
        bool reports;
    } cases[] = {
        {Role::StaticTrigger, Role::KinematicSolid, true}, // a frozen tractor in a zone
        {Role::StaticTrigger, Role::Dynamic, true},        // a falling bale into a zone
        {Role::StaticTrigger, Role::RidingTrigger, true},  // a cutter volume over stalks
        {Role::StaticTrigger, Role::RidingSolid, true},    // a hitch collider into an attach zone
        {Role::StaticSolid, Role::RidingTrigger, true},    // an implement's volume over the ground
        {Role::StaticSolid, Role::KinematicTrigger, true},
        {Role::RidingTrigger, Role::KinematicTrigger, true}, // two moving triggers
        {Role::StaticTrigger, Role::StaticTrigger, false},   // overlapping field patches
        {Role::StaticTrigger, Role::StaticSolid, false},
        {Role::StaticSolid, Role::KinematicSolid, false}, // no trigger, no report
        {Role::StaticSolid, Role::Dynamic, false},
        {Role::Scenery, Role::RidingTrigger, false}, // a fence under an implement's volume
        {Role::Scenery, Role::KinematicTrigger, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        auto make = [&](Role role, const std::string& name, float x) {
            bool trigger = role == Role::StaticTrigger || role == Role::KinematicTrigger || role == Role::RidingTrigger;
            SceneObject root = object(name + "-root");
            root.set_position({x, 100.0f * static_cast<float>(n), 0});
            if (role == Role::RidingSolid || role == Role::RidingTrigger) {
                body(root, true); // the body has no collider: only its rider has one
                box(name, {x, 100.0f * static_cast<float>(n), 0}, {1, 1, 1}, trigger, root);
            } else {
                SceneObject o = box(name, {x, 100.0f * static_cast<float>(n), 0}, {1, 1, 1}, trigger, root);
                if (role == Role::Scenery) data(o).layer = 9;
                if (role == Role::KinematicSolid || role == Role::KinematicTrigger) body(o, true);
                if (role == Role::Dynamic) body(o, false);
            }
            return root;
        };
        std::string a = "a" + std::to_string(n), b = "b" + std::to_string(n);
        make(c.still, a, 0);
        SceneObject mover = make(c.moving, b, 10);
        start();
        if (!physics) attach();
        frames(2);
        mover.set_position({0.2f, 100.0f * static_cast<float>(n), 0});
        frames(2);
        std::vector<std::string> got = take();
        std::sort(got.begin(), got.end());
        if (c.reports)
            EXPECT_EQ(got,
                      (std::vector<std::string>{a + " enter " + b + " Untagged 0", b + " enter " + a + " Untagged 0"}));
        else
            EXPECT_TRUE(got.empty()) << got.front();
        mover.set_position({-30, 100.0f * static_cast<float>(n), 0});
        frames(2);
        EXPECT_EQ(take().size(), c.reports ? 2u : 0u);
        ++n;
    }
}

TEST_F(Physics, CollidersOfOneBodyDoNotPairWithEachOther) {
    SceneObject tractor = box("tractor", {0, 0, 0}, {2, 2, 4}, false);
    body(tractor, true);
    box("hitch", {0, 0, -2}, {1, 1, 1}, true, tractor, "Attach");
    box("cutter", {0, 0, 1.5f}, {3, 1, 1}, true, tractor, "Cutter");
    start();
    attach();
    frames(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics->counts().trigger_pairs, 0u);
}

TEST_F(Physics, ADisabledColliderEndsItsPairsWithoutALeave) {
    for (bool disable_zone : {true, false}) {
        SCOPED_TRACE(disable_zone ? "the zone's collider" : "the visitor's collider");
        g_reports.clear();
        float y = disable_zone ? 0.0f : 50.0f;
        SceneObject zone = box("zone", {0, y, 0}, {2, 2, 2}, true);
        SceneObject mover = box("mover", {0, y, 0}, {1, 1, 1}, false);
        body(mover, true);
        start();
        if (!physics) attach();
        frame();
        EXPECT_EQ(take().size(), 2u);
        Collider off = disable_zone ? zone.collider() : mover.collider();
        off.set_enabled(false);
        frames(2);
        mover.set_position({10, y, 0});
        frames(2);
        mover.set_position({0, y, 0});
        frames(2);
        EXPECT_TRUE(take().empty()) << "no leave, and no enter while disabled";
        EXPECT_FALSE(physics->in_world(off.object()));
        off.set_enabled(true);
        frame();
        EXPECT_EQ(take(), (std::vector<std::string>{"zone enter mover Untagged 0", "mover enter zone Untagged 0"}));
        zone.destroy();
        mover.destroy();
        frame();
    }
}

TEST_F(Physics, DeactivatedObjectsLeaveSilentlyAndJoinAgainWhenActivated) {
    SceneObject field = object("field");
    SceneObject patch = box("patch", {0, 0, 0}, {2, 0.2f, 2}, true, field, "Patch");
    SceneObject mover = box("mover", {0, 0, 0}, {1, 1, 1}, false, {}, "Rower");
    body(mover, true);
    start();
    attach();
    frame();
    EXPECT_EQ(take().size(), 2u);

    mover.deactivate();
    frames(3);
    EXPECT_TRUE(take().empty());
    mover.activate();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"patch enter mover Rower 0", "mover enter patch Patch 0"}));

    // Deactivating an object's parent takes its collider out as well.
    field.deactivate();
    frames(3);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(physics->in_world(patch));
    field.activate();
    frame();
    EXPECT_EQ(take().size(), 2u);
}

TEST_F(Physics, ADestroyedObjectEndsItsPairsWithoutALeave) {
    box("zone", {0, 0, 0}, {4, 2, 4}, true);
    SceneObject first = box("first", {0, 0, 0}, {1, 1, 1}, false);
    body(first, true);
    start();
    attach();
    frame();
    EXPECT_EQ(take().size(), 2u);
    // A newcomer made in the same frame takes over the freed storage: the ended pair must
    // not be reported as its leave.
    first.destroy();
    SceneObject second = box("second", {10, 0, 0}, {1, 1, 1}, false);
    body(second, true);
    start();
    frames(3);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics->counts().trigger_pairs, 0u);
    second.set_position({0, 0, 0});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"zone enter second Untagged 0", "second enter zone Untagged 0"}));
}

TEST_F(Physics, HandlersThatDestroyOrDisableInTheirEnterDoNotBreakTheReports) {
    // A cutter riding on the harvester sweeps into a row of stalks in one step. Both are
    // triggers: the cutter, the earlier object, hears first.
    SceneObject harvester = object("harvester");
    body(harvester, true);
    harvester.set_position({0, 0, -20});
    SceneObject cutter = box("cutter", {0, 0.5f, -17.5f}, {4, 1, 1}, true, harvester, "Cutter");
    Recorder* cuts = static_cast<Recorder*>(resolve(cutter.behaviours(false, true)[0]));
    auto row = [&](float z, int n) {
        std::vector<SceneObject> stalks;
        for (int k = 0; k < n; ++k)
            stalks.push_back(
                box("stalk", {-1.5f + 0.5f * static_cast<float>(k), 0.5f, z}, {0.1f, 1, 0.1f}, true, {}, "Wheat"));
        return stalks;
    };
    auto count = [](const std::vector<std::string>& got, const std::string& who) {
        return std::count_if(got.begin(), got.end(), [&](const std::string& r) { return r.rfind(who, 0) == 0; });
    };
    std::vector<SceneObject> falling = row(2.5f, 6), standing = row(12.5f, 6), last = row(22.5f, 3);
    for (SceneObject s : falling)
        static_cast<Recorder*>(resolve(s.behaviours(false, true)[0]))->destroy_self = true;
    start();
    attach();
    frame();

    // Each stalk of the first row destroys itself in its enter.
    harvester.set_position({0, 0, 0});
    frame();
    std::vector<std::string> got = take();
    EXPECT_EQ(count(got, "cutter enter stalk Wheat"), 6);
    EXPECT_EQ(count(got, "stalk enter cutter Cutter"), 6);
    for (SceneObject s : falling)
        EXPECT_FALSE(s);

    // The cutter disables each stalk of the second row: their pairs end before the stalks hear.
    cuts->disable_other = true;
    harvester.set_position({0, 0, 10});
    frame();
    got = take();
    EXPECT_EQ(count(got, "cutter enter"), 6);
    EXPECT_EQ(count(got, "stalk"), 0);
    frames(2);
    EXPECT_TRUE(take().empty()) << "no leave for the fallen or the disabled";
    EXPECT_EQ(physics->counts().trigger_pairs, 0u);

    // The cutter destroying itself on its first enter ends the batch.
    cuts->disable_other = false;
    cuts->destroy_self = true;
    harvester.set_position({0, 0, 20});
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"cutter enter stalk Wheat 0"}));
    EXPECT_FALSE(cutter);
    for (SceneObject s : last)
        EXPECT_TRUE(s.collider().enabled());
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(physics->counts().trigger_pairs, 0u);
}

TEST_F(Physics, ObjectsMadeAfterThePhysicsStartedArePickedUp) {
    SceneObject mover = box("mover", {0, 0, 0}, {1, 1, 1}, false);
    body(mover, true);
    start();
    attach();
    frames(3);
    SceneObject made = box("made", {0, 0, 0}, {2, 2, 2}, true);
    start();
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"made enter mover Untagged 0", "mover enter made Untagged 0"}));
    SceneObject copy = instantiate(made, {0, 0, 0.5f}, {});
    copy.collider(); // the copy is a new object with its own collider
    frame();
    EXPECT_EQ(take(), (std::vector<std::string>{"made enter mover Untagged 0", "mover enter made Untagged 0"}));
    EXPECT_EQ(physics->counts().in_world, 3u);
}

// A scene load hands its static colliders to the broadphase at once. Taken in one by one in
// the order of the file, a row of them grew the broadphase's tree one level per collider
// (a row of 20,000 took seconds to load); each now goes in near the tree's root, whatever
// the layout, so the work of a load stays about n log n.
TEST_F(Physics, AStaticFieldLoadedAtOnceGoesInAtLogarithmicDepths) {
    constexpr int n = 4096;
    struct Layout {
        const char* name;
        Vec3 along, across; // from one collider to the next, and from row to row
        int per_row;
    } layouts[] = {
        {"a row along +x", {1.5f, 0, 0}, {}, n},
        {"a row along -z", {0, 0, -1.5f}, {}, n},
        {"a stack", {0, 1.5f, 0}, {}, n},
        {"a grid", {1.5f, 0, 0}, {0, 0, 1.5f}, 64},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        physics.reset();
        make_runtime();
        attach(); // as in a scene load: the physics hears of each object being placed
        for (int k = 0; k < n; ++k) {
            SceneObject o = object("box");
            collider(o, k % 2 == 0);
            o.set_position(l.along * static_cast<float>(k % l.per_row) + l.across * static_cast<float>(k / l.per_row));
        }
        physics->sync();
        engine::BulletPhysics::Counts c = physics->counts();
        EXPECT_EQ(c.statics, static_cast<std::size_t>(n));
        // log2(4096) = 12: an average depth of at most twice that.
        EXPECT_LE(c.insert_depths, static_cast<std::uint64_t>(n) * 24);
    }
}

// The same field of stalks, taken in at once (as a scene load), in two loads (the second
// filed beside the first) or a hundred a frame (the usual way), reports the same: each stalk
// the cutter reaches enters once, in the order of the way, also the stalks moved, switched
// off and on, or destroyed after the load.
TEST_F(Physics, AStaticFieldLoadedAtOnceReportsLikeOneTakenInAFewAtATime) {
    constexpr int stalks = 600;
    for (int per_frame : {stalks, stalks / 2, 100}) {
        SCOPED_TRACE(std::to_string(per_frame) + " stalks a frame");
        physics.reset();
        make_runtime();
        g_reports.clear();
        SceneObject cart = object("cart");
        body(cart, true);
        cart.set_position({-2, 0, 0});
        SceneObject cutter = box("cutter", {-2, 0, 0}, {0.3f, 1, 1}, true, cart, "Cutter");
        static_cast<Recorder*>(resolve(cutter.behaviours(false, true)[0]))->disable_other = true;
        std::vector<SceneObject> field;
        auto make = [&](int from, int to) {
            for (int k = from; k < to; ++k)
                field.push_back(box("s" + std::to_string(k), {0.5f * static_cast<float>(k), 0, 0}, {0.1f, 1, 0.1f},
                                    true, {}, "Wheat"));
            start();
        };
        if (per_frame == stalks) make(0, stalks);
        attach();
        for (int k = 0; k < stalks; k += per_frame) {
            if (per_frame != stalks) make(k, k + per_frame);
            frame();
        }
        field[10].destroy();
        field[11].destroy();
        field[20].set_position({150.25f, 0, 0});
        field[30].collider().set_enabled(false);
        frame();
        field[30].collider().set_enabled(true);
        frame();
        take();

        for (int step = 1; step <= 3040; ++step) {
            cart.set_position({-2 + 0.1f * static_cast<float>(step), 0, 0});
            frame();
        }
        std::vector<std::string> got;
        for (const std::string& r : take())
            if (r.starts_with("cutter ")) got.push_back(r);
        std::vector<std::string> want;
        for (int k = 0; k < stalks; ++k) {
            if (k == 10 || k == 11 || k == 20) continue;
            want.push_back("cutter enter s" + std::to_string(k) + " Wheat 0");
            if (k == 300) want.push_back("cutter enter s20 Wheat 0");
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(physics->counts().trigger_pairs, 0u);
    }
}

TEST_F(Physics, BadSizesAreClampedToASmallShape) {
    box("flat", {0, 0, 0}, {0, -1, std::nanf("")}, true);
    SceneObject ball = object("ball");
    collider(ball, true);
    data(ball).collider->shape = engine::ShapeKind::Sphere;
    data(ball).collider->radius = -2;
    ball.set_position({20, 0, 0});
    SceneObject pill = object("pill");
    collider(pill, true);
    data(pill).collider->shape = engine::ShapeKind::Capsule;
    data(pill).collider->radius = 0;
    data(pill).collider->height = 0;
    pill.set_position({40, 0, 0});
    SceneObject mover = box("mover", {0, 0, 0}, {1, 1, 1}, false);
    body(mover, true);
    start();
    attach();
    frame();
    // The flat box shrank to a point-like box at its centre, which the mover covers.
    EXPECT_EQ(take(), (std::vector<std::string>{"flat enter mover Untagged 0", "mover enter flat Untagged 0"}));
    for (float x : {20.0f, 40.0f}) {
        mover.set_position({x, 0, 0});
        frames(2);
        EXPECT_EQ(physics->counts().trigger_pairs, 1u);
    }
    EXPECT_EQ(physics->counts().in_world, 4u);
}

TEST_F(Physics, ADynamicBodyFallsOntoTheGroundAndItsObjectFollows) {
    ground();
    SceneObject bale = box("bale", {3, 5, -2}, {1, 1, 1}, false);
    body(bale, false);
    start();
    attach();
    frames(30);
    EXPECT_LT(bale.position().y, 4.5f);
    seconds(3);
    EXPECT_NEAR(bale.position().y, 0.5f, 0.05f);
    EXPECT_NEAR(bale.position().x, 3, 0.01f);
    EXPECT_NEAR(bale.position().z, -2, 0.01f);
    EXPECT_LT(angle_between(bale.rotation(), {}), 1.0f);
}

// A stack as the levels could build one: every body touches up to 26 others, below the
// bound; it stands, and nothing is said of a pile.
TEST_F(Physics, AStackOfBoxesKeepsEveryContactAndStands) {
    ground();
    std::vector<SceneObject> boxes;
    for (int y = 0; y < 3; ++y)
        for (int z = 0; z < 3; ++z)
            for (int x = 0; x < 3; ++x) {
                SceneObject b = box("crate", {static_cast<float>(x), 0.5f + static_cast<float>(y),
                                              static_cast<float>(z)}, {1, 1, 1}, false);
                body(b, false);
                boxes.push_back(b);
            }
    start();
    attach();
    seconds(2);
    auto c = physics->counts();
    EXPECT_GT(c.most_contacts, 7u); // the middle box touches its faces' and edges' neighbours
    EXPECT_LT(c.most_contacts, engine::BulletPhysics::contact_bound);
    EXPECT_EQ(c.piles, 0u);
    EXPECT_FALSE(logged("a pile"));
    EXPECT_NEAR(boxes.back().position().y, 2.5f, 0.05f);
}

// Bodies heaped at one spot each wanted a contact with every other (a few KiB each: 1,000
// boxes took 1.37 GB in one frame). Each keeps at most the bound, the pile is named once
// while it churns, and a body whose contacts ended takes new ones.
TEST_F(Physics, BodiesPiledInOnePlaceKeepAtMostTheBoundOfContactsAndAreNamedOnce) {
    const std::uint32_t bound = engine::BulletPhysics::contact_bound;
    const int n = 300;
    std::vector<SceneObject> pile;
    for (int k = 0; k < n; ++k) {
        SceneObject b = box("heap_" + std::to_string(k), {0, 0, 0}, {1, 1, 1}, false);
        body(b, false);
        pile.push_back(b);
    }
    start();
    attach();
    frame();
    auto c = physics->counts();
    EXPECT_EQ(c.most_contacts, bound);
    EXPECT_LE(c.contacts, static_cast<std::size_t>(n) * bound / 2);
    EXPECT_EQ(c.piles, 1u);
    EXPECT_EQ(count(rt->log_lines(), "physics: a pile of bodies at ("), 1);
    EXPECT_TRUE(logged("/heap_0 touches 32 others; each body keeps at most 32 contacts"));
    frames(60);
    EXPECT_EQ(physics->counts().piles, 1u);
    for (SceneObject b : pile)
        EXPECT_TRUE(finite(b.position()));

    // Spread out, far apart: every contact ends.
    for (int k = 0; k < n; ++k) {
        pile[static_cast<std::size_t>(k)].rigid_body().set_kinematic(true);
        pile[static_cast<std::size_t>(k)].set_position({10.0f * static_cast<float>(k), 1000, 0});
    }
    frames(2);
    EXPECT_EQ(physics->counts().contacts, 0u);
    // Twenty together again, fewer than the bound: each touches all the others.
    for (int k = 0; k < 20; ++k) {
        pile[static_cast<std::size_t>(k)].set_position({0, 2000, 0});
        pile[static_cast<std::size_t>(k)].rigid_body().set_kinematic(false);
    }
    frame();
    EXPECT_EQ(physics->counts().most_contacts, 19u);
}

TEST_F(Physics, TheHitchOfADrivenTractorReportsEnteringAnAttachZone) {
    ground();
    SceneObject t = tractor({0, 1.2f, 0});
    box("hitch", {0, 1.2f, -2.2f}, {0.4f, 0.4f, 0.4f}, true, t, "Attach");
    box("zone", {0, 1, 9}, {3, 2, 2}, true, {}, "Rower");
    start();
    attach();
    settle();
    std::vector<std::string> early = take();
    EXPECT_TRUE(early.empty()) << early.front();
    t.vehicle().set_input(1, 0, 0);
    seconds(5);
    std::vector<std::string> got = take();
    auto has = [&](const std::string& r) { return std::find(got.begin(), got.end(), r) != got.end(); };
    // The chassis goes in first, the hitch at its back follows it in; the chassis has left
    // by the time the hitch is in (the zone is 2 m deep).
    EXPECT_TRUE(has("zone enter hitch Attach 0"));
    EXPECT_TRUE(has("hitch enter zone Rower 0"));
    EXPECT_TRUE(has("zone enter tractor Player 8"));
    EXPECT_TRUE(has("zone leave hitch Attach 0"));
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string& r) { return r.find(" enter ") != std::string::npos; }),
              3)
        << "the tractor has no recorder; the hitch and the zone each hear the hitch once, the zone the tractor once";
}

TEST_F(Physics, ATractorDrivenForThreeSecondsCoversAPlausibleDistanceAndStopsWhenDisabled) {
    ground();
    SceneObject t = tractor({0, 1.2f, 0});
    start();
    attach();
    settle();
    Vec3 from = t.position();
    ASSERT_EQ(physics->vehicle(t)->wheels_on_ground(), 4);
    EXPECT_NEAR(from.x, 0, 0.01f);
    EXPECT_LT(t.vehicle().speed_kmh(), 0.5f);

    t.vehicle().set_input(1, 0, 0);
    seconds(3);
    Vec3 to = t.position();
    float covered = length(to - from);
    EXPECT_GT(covered, 5.0f);
    EXPECT_LT(covered, 25.0f);
    EXPECT_GT(to.z - from.z, 0.99f * covered) << "drives straight ahead, along +Z";
    EXPECT_GT(t.vehicle().speed_kmh(), 10.0f);
    EXPECT_LT(t.vehicle().speed_kmh(), 26.0f);

    t.vehicle().set_enabled(false); // the input stays at full throttle: it is ignored
    seconds(4);
    Vec3 rest = t.position();
    seconds(1);
    EXPECT_LT(t.vehicle().speed_kmh(), 0.2f);
    EXPECT_LT(length(t.position() - rest), 0.02f);
}

TEST_F(Physics, VehiclesKeepToTheirTopSpeedsAndSteerRightTowardsPlusX) {
    ground();
    SceneObject t = tractor({0, 1.2f, 0}, 25);
    SceneObject h = tractor({30, 1.2f, 0}, 12);
    data(h).vehicle->params.mass = 3000;
    data(h).vehicle->params.engine_force = 5000;
    start();
    attach();
    settle();
    t.vehicle().set_input(1, 0, 0);
    h.vehicle().set_input(1, 0, 0);
    seconds(10);
    EXPECT_NEAR(t.vehicle().speed_kmh(), 24, 2);
    EXPECT_NEAR(h.vehicle().speed_kmh(), 11.5f, 1.5f);

    float yaw = yaw_degrees(t.rotation());
    t.vehicle().set_input(0.5f, 0, 1);
    seconds(1);
    EXPECT_GT(yaw_degrees(t.rotation()), yaw + 10);
    EXPECT_GT(physics->vehicle(t)->steering(), 0);
    Quat up = t.rotation();
    EXPECT_GT(rotate(up, {0, 1, 0}).y, 0.95f) << "stays on its wheels";
}

TEST_F(Physics, AKinematicBodyHoldsAMovingVehicleAndReleasesItAtRest) {
    ground();
    box("zone", {0, 1, 0}, {60, 4, 60}, true, {}, "FillTrigger");
    SceneObject t = tractor({0, 1.2f, 0});
    add<Recorder>(t);
    start();
    attach();
    settle();
    t.vehicle().set_input(1, 0, 0);
    seconds(2);
    ASSERT_GT(t.vehicle().speed_kmh(), 8.0f);

    t.rigid_body().set_kinematic(true); // frozen while still at full throttle
    frame();
    Vec3 held = t.position();
    Quat held_rotation = t.rotation();
    seconds(1);
    EXPECT_LT(length(t.position() - held), 1e-4f);
    EXPECT_LT(angle_between(t.rotation(), held_rotation), 0.01f);
    EXPECT_EQ(t.vehicle().speed_kmh(), 0);

    t.vehicle().set_input(0, 0, 0);
    t.rigid_body().set_kinematic(false);
    frame();
    EXPECT_LT(t.vehicle().speed_kmh(), 1.0f);
    seconds(1);
    EXPECT_LT(length(t.position() - held), 0.05f);
    // Freezing and releasing inside the zone is one stay: a single enter on each side.
    EXPECT_EQ(take(), (std::vector<std::string>{"zone enter tractor Player 8", "tractor enter zone FillTrigger 0"}));
}

TEST_F(Physics, BadVehicleSettingsDoNotBreakTheSimulation) {
    ground();
    SceneObject t = tractor({0, 1.2f, 0});
    engine::VehicleParams& p = data(t).vehicle->params;
    p.mass = -5;
    p.wheel_radius = 0;
    p.half_track = -1;
    p.half_wheelbase = 0;
    p.engine_force = std::nanf("");
    p.wheels = 3;
    start();
    attach();
    t.vehicle().set_input(std::nanf(""), 0, 1);
    seconds(2);
    EXPECT_TRUE(finite(t.position()));
    EXPECT_TRUE(finite(t.rotation()));
    EXPECT_TRUE(std::isfinite(t.vehicle().speed_kmh()));
}

TEST_F(Physics, TheChaseCameraSettlesBehindAndAboveItsTarget) {
    SceneObject target = object("target");
    target.set_position({10, 0, 5});
    target.set_rotation(from_euler_degrees({0, 90, 0})); // facing +X
    SceneObject cam = object("camera");
    chase_camera(cam).set_target(target);
    start();
    attach();
    frame(); // a new target is met with a cut
    Vec3 behind{2, 3.5f, 5};
    EXPECT_LT(length(cam.position() - behind), 1e-3f);
    Vec3 look = rotate(cam.rotation(), {0, 0, 1});
    // A metre up and 3 m (0.375 of the 8 m distance) ahead of the target: the ground it heads for.
    Vec3 to_target = target.position() + Vec3{3, 1, 0} - cam.position();
    EXPECT_GT(dot(look, to_target * (1.0f / length(to_target))), 0.999f);

    target.set_position({30, 0, 5});
    frame();
    float lag = length(cam.position() - Vec3{22, 3.5f, 5});
    EXPECT_GT(lag, 15.0f) << "smoothed, not snapped";
    seconds(3);
    EXPECT_LT(length(cam.position() - Vec3{22, 3.5f, 5}), 0.01f);
}

TEST_F(Physics, AChaseCameraWithoutATargetOrRightAboveItStaysFinite) {
    SceneObject lost = object("lost");
    chase_camera(lost);
    lost.set_position({1, 2, 3});
    SceneObject target = object("target");
    target.set_rotation(from_euler_degrees({-90, 0, 0})); // nose straight up: no heading
    SceneObject above = object("above");
    chase_camera(above).set_target(target);
    data(above).chase_camera->distance = 0;
    start();
    attach();
    seconds(1);
    EXPECT_EQ(lost.position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(finite(above.position()));
    EXPECT_TRUE(finite(above.rotation()));
    EXPECT_NEAR(above.position().y, 3.5f, 1e-3f);
    target.destroy();
    seconds(1);
    EXPECT_TRUE(finite(above.position()));
}


// A solid riding on a vehicle (an implement's frame) is carried in its chassis: a static
// trigger it alone overlaps hears nothing, and a trigger it touches while the chassis
// does not cannot tell it from thin air; the chassis itself is heard as before.
TEST_F(Physics, ASolidRidingOnAVehicleIsCarriedInItsChassisAndHeardByNoTrigger) {
    ground();
    SceneObject t = tractor({0, 1.2f, 0});
    SceneObject frame_solid = box("frame", {0, 0.5f, -4}, {6, 1, 1}, false, t);
    box("zone", {0, 1, -4}, {2, 2, 2}, true, {}, "Zone");
    start();
    attach();
    settle();
    EXPECT_FALSE(physics->in_world(frame_solid)) << "not in the world by itself";
    EXPECT_TRUE(take().empty()) << "only the carried frame overlaps the zone";
    t.set_position({0, 1.2f, -3.5f}); // the chassis itself into the zone
    frame();
    frame();
    std::vector<std::string> heard = take();
    ASSERT_FALSE(heard.empty()) << "the chassis is heard";
    EXPECT_EQ(heard.front(), "zone enter tractor Player 8");
}

} // namespace
} // namespace hb::test
