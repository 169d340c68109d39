// The runtime's own costs: a frame of a large scene where few behaviours have every-frame
// moments, and adding and firing many delayed calls and routines.
#include <benchmark/benchmark.h>

#include "headless_doubles.hpp"

namespace {

using namespace hb;

struct Ticker : Behaviour {
    static void describe(Describe<Ticker>& d) { d.op("Tick", &Ticker::Tick); }
    void on_update() override { ++ticks; }
    void Tick() { ++ticks; }
    Routine Waiting(float s) {
        co_await wait_seconds(s);
        ++ticks;
    }
    Routine EveryFrame() {
        for (;;) {
            ++ticks;
            co_await next_frame();
        }
    }
    int ticks = 0;
};
struct Idle : Behaviour {
    static void describe(Describe<Idle>&) {}
};

struct Harness {
    Harness() {
        classes.add<Ticker>("Ticker");
        classes.add<Idle>("Idle");
        rt = std::make_unique<engine::Runtime>(classes, doubles.services());
    }
    ClassTable classes;
    engine::HeadlessDoubles doubles;
    std::unique_ptr<engine::Runtime> rt;
};

// 10,000 objects, of which `updaters` have an every-frame moment: the frame's cost follows
// the updaters, not the objects.
void BM_FrameOfLargeScene(benchmark::State& state) {
    Harness h;
    auto& w = h.rt->world();
    const ClassInfo& ticker = *h.classes.find("Ticker");
    const ClassInfo& idle = *h.classes.find("Idle");
    int objects = static_cast<int>(state.range(0));
    int updaters = static_cast<int>(state.range(1));
    SceneObject parent;
    for (int i = 0; i < objects; ++i) {
        SceneObject o = w.create_object("o" + std::to_string(i), i % 10 ? parent : SceneObject());
        if (i % 10 == 0) parent = o;
        w.add_behaviour(o, i < updaters ? ticker : idle);
    }
    for (std::uint32_t i : std::vector<std::uint32_t>(w.order()))
        w.run_creation(w.handle(i));
    h.rt->frame(engine::Runtime::fixed_step);
    for (auto _ : state)
        h.rt->frame(engine::Runtime::fixed_step);
    state.SetLabel(std::to_string(objects) + " objects, " + std::to_string(updaters) + " with every-frame moments");
}
BENCHMARK(BM_FrameOfLargeScene)
    ->Args({10000, 100})
    ->Args({1000, 100})
    ->Args({10000, 1000})
    ->Unit(benchmark::kMicrosecond);

// n pending delayed calls and n routines waiting; then all of them fire.
void BM_ScheduleAndFire(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Harness h;
        auto& w = h.rt->world();
        SceneObject o = w.create_object("o");
        auto* t = static_cast<Ticker*>(w.add_behaviour(o, *h.classes.find("Ticker")));
        w.run_creation(o);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            float s = 0.01f * static_cast<float>(i % 500);
            t->call_later("Tick", s);
            t->start_routine(t->Waiting(s));
        }
        for (int f = 0; f < 320; ++f)
            h.rt->frame(engine::Runtime::fixed_step);
        benchmark::DoNotOptimize(t->ticks);
        state.PauseTiming();
        h.rt.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_ScheduleAndFire)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// n routines that step every frame (a sweep that sets each one's next step aside for the
// next frame), beside n delayed calls far in the future.
void BM_FrameOfEveryFrameRoutines(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Harness h;
    auto& w = h.rt->world();
    SceneObject o = w.create_object("o");
    auto* t = static_cast<Ticker*>(w.add_behaviour(o, *h.classes.find("Ticker")));
    w.run_creation(o);
    for (int i = 0; i < n; ++i) {
        t->start_routine(t->EveryFrame());
        t->call_later("Tick", 1e6f);
    }
    h.rt->frame(engine::Runtime::fixed_step);
    for (auto _ : state)
        h.rt->frame(engine::Runtime::fixed_step);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameOfEveryFrameRoutines)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
