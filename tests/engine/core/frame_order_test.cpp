/*
 * Records the order in which the runtime calls behaviours, and checks that a zone's first frame
 * precedes its trigger reports. Behaviours append to the shared g_trace, which the tests clear
 * before each stretch they compare. Physics is attached to a running runtime and must be released
 * before that runtime is replaced or torn down.
 */
#include "engine/physics/bullet_physics.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

std::vector<std::string> g_trace;

class Tracer : public Behaviour {
public:
    static void describe(Describe<Tracer>& d) {
        d.field("label", &Tracer::label);
        d.op("Ping", &Tracer::Ping);
    }
    void on_create() override { g_trace.push_back(label + ".create"); }
    void on_first_frame() override {
        g_trace.push_back(label + ".first");
        // Even with a delay of 0 the call waits for the next frame, whereas start_routine runs the
        // body at once up to its first co_await. That is why routine0 shows up in the first
        // frame's trace and ping only in the second.
        call_later("Ping", 0);
        start_routine(Steps());
    }
    void on_update() override { g_trace.push_back(label + ".update"); }
    void on_late_update() override { g_trace.push_back(label + ".late"); }
    void Ping() { g_trace.push_back(label + ".ping"); }
    Routine Steps() {
        g_trace.push_back(label + ".routine0");
        co_await next_frame();
        g_trace.push_back(label + ".routine1");
    }
    std::string label;
};

// A trigger zone that arms itself on its first frame, as the game's zones do.
class ArmedZone : public Behaviour {
public:
    static void describe(Describe<ArmedZone>&) {}
    void on_first_frame() override { armed = true; }
    void on_trigger_enter(const TriggerInfo& t) override {
        g_trace.push_back(t.tag + (armed ? " entered an armed zone" : " entered a zone not yet armed"));
    }
    bool armed = false;
};

class FrameOrder : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override {
        t.add<Tracer>("Tracer");
        t.add<ArmedZone>("ArmedZone");
    }
    void TearDown() override {
        physics.reset(); // before the runtime it follows
        RuntimeFixture::TearDown();
    }
    std::unique_ptr<engine::BulletPhysics> physics;
};

TEST_F(FrameOrder, MomentsRunInTheDocumentedOrder) {
    g_trace.clear();
    auto* a = add<Tracer>(object("a"));
    // Set before start(), because on_create already puts the label in the trace.
    a->label = "a";
    auto* b = add<Tracer>(object("b"));
    b->label = "b";
    start();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.create", "b.create"}));
    g_trace.clear();
    frame();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.first", "a.routine0", "b.first", "b.routine0", "a.update",
                                                 "b.update", "a.late", "b.late"}));
    g_trace.clear();
    frame();
    // Due calls and routines run between the updates and the late updates, in the order they were
    // scheduled: both of a's entries, then both of b's.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.update", "b.update", "a.ping", "a.routine1", "b.ping", "b.routine1",
                                                 "a.late", "b.late"}));
}

TEST_F(FrameOrder, AZoneHasItsFirstFrameBeforeAnyTriggerReport) {
    // Present when the scene starts, or switched on later with the visitor already inside:
    // either way the first physics step finds the overlap at once.
    for (bool switched_on_later : {false, true}) {
        // Each pass needs a fresh runtime, so objects from the first case cannot add reports to
        // the second.
        make_runtime();
        g_trace.clear();
        SceneObject zone = object("zone", {}, !switched_on_later);
        collider(zone);
        data(zone).collider->size = {4, 4, 4};
        add<ArmedZone>(zone);
        SceneObject visitor = object("trailer", {}, true, "FillTrigger");
        collider(visitor, false);
        body(visitor, true);
        start();
        physics = engine::attach_physics(*rt);
        frames(2);
        // Changes nothing in the first case, where the zone is already active. In the second it
        // brings the zone into play around a visitor that has been there for two frames.
        zone.activate();
        frames(2);
        // One entry only, although the overlap lasts over several frames.
        EXPECT_EQ(g_trace, (std::vector<std::string>{"FillTrigger entered an armed zone"}))
            << (switched_on_later ? "switched on later" : "there from the start");
        physics.reset();
    }
}

} // namespace
} // namespace hb::test
