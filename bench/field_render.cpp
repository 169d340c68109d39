// The field render workload drawn by the game's own renderer: a 200 m ground, N one-metre
// boxes placed by the workload's generator, the renderer's sun with its shadow map, its
// ambient light and fog, and a camera circling the field (25 m out, 8 m up) once in 600
// frames. 120 frames of warm-up, then 600 timed ones, each from before its event polling to
// after the swap and a glFinish. Prints one line:
//   peer=<name> n=<N> frame_ms_p50= frame_ms_p95= frame_ms_mean= frames=600 ...
// The lighting, fog curve and shadow fit are the renderer's own (as the game draws), not the
// workload's linear-space shading: the line says so (shading=game).
//   field_render [--n=N] [--shot=FILE.png] [--peer=NAME] [--warmup=F] [--frames=F] [--assets=DIR]
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "desktop/draw/draw_extract.hpp"
#include "desktop/draw/gl_renderer.hpp"
#include "desktop/draw/particle_field.hpp"
#include "desktop/draw/screenshot.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/store/memory_preference_store.hpp"

namespace {

using namespace hb;

// shot_frame counts from the first warm-up frame, not the first timed one: with the defaults, 300
// is timed frame 180. A value of warmup + frames or more yields no picture.
struct Options {
    int n = 300, warmup = 120, frames = 600, shot_frame = 300;
    std::string shot, peer = "haybrook", assets = HB_ASSETS;
};

// Matches "name=value" and leaves out untouched otherwise. Demanding '=' right after the name
// keeps "--shot" from claiming "--shot-frame=10", where the next character is '-'. Equal prefixes
// mean arg has at least l characters, so arg[l] can be read.
bool option(const char* arg, const char* name, std::string& out) {
    std::size_t l = std::strlen(name);
    if (std::strncmp(arg, name, l) != 0 || arg[l] != '=') return false;
    out = arg + l + 1;
    return true;
}

// Only scales 0..255 to 0..1. The values stay sRGB-encoded, with no conversion to linear light.
Color srgb8(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1};
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int k = 1; k < argc; ++k) {
        std::string v;
        if (option(argv[k], "--n", v))
            o.n = std::stoi(v);
        else if (option(argv[k], "--shot", v))
            o.shot = v;
        else if (option(argv[k], "--peer", v))
            o.peer = v;
        else if (option(argv[k], "--warmup", v))
            o.warmup = std::stoi(v);
        else if (option(argv[k], "--frames", v))
            o.frames = std::stoi(v);
        else if (option(argv[k], "--assets", v))
            o.assets = v;
        else if (option(argv[k], "--shot-frame", v))
            o.shot_frame = std::stoi(v);
        else {
            std::fprintf(stderr, "field_render: unknown option %s\n", argv[k]);
            return 2;
        }
    }

    // The runtime is declared after the services it is given, so it is destroyed before them and
    // the pointers stay valid for its whole life. Keep this order.
    ClassTable classes;
    engine::Services services;
    engine::MemoryPreferenceStore prefs;
    engine::RecordingAdSdk ads;
    engine::RecordingAnalytics analytics;
    engine::SilentAudioDevice audio;
    engine::RecordingApplication app;
    services.prefs = &prefs;
    services.ads = &ads;
    services.analytics = &analytics;
    services.audio = &audio;
    services.app = &app;
    engine::Runtime rt(classes, services);
    engine::World& w = rt.world();
    // Registers the name as a material asset and files the colour under the new id, so a renderer
    // entry needs to carry only the material.
    auto material = [&](const std::string& name, Color c) {
        Material m{rt.assets().add(FieldKind::Material, name)};
        rt.assets().material_colors[m.id] = c;
        return m;
    };
    SceneObject ground = w.create_object("Ground");
    w.get(ground)->renderer = engine::RendererData{true,
                                                   material("Ground", srgb8(150, 135, 100)),
                                                   engine::MeshKind::Plane,
                                                   {200, 1, 200},
                                                   {},
                                                   engine::ModelFit::Box,
                                                   {},
                                                   true};
    const int rgb[6][3] = {{200, 60, 50}, {230, 150, 40}, {225, 205, 60},
                           {70, 150, 60}, {60, 110, 200}, {150, 80, 170}};
    Material colours[6];
    for (int k = 0; k < 6; ++k)
        colours[k] = material("Box" + std::to_string(k), srgb8(rgb[k][0], rgb[k][1], rgb[k][2]));
    // A fixed seed gives the same field on every run. The generator relies on unsigned 32-bit
    // wrap-around, and its whole state is also its output, so one extra or missing call shifts
    // every later box.
    std::uint32_t s = 20240601u;
    auto next = [&] { return s = 1664525u * s + 1013904223u; };
    double sum_x = 0, sum_z = 0;
    for (int i = 0; i < o.n; ++i) {
        // Three draws per box, in the order x, z, colour. Declarators in one declaration are
        // evaluated left to right, so the order is fixed.
        std::uint32_t a = next(), c = next(), d = next();
        // The top 24 bits divided by 2^24 give a fraction in [0, 1), so x falls in [-30, 30). For
        // example, a = 0x80000000 gives 8388608 / 16777216 = 0.5, hence x = 0.
        auto x = static_cast<float>(-30.0 + 60.0 * static_cast<double>(a >> 8) / 16777216.0);
        auto z = static_cast<float>(-30.0 + 60.0 * static_cast<double>(c >> 8) / 16777216.0);
        // Sums the coordinates after rounding to float, as the boxes get them. The totals are
        // printed, so two runs can be checked for the same placement.
        sum_x += x;
        sum_z += z;
        SceneObject b = w.create_object("Box" + std::to_string(i));
        b.set_position({x, 0.5f, z});
        // The colour comes from the high half of d because the low bits of such a generator repeat
        // with short periods. A high half of 10 picks colour 4.
        w.get(b)->renderer = engine::RendererData{
            true, colours[(d >> 16) % 6], engine::MeshKind::Box, {1, 1, 1}, {}, engine::ModelFit::Box, {}, true};
    }

    // The final 0 keeps a value already in the environment. It has to come before SDL_Init, which
    // starts the video driver.
    setenv("SDL_VIDEO_X11_FORCE_EGL", "0", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "field_render: %s\n", SDL_GetError());
        return 1;
    }
    // SDL applies these attributes when the window and context are created, so they must be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("field_render", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // A failed window leaves gl null too, so the one check below covers both failures.
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::fprintf(stderr, "field_render: no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    // No waiting for vertical sync, which would otherwise hold frame times to the display's
    // refresh interval.
    SDL_GL_SetSwapInterval(0);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // glGetString needs a current context, which SDL_GL_CreateContext has just made. Spaces become
    // underscores so that the value stays one word in the space-separated result line.
    std::string gl_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::replace(gl_renderer.begin(), gl_renderer.end(), ' ', '_');

    desktop::DrawExtract extract;
    desktop::DrawList list;
    desktop::GlRenderer renderer;
    renderer.set_assets_directory(o.assets);
    // The workload's shadow map and one hardware-filtered tap, as the player uses on software GL.
    renderer.settings.shadow_size = 2048;
    renderer.settings.shadow_taps = 1;
    // The farthest box centres lie near the field's corners, about 42.4 m from the origin (30
    // times the square root of 2).
    renderer.settings.shadow_radius = 45;
    std::string error;
    if (!renderer.init(error)) {
        std::fprintf(stderr, "field_render: %s\n", error.c_str());
        return 1;
    }
    desktop::ParticleField particles;
    std::vector<double> times;
    int total = o.warmup + o.frames;
    int draw_calls = 0;
    long long triangles = 0;
    for (int f = 0; f < total; ++f) {
        auto start = std::chrono::steady_clock::now();
        SDL_Event e;
        // Drains the queue and drops every event, a quit request included, so the loop runs its
        // full frame count.
        while (SDL_PollEvent(&e)) {
        }
        // The angle follows f with warm-up included, so timing starts at 72 degrees by default
        // (120 / 600 of a turn). Any 600 consecutive frames still cover the whole circle.
        float theta = 2.0f * 3.14159265358979f * static_cast<float>(f % 600) / 600.0f;
        desktop::View view;
        view.eye = {25 * std::cos(theta), 8, 25 * std::sin(theta)};
        Vec3 fwd = Vec3{0, 0, 0} - view.eye;
        fwd = fwd * (1 / length(fwd));
        // World up cross forward gives right, in that operand order. At theta 0 the eye is (25, 8,
        // 0), forward about (-0.95, -0.30, 0) and right (0, 0, 1). The eye is always 25 m off the
        // vertical axis, so neither length is zero.
        Vec3 right = cross(Vec3{0, 1, 0}, fwd);
        right = right * (1 / length(right));
        view.forward = fwd;
        view.right = right;
        // Needs no scaling: forward and right are already perpendicular unit vectors.
        view.up = cross(fwd, right);
        view.near_plane = 0.1f;
        view.far_plane = 300;
        // Rebuilt every frame although nothing in the scene moves, so the extraction cost is part
        // of the frame time.
        extract.extract(rt, list);
        renderer.draw(list, view, particles, width, height);
        // Read before the swap, since the back buffer's contents are undefined afterwards. A
        // failed write is reported and the run goes on.
        if (!o.shot.empty() && f == o.shot_frame) {
            desktop::Pixels p = desktop::Screenshot::read(width, height);
            if (!desktop::Screenshot::write_png(p, o.shot, error))
                std::fprintf(stderr, "field_render: %s\n", error.c_str());
        }
        SDL_GL_SwapWindow(window);
        // Blocks until the GL has completed the frame. Without it the clock could stop with work
        // still queued.
        glFinish();
        auto end = std::chrono::steady_clock::now();
        if (f >= o.warmup) times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        // Overwritten each frame, so the result line shows the last frame's counts.
        draw_calls = renderer.stats().draw_calls;
        triangles = renderer.stats().triangles;
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    // Nearest-rank percentile: with 600 samples, q = 0.95 gives rank 570, which is index 569. The
    // lower bound of 1 keeps the index from wrapping below zero, and no samples gives 0.
    auto rank = [&](double q) {
        std::size_t r = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
        return sorted.empty() ? 0.0 : sorted[std::max<std::size_t>(r, 1) - 1];
    };
    double mean = 0;
    for (double t : times)
        mean += t;
    mean = times.empty() ? 0 : mean / static_cast<double>(times.size());
    // frames= is the number of times recorded, while the percentiles and maximum come from the
    // sorted copy.
    std::printf("peer=%s n=%d frame_ms_p50=%.2f frame_ms_p95=%.2f frame_ms_mean=%.2f frames=%zu warmup=%d "
                "frame_ms_max=%.2f draw_calls=%d triangles=%lld size=%dx%d gl_renderer=%s boxes_sum_x=%.4f "
                "boxes_sum_z=%.4f shading=game timing=finish\n",
                o.peer.c_str(), o.n, rank(0.5), rank(0.95), mean, times.size(), o.warmup,
                sorted.empty() ? 0.0 : sorted.back(), draw_calls, triangles, width, height, gl_renderer.c_str(), sum_x,
                sum_z);
    // The renderer shuts down while its context still exists; the context, window and SDL then go
    // in reverse order of creation.
    renderer.shutdown();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
