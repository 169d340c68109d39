#pragma once
// The runtime fixture with a desktop player on it: a real window with a real (software)
// OpenGL context and a small scene built in code. Tests that need a window skip, saying
// why, only when no OpenGL context can be made at all, and fail instead where the run
// needs one (desktop/needs_gl.hpp).
//
// The window is SDL's offscreen one unless HB_TEST_VIDEODRIVER names another: it has no
// pointer or focus of its own, so the tests can run side by side and only the events they
// make reach the player. On a real X server each test needs a display of its own, one
// window at a time: tools/test starts a few Xvfb servers and lends them to the tests as
// ctest's "x_display" resource (CTEST_RESOURCE_GROUP_0_X_DISPLAY names the one lent).
// By hand: HB_TEST_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x720x24" test_desktop_player.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/needs_gl.hpp"
#include "desktop/player/desktop_player.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {

// SDL's drivers for the tests: no sound card, and the offscreen window unless another
// video driver is named.
inline void use_test_drivers() {
    setenv("SDL_AUDIODRIVER", "dummy", 0); // there is no sound card on the test machines
    const char* driver = std::getenv("HB_TEST_VIDEODRIVER");
    setenv("SDL_VIDEODRIVER", driver && *driver ? driver : "offscreen", 1);
    // ctest lends "id:<display number>,slots:1".
    const char* lent = std::getenv("CTEST_RESOURCE_GROUP_0_X_DISPLAY");
    std::string_view l = lent ? lent : "";
    if (l.starts_with("id:")) {
        std::string_view id = l.substr(3, l.find(',') - 3);
        setenv("DISPLAY", (":" + std::string(id)).c_str(), 1);
    }
}

// The renderer's own files, for a test's assets directory of its own: its shaders.
inline void copy_renderer_files(const std::filesystem::path& assets) {
    std::filesystem::copy(std::filesystem::path(HB_ASSETS) / "shaders", assets / "shaders",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// A desktop player on a runtime, and a player's hands on it: the mouse, the keys and the
// window's own events, each frame at the fixed 60 Hz.
class PlayerHands {
protected:
    static desktop::DesktopOptions quiet_options() {
        desktop::DesktopOptions o;
        o.vsync = false;
        o.max_fps = 0;
        o.overlay = false;
        o.sound = false;
        o.assets_dir = HB_ASSETS;
        return o;
    }
    // False (with `why` set) when no window with a GL context can be made here.
    bool open_player_on(engine::Runtime& rt, desktop::DesktopOptions o, desktop::ShownServices shown) {
        player = std::make_unique<desktop::DesktopPlayer>(rt, std::move(o), shown);
        if (player->open(why)) {
            // An X server's pointer rests where it was left, which may be over a button of
            // the new window; off it, the window starts as the offscreen one does.
            if (player->window().video_driver() == "x11") SDL_WarpMouseGlobal(0, 0);
            return true;
        }
        player.reset();
        return false;
    }

    void push_mouse(Uint32 type, int x, int y) { player->window().push_mouse(type, x, y); }
    // A click as the player makes one: move there, press, a frame, release, a frame.
    void click(float x, float y) {
        push_mouse(SDL_MOUSEMOTION, static_cast<int>(x), static_cast<int>(y));
        push_mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(x), static_cast<int>(y));
        step();
        push_mouse(SDL_MOUSEBUTTONUP, static_cast<int>(x), static_cast<int>(y));
        step();
    }
    void push_key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = player->window().id();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
    void push_window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = player->window().id();
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    void step(int n = 1) {
        for (int k = 0; k < n; ++k)
            player->step(engine::Runtime::fixed_step);
    }
    desktop::Pixels capture() {
        desktop::Pixels p;
        player->step_capturing(engine::Runtime::fixed_step, p);
        return p;
    }

    std::unique_ptr<desktop::DesktopPlayer> player;
    std::string why;
};

class DesktopFixture : public RuntimeFixture, protected PlayerHands {
protected:
    void SetUp() override {
        use_test_drivers();
        RuntimeFixture::SetUp();
        shown = {&ads, &android};
    }
    void TearDown() override {
        player.reset();
        RuntimeFixture::TearDown();
    }

    bool open_player(desktop::DesktopOptions o) { return open_player_on(*rt, std::move(o), shown); }
    bool open_player() { return open_player(quiet_options()); }

    SceneObject camera_at(Vec3 p, Quat q = {}) {
        SceneObject c = object("Main Camera");
        data(c).camera = true;
        c.set_position(p);
        c.set_rotation(q);
        return c;
    }
    SceneObject box(std::string name, Vec3 p, Vec3 size, std::string material, Color color) {
        SceneObject b = object(std::move(name));
        b.set_position(p);
        renderer(b, material);
        data(b).renderer->size = size;
        rt->assets().material_colors[data(b).renderer->material.id] = color;
        return b;
    }
    // A widget on the canvas (or under `parent`), anchored at its parent's point (ax, ay).
    SceneObject widget(std::string name, float ax, float ay, float x, float y, float w, float h, Color color = {},
                       SceneObject parent = {}) {
        SceneObject o = object(std::move(name), parent);
        data(o).widget = engine::WidgetLayout{ax, ay, x, y, w, h, color};
        return o;
    }

    desktop::ShownServices shown; // the recording doubles' ads and intents, unless a test wires its own
};

// A shader file the renderer cannot read is a fault of the assets, not a machine without GL.
#define HB_OPEN_PLAYER_OR_SKIP(...)                                                                                    \
    do {                                                                                                               \
        if (!open_player(__VA_ARGS__)) {                                                                               \
            if (why.rfind("shaders/", 0) == 0) FAIL() << why;                                                          \
            HB_NO_GL_CONTEXT(why);                                                                                     \
        }                                                                                                              \
    } while (0)

} // namespace hb::test
