// The desktop player's frame on a field of a few hundred boxes with a HUD over it, with the
// frame's time split into game logic, physics, UI and drawing. Run it where the player
// runs (or under Xvfb with Mesa's software GL: xvfb-run -a -s "-screen 0 1280x720x24").
//   desktop_frame_bench --screenshot=FILE  writes a PNG of the benchmark's scene instead.
// The physics is the game's own (Bullet): the boxes are wheat stalks, trigger volumes a
// tractor drives through in circles, one in six of them a loose bale that fell onto the
// field; the view is the tractor's chase camera.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "desktop/player/desktop_player.hpp"
#include "engine/physics/bullet_physics.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/core/runtime.hpp"
#include "game_classes.hpp"

namespace {

using namespace hb;

// A HUD label that shows the frame count, as the level timer does every frame.
struct FrameLabel : Behaviour {
    static void describe(Describe<FrameLabel>&) {}
    void on_update() override {
        ++frames;
        text.set_text("Frame " + std::to_string(frames));
    }
    TextLabel text;
    int frames = 0;
};

struct Bench {
    explicit Bench(int boxes, bool rain) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        add_game_classes(classes);
        classes.add<FrameLabel>("FrameLabel");
        services.prefs = &prefs;
        services.ads = &ads;
        services.analytics = &analytics;
        services.audio = &audio;
        services.app = &app;
        rt = std::make_unique<engine::Runtime>(classes, services);
        build(boxes, rain);
        physics = engine::attach_physics(*rt);
        physics->sync();
    }
    ~Bench() { physics.reset(); } // before the runtime

    SceneObject make(std::string name, SceneObject parent = {}) {
        return rt->world().create_object(std::move(name), parent);
    }
    engine::ObjectData& data(SceneObject o) { return *rt->world().get(o); }
    Material material(const std::string& name, Color c) {
        Material m{rt->assets().add(FieldKind::Material, name)};
        rt->assets().material_colors[m.id] = c;
        return m;
    }
    void shape(SceneObject o, engine::MeshKind mesh, Vec3 size, Material m) {
        data(o).renderer = engine::RendererData{true, m, mesh, size, {}, engine::ModelFit::Box, {}};
    }
    SceneObject widget(std::string name, engine::WidgetLayout l, SceneObject parent = {}) {
        SceneObject o = make(std::move(name), parent);
        data(o).widget = l;
        return o;
    }

    void build(int boxes, bool rain) {
        engine::World& w = rt->world();
        std::mt19937 random(3);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };

        SceneObject ground = make("Ground");
        shape(ground, engine::MeshKind::Plane, {240, 1, 240}, material("Grass", {0.32f, 0.56f, 0.22f, 1}));
        data(ground).collider = engine::ColliderData{engine::ShapeKind::Box, {0, -0.5f, 0}, {240, 1, 240}};

        // The tractor: wheels hang from its origin, its body rides above them.
        SceneObject tractor = make("Tractor");
        tractor.set_position({0, 1, -16});
        data(tractor).rigid_body = engine::RigidBodyData{false, 1200};
        data(tractor).vehicle = engine::VehicleData{};
        data(tractor).collider = engine::ColliderData{engine::ShapeKind::Box, {0, 0.7f, 0}, {2, 1.2f, 4}};
        tractor.vehicle().set_input(0.8f, 0, 0.5f);
        SceneObject hull = make("Body", tractor);
        data(hull).local_position = {0, 0.7f, 0};
        shape(hull, engine::MeshKind::Box, {2, 1.2f, 4}, material("Paint", {0.75f, 0.14f, 0.10f, 1}));
        SceneObject cam = make("TractorCam");
        data(cam).chase_camera = engine::ChaseCameraData{tractor, 14, 7, 4};
        Material wheat = material("Wheat", {0.88f, 0.74f, 0.30f, 1});
        Material bale = material("Bale", {0.80f, 0.66f, 0.36f, 1});
        Material red = material("Barn", {0.72f, 0.16f, 0.12f, 1});
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(boxes))));
        for (int k = 0; k < boxes; ++k) {
            SceneObject b = make("Stalk" + std::to_string(k));
            float x = static_cast<float>(k % side - side / 2) * 2.2f, z = static_cast<float>(k / side) * 2.2f - 10;
            b.set_rotation(from_euler_degrees({0, uniform(0, 90), 0}));
            Vec3 size{uniform(0.8f, 1.6f), uniform(0.8f, 1.6f), uniform(0.8f, 1.6f)};
            shape(b, k % 7 == 0 ? engine::MeshKind::Cylinder : engine::MeshKind::Box, size, k % 6 ? wheat : bale);
            data(b).collider = engine::ColliderData{engine::ShapeKind::Box, {}, size};
            if (k % 6 == 0) {
                b.set_position({x, 2.5f, z}); // a bale, dropped
                data(b).rigid_body = engine::RigidBodyData{false, 30};
            } else {
                b.set_position({x, size.y * 0.5f, z}); // a stalk the tractor drives through
                data(b).collider->trigger = true;
            }
        }
        for (int k = 0; k < 12; ++k) {
            SceneObject s = make("Tree" + std::to_string(k));
            s.set_position({-30 + 5.0f * static_cast<float>(k), 3, 40});
            shape(s, engine::MeshKind::Sphere, {4, 5, 4}, material("Leaves", {0.20f, 0.45f, 0.18f, 1}));
        }
        SceneObject barn = make("Barn");
        barn.set_position({-24, 4, 10});
        shape(barn, engine::MeshKind::Box, {10, 8, 14}, red);

        SceneObject spout = make("GrainSpout");
        spout.set_position({0, 3, -4});
        data(spout).particles = engine::ParticleData{true, false};
        if (rain) {
            SceneObject r = make("Rain");
            data(r).particles = engine::ParticleData{true, true};
        }

        // The HUD: a top bar with labels, buttons with images and labels, a slider.
        SceneObject bar = widget("TopBar", {0.5f, 1, 0, -40, 0, 80, {0, 0, 0, 0.45f}});
        data(bar).panel = true;
        const char* names[] = {"Level 7", "Time 01:23", "Coins 250", "Wheat 64%", "Fuel", "Frame"};
        for (int k = 0; k < 6; ++k) {
            SceneObject l =
                widget(names[k], {static_cast<float>(k) / 6.0f + 1.0f / 12.0f, 0.5f, 0, 0, 200, 60, {1, 1, 1, 1}}, bar);
            data(l).text = engine::TextData{names[k], 28};
            if (k == 5) {
                auto* f = static_cast<FrameLabel*>(w.add_behaviour(l, *classes.find("FrameLabel")));
                f->text = l.text_label();
            }
        }
        for (int k = 0; k < 4; ++k) {
            SceneObject b =
                widget("Button" + std::to_string(k), {1, 0, -120, 80 + 100.0f * static_cast<float>(k), 200, 80});
            data(b).button = engine::ButtonData{};
            data(b).image =
                engine::ImageData{Sprite{rt->assets().add(FieldKind::Sprite, "button")}, {0.95f, 0.75f, 0.2f, 1}};
            SceneObject l = widget("Label", {0.5f, 0.5f, 0, 0, 180, 60}, b);
            data(l).text = engine::TextData{"Action " + std::to_string(k), 26};
        }
        SceneObject slider = widget("Fuel", {0.5f, 0, 0, 40, 400, 24});
        data(slider).slider = engine::SliderData{0.6f, 0, 1, {}};

        std::vector<SceneObject> roots;
        for (std::uint32_t i : w.order())
            if (w.slot(i).parent == 0) roots.push_back(w.handle(i));
        for (SceneObject r : roots)
            w.run_creation(r);
    }

    ClassTable classes;
    engine::Services services;
    engine::MemoryPreferenceStore prefs;
    engine::RecordingAdSdk ads;
    engine::RecordingAnalytics analytics;
    engine::SilentAudioDevice audio;
    engine::RecordingApplication app;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::BulletPhysics> physics;
};

double process_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

desktop::DesktopOptions bench_options(bool shadows) {
    desktop::DesktopOptions o;
    o.vsync = false;
    o.max_fps = 0;
    o.sound = false;
    o.overlay = true;
    o.shadows = shadows;
    o.assets_dir = HB_ASSETS;
    return o;
}

// Args: boxes, shadows (0/1), rain (0/1), multisampling samples (-1: the player's default).
void BM_DesktopFrame(benchmark::State& state) {
    Bench b(static_cast<int>(state.range(0)), state.range(2) != 0);
    desktop::DesktopOptions o = bench_options(state.range(1) != 0);
    o.samples = static_cast<int>(state.range(3));
    desktop::DesktopPlayer player(*b.rt, o);
    std::string error;
    if (!player.open(error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    for (int k = 0; k < 30; ++k)
        player.step(engine::Runtime::fixed_step);
    double cpu_start = process_cpu_seconds();
    for (auto _ : state)
        player.step(engine::Runtime::fixed_step);
    double cpu = process_cpu_seconds() - cpu_start;
    // The last second of frames, split.
    desktop::FrameSplit a = player.timings().average();
    state.counters["fps"] = a.period > 0 ? 1.0 / a.period : 0;
    state.counters["logic_ms"] = a.logic * 1000;
    state.counters["physics_ms"] = a.physics * 1000;
    state.counters["ui_ms"] = a.ui * 1000;
    state.counters["draw_ms"] = a.draw * 1000;
    // Every thread of the process, the software rasteriser's included: the frame's cost in
    // CPU time, which a busy machine changes less than the wall-clock frame time.
    state.counters["process_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["objects"] = player.renderer().stats().objects;
    state.counters["draw_calls"] = player.renderer().stats().draw_calls;
    state.SetLabel(player.window().renderer_name() + " / " + player.window().video_driver());
}
BENCHMARK(BM_DesktopFrame)
    ->ArgNames({"boxes", "shadows", "rain", "msaa"})
    ->Args({300, 1, 0, -1})
    ->Args({300, 0, 0, -1})
    ->Args({300, 1, 1, -1})
    ->Args({300, 1, 0, 4})
    ->Args({1000, 1, 0, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

int write_screenshot(const char* path) {
    Bench b(300, false);
    desktop::DesktopOptions o = bench_options(true);
    o.screenshot = path;
    o.frames = 30;
    return desktop::run_desktop(*b.rt, o);
}

} // namespace

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strncmp(argv[k], "--screenshot=", 13) == 0) return write_screenshot(argv[k] + 13);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
