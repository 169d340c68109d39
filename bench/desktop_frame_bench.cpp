// The desktop player's frame on a field of a few hundred boxes with a HUD over it, with the
// frame's time split into game logic, physics, UI and drawing. Run it where the player
// runs (or under Xvfb with Mesa's software GL: xvfb-run -a -s "-screen 0 1280x720x24").
//   desktop_frame_bench --screenshot=FILE  writes a PNG of the benchmark's scene instead.
// The physics is the game's own (Bullet): the boxes are wheat stalks, trigger volumes a
// tractor drives through in circles, one in six of them a loose bale that fell onto the
// field; the view is the tractor's chase camera.
//   desktop_frame_bench --levels[=A-B] [--seconds=S] [--shots=DIR] [--assets=DIR]
//     plays each level (1 to 15 by default) in the window with the autopilot, from the
//     menus, and times the first S seconds (20) of game time from the instructions' OK:
//       level=<n> frame_ms_p50=<x> frame_ms_p95=<y> draw_calls=<n> triangles=<n>
//     (draw calls and triangles: the most in one frame; a level the autopilot completes
//     sooner is timed until then). With --shots, the frame at 60 % of each level's stretch
//     is written as DIR/levelNN.png (tools/gallery).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bot/autopilot.hpp"
#include "bot/campaign.hpp"
#include "desktop/draw/screenshot.hpp"
#include "desktop/player/desktop_player.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_physics.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "game_classes.hpp"
#include "game_session.hpp"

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
        data(o).renderer = engine::RendererData{true, m, mesh, size, {}, engine::ModelFit::Box, {}, true};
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
    desktop::DesktopPlayer player(*b.rt, o, {&b.ads, nullptr});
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
    desktop::FrameSplit a = player.snapshot().timings.average();
    state.counters["fps"] = a.period > 0 ? 1.0 / a.period : 0;
    state.counters["logic_ms"] = a.logic * 1000;
    state.counters["physics_ms"] = a.physics * 1000;
    state.counters["ui_ms"] = a.ui * 1000;
    state.counters["draw_ms"] = a.draw * 1000;
    // Every thread of the process, the software rasteriser's included: the frame's cost in
    // CPU time, which a busy machine changes less than the wall-clock frame time.
    state.counters["process_cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["objects"] = player.snapshot().render.objects;
    state.counters["draw_calls"] = player.snapshot().render.draw_calls;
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
    return desktop::run_desktop(*b.rt, o, {&b.ads, nullptr});
}

// Plays the levels in the window with the autopilot; see the top of the file.
struct LevelsRun {
    int first = 1, last = 15;
    double seconds = 20;
    std::string shots;
    std::string assets = HB_ASSETS;
};

// What a timed stretch of a level gathers.
struct Stretch {
    std::vector<double> times; // each frame's wall time, ms
    int draw_calls = 0;        // the most in one frame
    long long triangles = 0;
    double shot_at = -1; // seconds of game time into the stretch to picture (negative: none)
    desktop::Pixels shot;
    bool shot_taken = false;
};

// Most of the picture one dark colour: the screen fade of a loading or changing place.
bool under_a_fade(const desktop::Pixels& p) {
    std::size_t dark = 0, n = p.rgba.size() / 4;
    for (std::size_t k = 0; k < n; ++k)
        dark += p.rgba[4 * k] < 24 && p.rgba[4 * k + 1] < 24 && p.rgba[4 * k + 2] < 24;
    return n == 0 || dark * 10 > n * 8;
}

// Ticks the plan's autopilot before each frame the player draws, until the plan is done or
// `limit` seconds of game time have passed. With a stretch, each frame is timed (the one
// pictured is not: reading it back is no part of a frame).
bool fly(engine::Runtime& rt, desktop::DesktopPlayer& player, const bot::CampaignPlan& campaign,
         const std::string& file, int level, double limit, Stretch* stretch, std::string& note) {
    auto plan = bot::load_plan(campaign.directory / file, level, note);
    if (!plan) return false;
    bot::Autopilot pilot(rt, std::move(*plan));
    double start = rt.clock().game_time;
    while (rt.clock().game_time - start < limit) {
        auto status = pilot.tick(rt.clock().delta > 0 ? rt.clock().delta : engine::Runtime::fixed_step);
        if (status == bot::Autopilot::Status::Failed) {
            note = pilot.failure();
            return false;
        }
        if (status == bot::Autopilot::Status::Done) return true;
        if (stretch && !stretch->shot_taken && stretch->shot_at >= 0 && rt.clock().game_time - start >= stretch->shot_at) {
            stretch->shot_taken = player.step_capturing(engine::Runtime::fixed_step, stretch->shot) &&
                                  !under_a_fade(stretch->shot);
            // Under a fade (a load going on) the farm is not to be seen: a second later.
            if (!stretch->shot_taken) stretch->shot_at += 1;
            continue;
        }
        auto t0 = std::chrono::steady_clock::now();
        if (!player.step(engine::Runtime::fixed_step)) {
            note = "the window closed";
            return false;
        }
        if (stretch) {
            stretch->times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            stretch->draw_calls = std::max(stretch->draw_calls, player.snapshot().render.draw_calls);
            stretch->triangles = std::max(stretch->triangles, player.snapshot().render.triangles);
        }
    }
    return stretch != nullptr;
}

int run_levels(const LevelsRun& run) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int failures = 0;
    for (int level = run.first; level <= run.last; ++level) {
        // A fresh game for each level, as a player who opens it from the level selection.
        SessionOptions so;
        so.assets = run.assets;
        so.memory_prefs = true;
        std::ostringstream err;
        std::unique_ptr<GameSession> session = GameSession::read_scenes(so, err);
        if (!session || !session->start(err)) {
            std::fprintf(stderr, "desktop_frame_bench: %s", err.str().c_str());
            return 2;
        }
        engine::Runtime& rt = session->runtime();
        std::string note;
        if (!rt.load_now(session->scenes().build_list().front(), note)) {
            std::fprintf(stderr, "desktop_frame_bench: %s\n", note.c_str());
            return 2;
        }
        auto campaign = bot::load_campaign(session->assets_dir() / "plans" / "campaign.yaml", note);
        if (!campaign) {
            std::fprintf(stderr, "desktop_frame_bench: %s\n", note.c_str());
            return 2;
        }
        session->services().prefs->set_int("LevelUnlocked", 15);
        desktop::DesktopOptions o = bench_options(true);
        o.assets_dir = run.assets;
        o.overlay = false;
        desktop::DesktopPlayer player(rt, o, {&session->ads(), &session->android()}); // ads close as headless
        if (!player.open(note)) {
            std::fprintf(stderr, "desktop_frame_bench: no window: %s\n", note.c_str());
            return 2;
        }
        Stretch stretch;
        if (!run.shots.empty()) stretch.shot_at = run.seconds * 0.6;
        bool ok = fly(rt, player, *campaign, campaign->to_first_level, level, 600, nullptr, note);
        // The level's countdown label shows once the level is up.
        for (int k = 0; ok && k < 600; ++k) {
            bot::PathCache paths;
            if (paths.find(rt, campaign->countdown).active_in_hierarchy()) break;
            player.step(engine::Runtime::fixed_step);
        }
        ok = ok && fly(rt, player, *campaign, campaign->level_start, level, 60, nullptr, note);
        char plan[32];
        std::snprintf(plan, sizeof plan, "level%02d.yaml", level);
        ok = ok && fly(rt, player, *campaign, plan, level, run.seconds, &stretch, note);
        if (!run.shots.empty() && ok) {
            // A level done before the picture's moment is pictured as it ends.
            if (!stretch.shot_taken) player.step_capturing(engine::Runtime::fixed_step, stretch.shot);
            std::filesystem::create_directories(run.shots);
            char name[32];
            std::snprintf(name, sizeof name, "level%02d.png", level);
            if (!desktop::Screenshot::write_png(stretch.shot, (std::filesystem::path(run.shots) / name).string(), note))
                std::fprintf(stderr, "desktop_frame_bench: %s\n", note.c_str());
        }
        std::vector<double>& times = stretch.times;
        desktop::FrameSplit split = player.snapshot().timings.average();
        player.close();
        if (!ok || times.empty()) {
            std::printf("level=%d failed=\"%s\"\n", level, note.c_str());
            ++failures;
            continue;
        }
        std::sort(times.begin(), times.end());
        auto rank = [&](double q) {
            auto r = static_cast<std::size_t>(std::ceil(q * static_cast<double>(times.size())));
            return times[std::max<std::size_t>(r, 1) - 1];
        };
        std::printf("level=%d frame_ms_p50=%.2f frame_ms_p95=%.2f draw_calls=%d triangles=%lld frames=%zu "
                    "last_s_logic_ms=%.2f physics_ms=%.2f ui_ms=%.2f draw_ms=%.2f\n",
                    level, rank(0.5), rank(0.95), stretch.draw_calls, stretch.triangles, times.size(),
                    split.logic * 1000, split.physics * 1000, split.ui * 1000, split.draw * 1000);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    LevelsRun levels;
    bool play_levels = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strncmp(argv[k], "--screenshot=", 13) == 0) return write_screenshot(argv[k] + 13);
        if (std::strcmp(argv[k], "--levels") == 0) play_levels = true;
        if (std::strncmp(argv[k], "--levels=", 9) == 0) {
            play_levels = true;
            if (std::sscanf(argv[k] + 9, "%d-%d", &levels.first, &levels.last) != 2 || levels.first < 1 ||
                levels.last > 15 || levels.first > levels.last) {
                std::fprintf(stderr, "desktop_frame_bench: --levels=A-B with 1 <= A <= B <= 15\n");
                return 2;
            }
        }
        if (std::strncmp(argv[k], "--seconds=", 10) == 0) levels.seconds = std::atof(argv[k] + 10);
        if (std::strncmp(argv[k], "--shots=", 8) == 0) levels.shots = argv[k] + 8;
        if (std::strncmp(argv[k], "--assets=", 9) == 0) levels.assets = argv[k] + 9;
    }
    if (play_levels) return run_levels(levels);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
