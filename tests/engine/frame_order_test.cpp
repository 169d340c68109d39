/*
 * Two objects append each of their callbacks to one shared trace, which the test compares after
 * start() and after each of two frames. This pins the order both between kinds of callback and
 * between objects.
 */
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
        // A delay of 0 still waits: the ping comes in the next frame, after the updates.
        call_later("Ping", 0);
        // Runs Steps at once up to its first co_await, so routine0 lands in this frame, before the
        // next object's first.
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

class FrameOrder : public RuntimeFixture {
    void add_test_classes(ClassTable& t) override { t.add<Tracer>("Tracer"); }
};

TEST_F(FrameOrder, MomentsRunInTheDocumentedOrder) {
    g_trace.clear();
    auto* a = add<Tracer>(object("a"));
    a->label = "a";
    auto* b = add<Tracer>(object("b"));
    b->label = "b";
    // on_create runs in here, so the labels must be set by now.
    start();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.create", "b.create"}));
    g_trace.clear();
    frame();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.first", "a.routine0", "b.first", "b.routine0", "a.update",
                                                 "b.update", "a.late", "b.late"}));
    g_trace.clear();
    frame();
    // Due calls and routines go in the order they were queued, object by object, not all pings
    // first.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a.update", "b.update", "a.ping", "a.routine1", "b.ping",
                                                 "b.routine1", "a.late", "b.late"}));
}

} // namespace
} // namespace hb::test
