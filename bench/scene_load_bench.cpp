// Loading and validating a scene of 5,000 objects. Target: 50 ms.
//
// And scene files made to exhaust the loader (tests/scenes/bombs/ holds the same files):
// the time each takes to its one error, and the most heap it held meanwhile. Before the
// limits, the alias bomb took 10^8 nodes and the process (std::bad_alloc after some 12 s).
//
// Two ways to write the same 5,000 objects: every object written out (the worst case, a
// scene exported object by object), and the way the game's scenes are written (a few
// hundred objects by hand, the fields of patches and stalks as templates and grid
// repeats). Each is measured parsed only (yaml-cpp into the loader's tree), read and
// validated (what a load does before it creates anything), and built into a runtime. The
// parse share shows what yaml-cpp's scanner costs (a few MB/s) apart from the loader. A
// reload (a level restart) of an unchanged file reuses its validated plan.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_physics.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/scene_files.hpp"
#include "engine/scene/yaml_tree.hpp"

// The heap in use and its peak, for the bombs' memory.
std::atomic<std::size_t> g_heap_in_use{0}, g_heap_peak{0};

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    std::size_t now = g_heap_in_use.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = g_heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_heap_in_use.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace hb;

class Stalk : public Behaviour {
public:
    static void describe(Describe<Stalk>& d) {
        d.field("Patch", &Stalk::Patch);
        d.field("Height", &Stalk::Height);
        d.field("Next", &Stalk::Next, Need::Optional);
    }
    SceneObject Patch;
    float Height = 1;
    Ref<Stalk> Next;
};

class Field : public Behaviour {
public:
    static void describe(Describe<Field>& d) {
        d.list("Patches", &Field::Patches, 1);
        d.field("Progress", &Field::Progress);
        d.op_int("Add", &Field::Add);
    }
    void Add(int) {}
    std::vector<SceneObject> Patches;
    Slider Progress;
};

constexpr int patches = 50, stalks_per_patch = 99; // 50 * (1 + 99) = 5,000 objects

const ClassTable& classes() {
    static ClassTable table = [] {
        ClassTable t;
        t.add<Stalk>("Stalk");
        t.add<Field>("Field");
        return t;
    }();
    return table;
}

const char* header = R"(materials:
  Soil: [0.4, 0.3, 0.2]
  Wheat: "#d8c060"
)";

// A field controller with a slider, then the patches. Every stalk has a collider, a
// renderer and a behaviour that refers to its patch (backwards) and to the next stalk
// (forwards).
std::string explicit_scene() {
    std::ostringstream y;
    y << header << "objects:\n"
      << "  - name: Controller\n    behaviours:\n      - class: Field\n"
      << "        fields: {Patches: [/Farm/*], Progress: /Progress}\n"
      << "  - name: Progress\n    components: {slider: {min: 0, max: 100}}\n"
      << "  - name: Farm\n    children:\n";
    for (int p = 0; p < patches; ++p) {
        y << "      - name: Patch_" << p << "\n        tag: Part1\n        position: [" << p * 4 << ", 0, 0]\n"
          << "        components: {collider: {size: [4, 0.2, 4], trigger: true}}\n        children:\n";
        for (int s = 0; s < stalks_per_patch; ++s) {
            y << "          - name: Stalk_" << s << "\n            tag: Wheat\n            position: [" << s % 10 * 0.4
              << ", 0, " << s / 10 * 0.4 << "]\n"
              << "            components:\n              collider: {size: [0.1, 1, 0.1], trigger: true}\n"
              << "              renderer: {mesh: cylinder, size: [0.05, 1, 0.05], material: Wheat}\n"
              << "            behaviours:\n              - class: Stalk\n                fields: {Patch: ../.., "
                 "Height: 1.2";
            if (s + 1 < stalks_per_patch) y << ", Next: ../Stalk_" << s + 1;
            y << "}\n";
        }
    }
    return y.str();
}

// The same objects as the game's scene files write them.
std::string templated_scene() {
    std::ostringstream y;
    y << header << R"(templates:
  Stalk:
    object:
      name: Stalk
      tag: Wheat
      components:
        collider: {size: [0.1, 1, 0.1], trigger: true}
        renderer: {mesh: cylinder, size: [0.05, 1, 0.05], material: Wheat}
      behaviours:
        - class: Stalk
          fields: {Patch: ../.., Height: 1.2}
  Patch:
    params: {x: 0}
    object:
      name: Patch
      tag: Part1
      components: {collider: {size: [4, 0.2, 4], trigger: true}}
      children:
        - repeat: Stalk
          grid: {x: {count: 10, step: 0.4}, z: {count: 10, step: 0.4}}
objects:
  - name: Controller
    behaviours:
      - class: Field
        fields: {Patches: [/Farm/*], Progress: /Progress}
  - name: Progress
    components: {slider: {min: 0, max: 100}}
  - name: Farm
    children:
      - repeat: Patch
        grid: {x: {count: 50, step: 4}}
)";
    return y.str();
}

// 3 + 50 * 100 objects written out, 3 + 50 * 101 with repeats (10 x 10 stalks a patch).
void check(benchmark::State& state, const std::unique_ptr<engine::ScenePlan>& plan,
           const std::vector<engine::Diagnostic>& found) {
    if (!plan) {
        state.SkipWithError(engine::diagnostics_text(found).c_str());
        return;
    }
    state.counters["objects"] = static_cast<double>(plan->objects.size());
}

void parse_only(benchmark::State& state, const std::string& yaml) {
    for (auto _ : state) {
        engine::DiagnosticLog log("bench.yaml");
        auto tree = engine::YamlTree::parse(yaml, log);
        benchmark::DoNotOptimize(tree);
    }
    state.counters["bytes"] = static_cast<double>(yaml.size());
}

void read_and_validate(benchmark::State& state, const std::string& yaml) {
    std::unique_ptr<engine::ScenePlan> plan;
    std::vector<engine::Diagnostic> found;
    for (auto _ : state) {
        found.clear();
        plan = engine::SceneFiles::read_text("bench.yaml", yaml, classes(), {}, found);
        benchmark::DoNotOptimize(plan);
    }
    check(state, plan, found);
}

void read_validate_and_build(benchmark::State& state, const std::string& yaml) {
    engine::Runtime rt(classes(), {});
    std::unique_ptr<engine::ScenePlan> plan;
    std::vector<engine::Diagnostic> found;
    for (auto _ : state) {
        found.clear();
        plan = engine::SceneFiles::read_text("bench.yaml", yaml, classes(), {}, found);
        if (!plan) break;
        plan->build(rt);
        state.PauseTiming();
        rt.world().destroy_scene_objects();
        rt.world().flush_destroyed();
        state.ResumeTiming();
    }
    check(state, plan, found);
}

// A restart: the level asks for its scene again. The file is read and compared, the kept
// plan built again.
void reload(benchmark::State& state, const std::string& yaml) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "haybrook_scene_load_bench";
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.yaml") << "scenes: [Bench]\n";
    std::ofstream(dir / "scenes/Bench.yaml") << yaml;
    std::vector<engine::Diagnostic> found;
    auto files = engine::SceneFiles::open(dir, classes(), {}, found);
    engine::Runtime rt(classes(), {});
    std::string error;
    if (!files || !files->prepare("Bench", error)) {
        state.SkipWithError((engine::diagnostics_text(found) + error).c_str());
        return;
    }
    for (auto _ : state) {
        auto scene = files->prepare("Bench", error);
        scene->build(rt);
        state.PauseTiming();
        rt.world().destroy_scene_objects();
        rt.world().flush_destroyed();
        state.ResumeTiming();
    }
    state.counters["reused"] = static_cast<double>(files->reused());
    fs::remove_all(dir);
}

// ---- Files made to exhaust the loader: each must end in one error, soon and small.

// Lists of ten aliases to the list before, `levels` deep, the first of ten $clip.
std::string alias_lists(int levels, const std::string& indent) {
    std::string y = indent + "- &a [$clip.wav, $clip.wav, $clip.wav, $clip.wav, $clip.wav, $clip.wav, $clip.wav, "
                             "$clip.wav, $clip.wav, $clip.wav]\n";
    for (int k = 1; k < levels; ++k) {
        std::string prev(1, static_cast<char>('a' + k - 1)), name(1, static_cast<char>('a' + k));
        y += indent + "- &" + name + " [";
        for (int i = 0; i < 10; ++i)
            y += (i ? ", *" : "*") + prev;
        y += "]\n";
    }
    return y;
}

std::string alias_template(int levels, const std::string& use) {
    return "templates:\n  Stalk:\n    params: {clip: Click}\n    object:\n      name: Stalk\n      behaviours:\n"
           "        - class: Stalk\n          fields:\n            Patch:\n" +
           alias_lists(levels, "              ") + "objects:\n" + use;
}

// 10^8 values in eight levels: refused while the file is read.
std::string alias_bomb() {
    return alias_template(8, "  - template: Stalk\n");
}
// A million values the file may hold, copied a hundred times.
std::string copy_bomb() {
    return alias_template(6, "  - repeat: Stalk\n    grid: {x: {count: 100}}\n");
}
// Each template hands the next ten times its text.
std::string text_bomb() {
    std::string y = "templates:\n";
    for (int k = 0; k < 8; ++k)
        y += "  T" + std::to_string(k) + ":\n    params: {p: ~}\n    object:\n      name: T" + std::to_string(k) +
             "\n      children: [{template: T" + std::to_string(k + 1) + ", params: {p: \"$p$p$p$p$p$p$p$p$p$p\"}}]\n";
    return y + "  T8:\n    params: {p: ~}\n    object: {name: \"$p\"}\nobjects:\n  - template: T0\n    params: {p: " +
           std::string(64, 'x') + "}\n";
}
// A thousand list entries naming each of 100,000 children.
std::string star_bomb() {
    std::string y = "templates:\n  Post: {object: {name: Post}}\nobjects:\n  - name: Fence\n    children:\n"
                    "      - repeat: Post\n        grid: {x: {count: 100000}}\n  - name: Gate\n    behaviours:\n"
                    "      - class: Field\n        fields:\n          Patches: [";
    for (int k = 0; k < 1000; ++k)
        y += k ? ", /Fence/*" : "/Fence/*";
    return y + "]\n";
}
// One map of 50,000 keys (each a mistake): the duplicate check looked back over all of them.
std::string long_map() {
    std::string y = "objects:\n  - name: A\n";
    for (int k = 0; k < 50000; ++k)
        y += "    k" + std::to_string(k) + ": 1\n";
    return y;
}

void to_error(benchmark::State& state, const std::string& yaml) {
    std::size_t peak = 0, errors = 0;
    for (auto _ : state) {
        std::size_t before = g_heap_in_use.load();
        g_heap_peak.store(before);
        std::vector<engine::Diagnostic> found;
        auto plan = engine::SceneFiles::read_text("bomb.yaml", yaml, classes(), {}, found);
        benchmark::DoNotOptimize(plan);
        peak = std::max(peak, g_heap_peak.load() - before);
        errors = found.size();
        if (plan) state.SkipWithError("the file was accepted");
    }
    state.counters["bytes"] = static_cast<double>(yaml.size());
    state.counters["diagnostics"] = static_cast<double>(errors);
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_AliasBombToError(benchmark::State& s) {
    to_error(s, alias_bomb());
}
void BM_CopyBombToError(benchmark::State& s) {
    to_error(s, copy_bomb());
}
void BM_TextBombToError(benchmark::State& s) {
    to_error(s, text_bomb());
}
void BM_StarBombToError(benchmark::State& s) {
    to_error(s, star_bomb());
}
void BM_LongMapToErrors(benchmark::State& s) {
    to_error(s, long_map());
}

void BM_ParseWrittenOut(benchmark::State& s) {
    parse_only(s, explicit_scene());
}
void BM_LoadWrittenOut(benchmark::State& s) {
    read_and_validate(s, explicit_scene());
}
void BM_LoadAndBuildWrittenOut(benchmark::State& s) {
    read_validate_and_build(s, explicit_scene());
}
void BM_ParseWithRepeats(benchmark::State& s) {
    parse_only(s, templated_scene());
}
void BM_LoadWithRepeats(benchmark::State& s) {
    read_and_validate(s, templated_scene());
}
void BM_LoadAndBuildWithRepeats(benchmark::State& s) {
    read_validate_and_build(s, templated_scene());
}
void BM_ReloadWrittenOut(benchmark::State& s) {
    reload(s, explicit_scene());
}

BENCHMARK(BM_ParseWrittenOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWrittenOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndBuildWrittenOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWithRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWithRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndBuildWithRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadWrittenOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AliasBombToError)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBombToError)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextBombToError)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StarBombToError)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongMapToErrors)->Unit(benchmark::kMillisecond);

// ---- Static colliders: a row against a grid
//
// N static boxes loaded into a runtime with physics, timed to the end of the first frame
// (read, build, the physics taking them in, one step). A row is the layout that used to
// grow the broadphase's tree one level per box; a grid of the same count is the easy case.
// Target: the most a scene holds (200,000) within 2 s, a row no slower than a grid.
std::string static_boxes_scene(int x_count, int z_count) {
    std::ostringstream y;
    y << R"(templates:
  Box:
    object:
      name: Box
      components: {collider: {size: [1, 1, 1]}}
objects:
  - repeat: Box
    grid: {x: {count: )"
      << x_count << ", step: 1.5}, z: {count: " << z_count << ", step: 1.5}}\n";
    return y.str();
}

void load_static_boxes(benchmark::State& state, int x_count, int z_count) {
    const std::string yaml = static_boxes_scene(x_count, z_count);
    std::vector<engine::Diagnostic> found;
    std::size_t statics = 0;
    for (auto _ : state) {
        engine::Runtime rt(classes(), {});
        auto physics = engine::attach_physics(rt);
        found.clear();
        auto plan = engine::SceneFiles::read_text("boxes.yaml", yaml, classes(), {}, found);
        if (!plan) {
            state.SkipWithError(engine::diagnostics_text(found).c_str());
            return;
        }
        plan->build(rt);
        rt.frame(engine::Runtime::fixed_step);
        state.PauseTiming();
        statics = physics->counts().statics;
        physics.reset();
        state.ResumeTiming();
    }
    state.counters["statics"] = static_cast<double>(statics);
}

// The largest divisor of n not above its square root: the squarest grid of n boxes.
int grid_side(int n) {
    int side = 1;
    for (int d = 1; d * d <= n; ++d)
        if (n % d == 0) side = d;
    return side;
}

void BM_StaticCollidersInARow(benchmark::State& s) {
    load_static_boxes(s, static_cast<int>(s.range(0)), 1);
}
void BM_StaticCollidersOnAGrid(benchmark::State& s) {
    int n = static_cast<int>(s.range(0));
    load_static_boxes(s, grid_side(n), n / grid_side(n));
}

BENCHMARK(BM_StaticCollidersInARow)->Arg(20000)->Arg(80000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticCollidersOnAGrid)->Arg(20000)->Arg(80000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
