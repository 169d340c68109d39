// The field sweep (a kinematic vehicle with a cutter volume driving lane by lane over 2148
// static trigger boxes for 3600 steps of 1/60 s), built and run the way the game runs:
// scene objects with colliders made through the world, the vehicle moved through the
// platform before each frame, `Runtime::frame` stepping the physics, and a behaviour on the
// cutter whose trigger-entered moment counts the item and switches its collider off.
//
// Prints one line like the other implementations of the workload:
//   peer=NAME enters=N leaves=N steps_per_s=X build_ms=Y rss_kb=Z ...
// Options: --peer NAME, --repeat N (sweeps, each on a fresh runtime; the median is
// reported), --warmup-ms MS (busy CPU first, 300 by default), --trace FILE (the events of
// the first sweep: "E <step> <item>"), --idle-statics N (N more static trigger boxes
// beside the field, never reached: a step should not cost more for them).
//
// Disabling a collider ends its pairs without a leave here, so leaves=0
// (leave_on_disable=0). The vehicle is an object with a kinematic rigid body and no
// collider of its own: it pairs with nothing, and the cutter rides on it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/bullet_physics.hpp"
#include "headless_doubles.hpp"

namespace {

using namespace hb;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 3600;
constexpr float kSpeed = 5.0f; // m/s
constexpr int kPatches = 48;
constexpr int kItems = kPatches + 3 * 700;

struct Segment {
    float x0, z0;
    int dx, dz;
    int steps;
};
constexpr Segment kPath[] = {
    {0.0f, 0.0f, +1, 0, 735},   {61.25f, 0.0f, 0, +1, 36}, {61.25f, 3.0f, -1, 0, 735},
    {0.0f, 3.0f, 0, +1, 36},    {0.0f, 6.0f, +1, 0, 735},  {61.25f, 6.0f, 0, +1, 36},
    {61.25f, 9.0f, -1, 0, 735}, {0.0f, 9.0f, 0, -1, 54},   {0.0f, 4.5f, +1, 0, 498},
};

struct Pose {
    Vec3 at;
    int dx, dz;
};

// The pose at step k: a waypoint belongs to the segment starting there, the end (k = 3600)
// to the last one.
Pose pose_at(int k) {
    int start = 0;
    const int n = static_cast<int>(std::size(kPath));
    for (int i = 0; i < n; ++i) {
        const Segment& s = kPath[i];
        if (k < start + s.steps || i == n - 1) {
            float t = static_cast<float>(k - start) * kSpeed / 60.0f;
            return {{s.x0 + static_cast<float>(s.dx) * t, 0.8f, s.z0 + static_cast<float>(s.dz) * t}, s.dx, s.dz};
        }
        start += s.steps;
    }
    return {};
}

Quat heading(int dx, int dz) {
    return from_euler_degrees({0, std::atan2(static_cast<float>(dx), static_cast<float>(dz)) * 57.29577951f, 0});
}

struct Event {
    int step;
    int item;
};

// What the cutter's behaviour counts during one sweep.
struct Tally {
    int step = 0;
    long enters = 0, leaves = 0, patches = 0, stalks = 0, enter_sum = 0, leave_sum = 0;
    std::vector<int> item_of_object; // by object slot
    std::vector<Event>* events = nullptr;
};
Tally* g_tally = nullptr;

class SweepCutter : public Behaviour {
public:
    static void describe(Describe<SweepCutter>&) {}
    void on_trigger_enter(const TriggerInfo& t) override {
        Tally& y = *g_tally;
        ++y.enters;
        y.enter_sum += y.step;
        if (t.tag == "Wheat")
            ++y.stalks;
        else if (t.tag == "Patch")
            ++y.patches;
        if (y.events) y.events->push_back({y.step, y.item_of_object[t.other.index()]});
        // Each item counts once.
        t.other.collider().set_enabled(false);
    }
    void on_trigger_exit(const TriggerInfo&) override {
        ++g_tally->leaves;
        g_tally->leave_sum += g_tally->step;
    }
};

struct Result {
    Tally tally;
    double build_ms = 0, run_s = 0, first_step_ms = 0;
    std::uint64_t physics_steps = 0;
};

Result sweep(const ClassTable& classes, std::vector<Event>* events, int idle_statics) {
    Result r;
    g_tally = &r.tally;
    r.tally.events = events;
    engine::HeadlessDoubles doubles;

    auto build_start = Clock::now();
    engine::Runtime rt(classes, doubles.services());
    std::unique_ptr<engine::BulletPhysics> physics = engine::attach_physics(rt);
    engine::World& world = rt.world();
    auto trigger_box = [&](SceneObject o, Vec3 half) {
        engine::ColliderData c;
        c.size = {2 * half.x, 2 * half.y, 2 * half.z};
        c.trigger = true;
        world.get(o)->collider = c;
    };

    std::vector<int>& item_of = r.tally.item_of_object;
    for (int n = 0; n < kItems; ++n) {
        bool patch = n < kPatches;
        SceneObject o = world.create_object(patch ? "patch" : "stalk");
        world.get(o)->tag = patch ? "Patch" : "Wheat";
        if (patch) {
            int i = n % 8, j = n / 8;
            o.set_position({5.125f + 2.0f * static_cast<float>(i), 0.1f, 2.0f * static_cast<float>(j)});
            trigger_box(o, {1, 0.1f, 1});
        } else {
            int m = n - kPatches, b = m / 700, i = m % 700 % 35, j = m % 700 / 35;
            o.set_position({3.625f + 18.5f * static_cast<float>(b) + 0.5f * static_cast<float>(i), 0.5f,
                            0.25f + 0.5f * static_cast<float>(j)});
            trigger_box(o, {0.1f, 0.5f, 0.1f});
        }
        if (o.index() >= item_of.size()) item_of.resize(o.index() + 1, -1);
        item_of[o.index()] = n;
    }

    for (int n = 0; n < idle_statics; ++n) {
        SceneObject o = world.create_object("idle");
        o.set_position({static_cast<float>(n % 100) * 1.5f, 0.5f, 40.0f + static_cast<float>(n / 100) * 1.5f});
        trigger_box(o, {0.5f, 0.5f, 0.5f});
    }

    Pose p = pose_at(0);
    SceneObject vehicle = world.create_object("vehicle");
    world.get(vehicle)->rigid_body = engine::RigidBodyData{true, 1};
    vehicle.set_position(p.at);
    vehicle.set_rotation(heading(p.dx, p.dz));
    SceneObject cutter = world.create_object("cutter", vehicle);
    world.get(cutter)->local_position = {0, -0.25f, 2.5f};
    trigger_box(cutter, {1.5f, 0.5f, 0.5f});
    world.get(cutter)->tag = "Cutter";
    world.add_behaviour(cutter, *classes.find<SweepCutter>());
    if (cutter.index() >= item_of.size()) item_of.resize(cutter.index() + 1, -1);

    // As a scene load does: creation moments, then the physics takes the new objects in.
    world.run_creation(vehicle);
    physics->sync();
    r.build_ms = std::chrono::duration<double, std::milli>(Clock::now() - build_start).count();

    const Quat headings[4] = {heading(1, 0), heading(-1, 0), heading(0, 1), heading(0, -1)};
    auto run_start = Clock::now();
    for (int k = 1; k <= kSteps; ++k) {
        r.tally.step = k;
        p = pose_at(k);
        vehicle.set_position(p.at);
        vehicle.set_rotation(headings[p.dx == 1 ? 0 : p.dx == -1 ? 1 : p.dz == 1 ? 2 : 3]);
        rt.frame(engine::Runtime::fixed_step);
        if (k == 1) r.first_step_ms = std::chrono::duration<double, std::milli>(Clock::now() - run_start).count();
    }
    r.run_s = std::chrono::duration<double>(Clock::now() - run_start).count();
    r.physics_steps = physics->counts().steps;
    physics.reset();
    g_tally = nullptr;
    return r;
}

void warm_up(int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    volatile unsigned long spin = 0;
    while (Clock::now() < until)
        spin = spin + 1;
}

bool write_trace(const char* path, std::vector<Event> events) {
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.step != b.step ? a.step < b.step : a.item < b.item; });
    FILE* f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        return false;
    }
    for (const Event& e : events)
        std::fprintf(f, "E %d %d\n", e.step, e.item);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string peer = "haybrook";
    int repeat = 5, warmup_ms = 300, idle_statics = 0;
    const char* trace = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--peer" && i + 1 < argc)
            peer = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (a == "--warmup-ms" && i + 1 < argc)
            warmup_ms = std::atoi(argv[++i]);
        else if (a == "--trace" && i + 1 < argc)
            trace = argv[++i];
        else if (a == "--idle-statics" && i + 1 < argc)
            idle_statics = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: field_sweep [--peer NAME] [--repeat N] [--warmup-ms MS] [--trace FILE] "
                                 "[--idle-statics N]\n");
            return 2;
        }
    }
    if (repeat < 1 || warmup_ms < 0 || idle_statics < 0) {
        std::fprintf(stderr, "field_sweep: --repeat must be at least 1, --warmup-ms and --idle-statics not negative\n");
        return 2;
    }
    ClassTable classes;
    classes.add<SweepCutter>("SweepCutter");

    warm_up(warmup_ms);
    std::vector<Event> events;
    std::vector<Result> runs;
    for (int i = 0; i < repeat; ++i) {
        runs.push_back(sweep(classes, trace && i == 0 ? &events : nullptr, idle_statics));
        if (repeat > 1)
            std::fprintf(stderr, "sweep %d: steps_per_s=%.1f build_ms=%.2f\n", i + 1, kSteps / runs.back().run_s,
                         runs.back().build_ms);
    }
    const Tally& t = runs[0].tally;
    for (const Result& r : runs)
        if (r.tally.enters != t.enters || r.tally.leaves != t.leaves || r.tally.enter_sum != t.enter_sum ||
            r.physics_steps != kSteps) {
            std::fprintf(stderr, "field_sweep: sweeps of one process disagree (or missed a physics step)\n");
            return 1;
        }
    if (trace && !write_trace(trace, events)) return 1;

    std::vector<const Result*> by_time;
    for (const Result& r : runs)
        by_time.push_back(&r);
    std::sort(by_time.begin(), by_time.end(), [](const Result* a, const Result* b) { return a->run_s < b->run_s; });
    const Result& med = *by_time[(by_time.size() - 1) / 2];

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peer=%s enters=%ld leaves=%ld steps_per_s=%.1f build_ms=%.2f rss_kb=%ld patches=%ld stalks=%ld "
                "enter_step_sum=%ld leave_step_sum=%ld step_s=%.4f repeats=%d warmup_ms=%d world=dynamics "
                "engine=haybrook leave_on_disable=0 first_step_ms=%.3f physics_frames=%llu idle_statics=%d\n",
                peer.c_str(), t.enters, t.leaves, kSteps / med.run_s, med.build_ms, static_cast<long>(ru.ru_maxrss),
                t.patches, t.stalks, t.enter_sum, t.leave_sum, med.run_s, repeat, warmup_ms, med.first_step_ms,
                static_cast<unsigned long long>(med.physics_steps), idle_statics);
    return 0;
}
