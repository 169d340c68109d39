// The runtime semantics the game relies on: handles, deferred destruction, delayed calls,
// timed routines, scene loads and keep-across-loads objects.
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

std::vector<std::string> g_trace;

// A behaviour that records what happens to it.
class Probe : public Behaviour {
public:
    static void describe(Describe<Probe>& d) {
        d.field("label", &Probe::label);
        d.op("Ping", &Probe::Ping);
        d.routine("Waits", &Probe::Waits);
    }
    void on_update() override { ++updates; }
    void on_trigger_enter(const TriggerInfo& t) override {
        g_trace.push_back(label + " entered by " + t.tag);
        if (destroy_self_on_enter) object().destroy();
    }
    void Ping() { g_trace.push_back(label + ".ping@" + std::to_string(frame())); }
    Routine Waits() {
        g_trace.push_back(label + ".start@" + std::to_string(frame()));
        co_await wait_seconds(1.0f);
        g_trace.push_back(label + ".1s@" + std::to_string(frame()));
        co_await wait_seconds(0.0f);
        g_trace.push_back(label + ".0s@" + std::to_string(frame()));
    }
    // A routine whose author is this behaviour, to be owned by another.
    Routine Counting(int* counter) {
        for (;;) {
            ++*counter;
            ++steps;
            co_await next_frame();
        }
    }
    static std::uint64_t frame() { return engine::Runtime::current()->clock().frame_number; }
    std::string label;
    int updates = 0;
    int steps = 0;
    bool destroy_self_on_enter = false;
};

// A template's behaviour that points into its own hierarchy and beyond it.
struct Rig : Behaviour {
    static void describe(Describe<Rig>& d) {
        d.field("part", &Rig::part, Need::Optional);
        d.field("partner", &Rig::partner, Need::Optional);
        d.list("zones", &Rig::zones, 0, Need::Optional);
        d.field("outside", &Rig::outside, Need::Optional);
        d.op("Pressed", &Rig::Pressed);
    }
    void Pressed() { ++presses; }
    SceneObject part;
    Ref<Probe> partner;
    std::vector<Collider> zones;
    SceneObject outside;
    int presses = 0;
};

struct Created : Behaviour {
    static void describe(Describe<Created>&) {}
    void on_create() override { ++count; }
    static inline int count = 0;
};

struct Flags : Behaviour {
    static void describe(Describe<Flags>& d) { d.global("armed", &armed, true); }
    static inline bool armed = true;
};

class Runtime : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override {
        t.add<Probe>("Probe");
        t.add<Rig>("Rig");
    }
    Probe* probe_on(const std::string& name) {
        auto* p = add<Probe>(object(name));
        p->label = name;
        return p;
    }
};

TEST_F(Runtime, DestroyedObjectIsEmptyAtOnceAndFreedAtTheEndOfTheFrame) {
    Probe* p = probe_on("a");
    start();
    frame();
    SceneObject a = p->object();
    Ref<Probe> ref(p);
    a.destroy();
    EXPECT_FALSE(a);
    EXPECT_FALSE(ref);
    // Every operation on the empty handle is harmless and returns a default.
    a.set_position({1, 2, 3});
    a.activate();
    EXPECT_EQ(a.position(), Vec3{});
    EXPECT_EQ(a.name(), "");
    EXPECT_FALSE(a.collider().enabled());
    frame();
    // The slot is reused by a new object; the old handle stays empty.
    SceneObject b = object("b");
    EXPECT_EQ(b.index(), a.index());
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

TEST_F(Runtime, DestroyedObjectGetsNoFurtherCalls) {
    Probe* p = probe_on("a");
    start();
    frame();
    EXPECT_EQ(p->updates, 1);
    p->call_later("Ping", 0);
    p->object().destroy();
    g_trace.clear();
    frames(3);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(Runtime, BehaviourDestroyingItselfInItsTriggerHandler) {
    Probe* p = probe_on("zone");
    p->destroy_self_on_enter = true;
    SceneObject zone = p->object();
    collider(zone);
    start();
    frame();
    g_trace.clear();
    SceneObject visitor = probe("Rower");
    enter(zone, visitor);
    enter(zone, visitor); // the zone is gone: no second report
    frame();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"zone entered by Rower"}));
    EXPECT_FALSE(zone);
}

TEST_F(Runtime, NoReportIntoOrFromAnInactiveObjectOrADisabledCollider) {
    Probe* p = probe_on("zone");
    SceneObject zone = p->object();
    collider(zone);
    start();
    frame();
    SceneObject visitor = probe("Attach");
    g_trace.clear();
    visitor.deactivate();
    enter(zone, visitor);
    visitor.activate();
    zone.collider().set_enabled(false);
    enter(zone, visitor);
    zone.collider().set_enabled(true);
    enter(zone, visitor);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"zone entered by Attach"}));
}

TEST_F(Runtime, RoutineWaitsAndDelayedCallsFollowScaledTime) {
    struct Case {
        float scale;
        std::vector<std::string> after_two_seconds;
    };
    // Frame numbers: start at frame 1; 1 s at 60 Hz is 60 frames later; a wait of 0 is the
    // next frame. With time scale 0 scaled time stands still: what is due at once still runs
    // on the next frame, anything that waits longer never comes due.
    std::vector<Case> cases = {
        {1.0f, {"p.start@1", "p.ping@2", "p.1s@61", "p.0s@62"}},
        {0.0f, {"p.start@1", "p.ping@2"}},
    };
    for (const Case& c : cases) {
        make_runtime();
        Probe* p = probe_on("p");
        start();
        set_time_scale(c.scale);
        g_trace.clear();
        frame();
        p->start_routine(p->Waits());
        p->call_later("Ping", 0);
        seconds(2);
        EXPECT_EQ(g_trace, c.after_two_seconds) << "time scale " << c.scale;
    }
}

TEST_F(Runtime, RoutineAwaitingAcrossAPauseResumesAfterIt) {
    Probe* p = probe_on("p");
    start();
    frame();
    g_trace.clear();
    p->start_routine(p->Waits());
    seconds(0.5f);
    set_time_scale(0);
    seconds(5);
    EXPECT_EQ(g_trace.size(), 1u);
    set_time_scale(1);
    seconds(0.55f);
    EXPECT_EQ(g_trace.size(), 3u);
}

TEST_F(Runtime, DelayedCallsAreCancelledByNameAndByDestruction) {
    Probe* p = probe_on("p");
    Probe* q = probe_on("q");
    start();
    frame();
    g_trace.clear();
    p->call_later("Ping", 1);
    p->call_later("Ping", 2);
    q->call_later("Ping", 1);
    p->cancel_call("Ping");
    q->object().destroy();
    p->call_later("Ping", 3); // scheduled after the cancel: it stands
    seconds(4);
    ASSERT_EQ(g_trace.size(), 1u);
    EXPECT_EQ(g_trace[0].rfind("p.ping@", 0), 0u);
    // An unknown name is logged, not scheduled.
    p->call_later("Pong", 0);
    EXPECT_TRUE(logged("has no operation \"Pong\""));
}

TEST_F(Runtime, CallScheduledWhileDueEntriesRunWaitsForTheNextFrame) {
    Probe* p = probe_on("p");
    start();
    frame();
    g_trace.clear();
    // A routine that, when it comes due, schedules a delayed call of 0 s.
    struct Local {
        static Routine schedule(Probe* self) {
            co_await wait_seconds(0);
            self->call_later("Ping", 0);
        }
    };
    std::uint64_t f = engine::Runtime::current()->clock().frame_number;
    p->start_routine(Local::schedule(p));
    frames(3);
    ASSERT_EQ(g_trace.size(), 1u);
    EXPECT_EQ(g_trace[0], "p.ping@" + std::to_string(f + 2));
}

TEST_F(Runtime, RoutineBelongsToItsOwnerNotItsAuthor) {
    Probe* author = probe_on("author");
    Probe* owner = probe_on("owner");
    start();
    frame();
    int counter = 0;
    owner->start_routine(author->Counting(&counter));
    EXPECT_EQ(counter, 1);
    // Disabling the owner does not hold its routines.
    owner->set_enabled(false);
    frames(2);
    EXPECT_EQ(counter, 3);
    // The routine ends with its owner's object.
    owner->object().destroy();
    frames(2);
    EXPECT_EQ(counter, 3);
}

TEST_F(Runtime, RoutineEndsWhenItsAuthorIsDestroyed) {
    Probe* author = probe_on("author");
    Probe* owner = probe_on("owner");
    start();
    frame();
    int counter = 0;
    owner->start_routine(author->Counting(&counter));
    author->object().destroy();
    frames(3);
    EXPECT_EQ(counter, 1);
}

TEST_F(Runtime, RoutineOfAnAuthorAlreadyDestroyedDoesNotStart) {
    Probe* author = probe_on("place");
    Probe* owner = probe_on("controller");
    start();
    frame();
    int counter = 0;
    // A place that has finished its event destroys itself, then hands its routine on: the
    // routine is the place's code, and the place is gone from the moment it was destroyed.
    author->object().destroy();
    RoutineHandle h = owner->start_routine(author->Counting(&counter));
    frames(3);
    EXPECT_FALSE(h);
    EXPECT_EQ(counter, 0);
}

TEST_F(Runtime, WaitEndingWithinRoundingOfAFrameFiresOnItWhateverElseRuns) {
    struct Local {
        static Routine after(float s, std::uint64_t* at) {
            co_await wait_seconds(s);
            *at = Probe::frame();
        }
    };
    // Due a hair after the next frame's scaled time, within the rounding that frame times
    // are forgiven: it lands on that frame, with or without an every-frame routine beside it.
    for (bool busy : {false, true}) {
        make_runtime();
        Probe* p = probe_on("p");
        start();
        frame();
        int ticks = 0;
        if (busy) p->start_routine(p->Counting(&ticks));
        std::uint64_t fired = 0;
        p->start_routine(Local::after(1.0f / 60.0f + 5e-6f, &fired));
        frames(2);
        EXPECT_EQ(fired, 2u) << (busy ? "beside an every-frame routine" : "alone");
    }
}

TEST_F(Runtime, StoppedRoutineRunsNoMore) {
    Probe* p = probe_on("p");
    start();
    frame();
    int counter = 0;
    RoutineHandle h = p->start_routine(p->Counting(&counter));
    frame();
    p->stop_routine(h);
    p->stop_routine(h); // stopping twice is harmless
    frames(3);
    EXPECT_EQ(counter, 2);
}

TEST_F(Runtime, DisabledBehaviourGetsNoUpdatesAndItsFirstFrameWaitsForEnabling) {
    Probe* p = probe_on("p");
    p->set_enabled(false);
    start();
    frames(2);
    EXPECT_EQ(p->updates, 0);
    p->set_enabled(true);
    frame();
    EXPECT_EQ(p->updates, 1);
}

TEST_F(Runtime, InactiveObjectIsCreatedWhenFirstActivated) {
    classes.add<Created>("Created");
    Created::count = 0;
    SceneObject root = object("root", {}, false);
    SceneObject child = object("child", root);
    add<Created>(child);
    start();
    EXPECT_EQ(Created::count, 0);
    root.activate();
    EXPECT_EQ(Created::count, 1);
    root.deactivate();
    root.activate();
    EXPECT_EQ(Created::count, 1);
}

TEST_F(Runtime, TransformsFollowTheParentAndRotationsStayUnit) {
    SceneObject tractor = object("tractor");
    SceneObject hitch = object("hitch", tractor);
    hitch.set_position({0, 0, -2});
    tractor.set_position({10, 0, 0});
    tractor.set_rotation(from_euler_degrees({0, 90, 0}));
    Vec3 p = hitch.position();
    EXPECT_NEAR(p.x, 8, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // A non-unit quaternion is normalised; one of length zero leaves the rotation alone.
    tractor.set_rotation({0, 2, 0, 0});
    EXPECT_NEAR(tractor.rotation().y, 1, 1e-6);
    tractor.set_rotation({0, 0, 0, 0});
    EXPECT_NEAR(tractor.rotation().y, 1, 1e-6);
    EXPECT_NEAR(yaw_degrees(tractor.rotation()), 180, 1e-3);
}

TEST_F(Runtime, FindByTagAndFirstBehaviourSkipInactiveUnlessAsked) {
    SceneObject a = object("a", {}, false, "Wheat");
    SceneObject b = object("b", {}, true, "Wheat");
    Probe* pa = add<Probe>(a);
    Probe* pb = add<Probe>(b);
    start();
    EXPECT_EQ(find_with_tag("Wheat"), b);
    EXPECT_EQ(find_all_with_tag("Wheat").size(), 1u);
    EXPECT_EQ(find_behaviour<Probe>().get(), pb);
    EXPECT_EQ(find_behaviour<Probe>(true).get(), pa);
    SceneObject root = object("root");
    SceneObject inner = object("inner", root, false);
    Probe* pi = add<Probe>(inner);
    EXPECT_FALSE(root.find_behaviour_in_children<Probe>(false));
    EXPECT_EQ(root.find_behaviour_in_children<Probe>(true).get(), pi);
}

TEST_F(Runtime, InstantiateCopiesATemplateAtAPosition) {
    SceneObject effect = object("effect");
    object("spark", effect);
    Probe* p = add<Probe>(effect);
    p->label = "fx";
    start();
    SceneObject copy = instantiate(effect, {5, 0, 5}, Quat{});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy.position(), (Vec3{5, 0, 5}));
    EXPECT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.behaviour<Probe>()->label, "fx");
    copy.destroy_after(2);
    seconds(1.9f);
    EXPECT_TRUE(copy);
    seconds(0.2f);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(effect);
}

TEST_F(Runtime, InstantiateCopiesEnabledFlagsAndLeavesOutWhatWasDestroyed) {
    SceneObject effect = object("effect");
    SceneObject spark = object("spark", effect);
    object("smoke", effect);
    add<Probe>(effect)->set_enabled(false);
    add<Probe>(spark)->label = "spark";
    start();
    frame();
    spark.destroy(); // gone from this moment, though its slot is freed at the end of the frame
    SceneObject copy = instantiate(effect, {}, Quat{});
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.children()[0].name(), "smoke");
    ASSERT_TRUE(copy.behaviour<Probe>());
    EXPECT_FALSE(copy.behaviour<Probe>()->enabled());
    frames(2);
    EXPECT_EQ(copy.behaviour<Probe>()->updates, 0);
    EXPECT_EQ(world().live_objects(), 4u); // effect, smoke, the copy and its smoke
}

TEST_F(Runtime, InstantiatedCopyIsWiredToItsOwnParts) {
    SceneObject bale = object("bale");
    SceneObject straw = object("straw", bale);
    SceneObject ground = object("ground");
    SceneObject gone = object("gone");
    collider(straw);
    collider(ground);
    collider(gone);
    button(bale);
    animator(bale);
    Rig* rig = add<Rig>(bale);
    Probe* inner = add<Probe>(straw);
    rig->part = straw;
    rig->partner = Ref<Probe>(inner);
    rig->zones = {straw.collider(), ground.collider(), gone.collider()};
    rig->outside = ground;
    data(bale).button->on_click.push_back({rig->id(), classes.find<Rig>()->find_operation("Pressed"), {}});
    data(bale).animator->clips.push_back({"Lift", straw, {}, false});
    start();
    gone.destroy();
    frame();

    SceneObject copy = instantiate(bale, {3, 0, 0}, Quat{});
    ASSERT_EQ(copy.children().size(), 1u);
    SceneObject copied_straw = copy.children()[0];
    Rig* copied = copy.behaviour<Rig>().get();
    ASSERT_TRUE(copied);
    // What pointed inside the template points inside the copy; what pointed outside stays.
    EXPECT_EQ(copied->part, copied_straw);
    EXPECT_EQ(copied->partner.get(), copied_straw.behaviour<Probe>().get());
    EXPECT_EQ(copied->outside, ground);
    ASSERT_EQ(copied->zones.size(), 3u); // an entry whose object is gone stays, empty
    EXPECT_EQ(copied->zones[0], copied_straw.collider());
    EXPECT_EQ(copied->zones[1], ground.collider());
    EXPECT_FALSE(copied->zones[2]);
    EXPECT_EQ(data(copy).animator->clips[0].target, copied_straw);
    press(copy);
    EXPECT_EQ(copied->presses, 1);
    EXPECT_EQ(rig->presses, 0);
}

TEST_F(Runtime, WorldTransformsComposeEachLevelsScaleRotationAndPosition) {
    // A field stretched along X, a row turned a quarter about up, a stalk one unit along it.
    SceneObject field = object("field");
    field.set_scale({2, 1, 1});
    field.set_position({10, 0, 0});
    SceneObject row = object("row", field);
    row.set_rotation(from_euler_degrees({0, 90, 0}));
    SceneObject stalk = object("stalk", row);
    data(stalk).local_position = {1, 0, 0};
    // The row turns the stalk onto -Z, which the field's stretch along X leaves alone.
    Vec3 p = stalk.position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.z, -1, 1e-5);
    // The setter is the getter's inverse.
    stalk.set_position({10, 0, -3});
    EXPECT_NEAR(data(stalk).local_position.x, 3, 1e-5);
    p = stalk.position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.z, -3, 1e-5);
}

TEST_F(Runtime, ChildKeptAcrossLoadsKeepsWhereItIsAndItsSize) {
    SceneObject canvas = object("canvas");
    canvas.set_position({0, 5, 0});
    canvas.set_rotation(from_euler_degrees({0, 90, 0}));
    canvas.set_scale({2, 2, 2});
    SceneObject fade = object("fade", canvas);
    data(fade).local_position = {1, 0, 0};
    Vec3 p = fade.position();
    Quat r = fade.rotation();
    fade.keep_across_loads();
    EXPECT_FALSE(fade.parent());
    EXPECT_NEAR(length(fade.position() - p), 0, 1e-5);
    EXPECT_NEAR(angle_between(fade.rotation(), r), 0, 1e-2);
    EXPECT_EQ(world().world_scale(fade.index()), (Vec3{2, 2, 2}));
}

// A scene source built in code: each scene is one object of that name with a Probe.
class CodeScenes : public engine::SceneSource {
public:
    std::vector<std::string> build_list() const override { return {"Splash", "Menu", "Level"}; }
    std::unique_ptr<engine::PreparedScene> prepare(std::string_view name, std::string& error) override {
        struct Scene : engine::PreparedScene {
            std::string name;
            void build(engine::Runtime& rt) override {
                SceneObject o = rt.world().create_object(name);
                auto* p = static_cast<Probe*>(rt.world().add_behaviour(o, *rt.classes().find("Probe")));
                p->label = name;
            }
        };
        if (name == "Broken") {
            error = "broken";
            return nullptr;
        }
        auto s = std::make_unique<Scene>();
        s->name = std::string(name);
        return s;
    }
};

TEST_F(Runtime, SceneLoadTakesEffectNextFrameAndKeptObjectsSurvive) {
    CodeScenes scenes;
    rt->set_scene_source(&scenes);
    std::string error;
    ASSERT_TRUE(rt->load_now("Splash", error));
    SceneObject kept = object("kept");
    add<Probe>(kept);
    kept.keep_across_loads();
    start();
    frame();
    SceneObject splash = find_behaviour<Probe>()->object();
    EXPECT_EQ(splash.name(), "Splash");
    load_scene("Menu");
    EXPECT_TRUE(splash);
    EXPECT_EQ(active_scene_name(), "Splash");
    frame();
    EXPECT_FALSE(splash);
    EXPECT_TRUE(kept);
    EXPECT_EQ(active_scene_name(), "Menu");
    EXPECT_EQ(active_scene_build_index(), 1);
    load_scene_at(2);
    frame();
    EXPECT_EQ(active_scene_name(), "Level");
    // An unknown scene is refused with a log line and the scene stays.
    load_scene("Nowhere");
    frame();
    EXPECT_EQ(active_scene_name(), "Level");
    EXPECT_TRUE(logged("Nowhere"));
}

TEST_F(Runtime, RuntimesEndingOutOfOrderLeaveTheLiveOneCurrent) {
    auto second = std::make_unique<engine::Runtime>(classes, rt->services());
    EXPECT_EQ(engine::Runtime::current(), second.get());
    rt.reset(); // the first ends while the second lives on
    EXPECT_EQ(engine::Runtime::current(), second.get());
    second.reset();
    EXPECT_EQ(engine::Runtime::current(), nullptr);
}

TEST_F(Runtime, NewRuntimeResetsProcessWideFields) {
    classes.add<Flags>("Flags");
    Flags::armed = false;
    make_runtime();
    EXPECT_TRUE(Flags::armed);
}

} // namespace
} // namespace hb::test
