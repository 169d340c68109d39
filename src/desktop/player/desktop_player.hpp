#pragma once
// The desktop player: the game in a window. One turn of its loop reads the window's
// events (the mouse on the UI, keys, a gamepad, focus), gives the driven vehicle its input,
// runs one runtime frame, and draws in that frame's last step (the runtime's after-frame
// hook): the 3D view, then the UI over it.
//
// The driven vehicle (GameControls) gets the controls' input every frame from the moment
// the player first touches them; until then it keeps whatever input a script or the game
// gave it, so a script's `drive` carries on into the window and into screenshots.
//
// Touch: SDL's finger events (a touch screen, or the browser's touch events on the web)
// drive the touch controls (TouchControls); the mouse events SDL would make of them are
// not made, and any that come anyway are left alone, so a tap acts once.
//
// In the background: when the window loses focus or is minimised, the game holds, as a
// phone game does when it goes to the background. The runtime's frames then only advance
// real time and deliver outside events (the same hold as a full-screen ad's), sound pauses,
// and held keys and presses are let go; everything resumes when the window has focus again.
#include <memory>
#include <string>
#include <vector>

#include "desktop/draw/draw_extract.hpp"
#include "desktop/draw/draw_list.hpp"
#include "desktop/draw/gl_renderer.hpp"
#include "desktop/draw/particle_field.hpp"
#include "desktop/draw/screenshot.hpp"
#include "desktop/draw/view_camera.hpp"
#include "desktop/draw/wheel_dust.hpp"
#include "desktop/player/desktop_input.hpp"
#include "desktop/player/gl_window.hpp"
#include "desktop/player/held_up_notice.hpp"
#include "desktop/player/sdl_audio_device.hpp"
#include "desktop/player/service_notices.hpp"
#include "desktop/player/timed_physics.hpp"
#include "desktop/ui/ad_overlay.hpp"
#include "desktop/ui/canvas_layout.hpp"
#include "desktop/ui/frame_timings.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "desktop/ui/touch_controls.hpp"
#include "desktop/ui/ui_drawer.hpp"
#include "desktop/ui/ui_pointer.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/ad_screen.hpp"
#include "engine/services/android_emulation.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::engine {
class BulletPhysics;
}

namespace hb::desktop {

struct DesktopOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int max_fps = 60;                 // 0: as fast as it goes
    int samples = -1;                 // multisampling; negative: 4 on a GPU, none on software GL
    bool shadows = true;              // shadow map: 2048 texels square on a GPU, 1024 on software GL
    bool overlay = false;             // the frame-time panel (F3 toggles it)
    bool pause_when_unfocused = true; // hold the game while the window is in the background
    bool sound = true;                // play through SDL; else the runtime's own audio device stays
    std::string assets_dir = "assets";
    // With a path: render `frames` frames (at least one) at the fixed 60 Hz, write the last
    // one as a PNG and return. Such runs are repeatable: no overlay, no sound, no focus
    // hold, no frame cap (and the runner leaves the ads closing as they do headless).
    std::string screenshot;
    int frames = 0; // without a screenshot: stop after this many frames (0: when closed)
};

// The stand-ins of the outside services whose doings the window shows, handed over by whoever
// wires up the session: the ads on the ad screen, and each intent the emulated Android
// bridge starts as a notice. Either may be missing; then none of it shows. Whether a shown
// full-screen ad waits for its close button is the ad network's setting, which the wiring
// chooses too.
struct ShownServices {
    engine::AdScreen* ads = nullptr;
    const engine::AndroidEmulation* android = nullptr;
};
// The window's way with the simulated network, for the wiring to choose: its ads show in
// the window, and a shown full-screen ad stays until its close button is clicked (headless
// it closes by itself after a while).
ShownServices player_closes_ads(engine::SimulatedAdNetwork& ads, const engine::AndroidEmulation* android);

// The player in a window until it is closed or the game quits; 0 on a normal end, 2 when
// the window could not be made or the screenshot not written (the reason on stderr).
int run_desktop(engine::Runtime& rt, const DesktopOptions& options, ShownServices shown);
// Whether a real display is there to open a window on (not SDL's offscreen stand-in).
bool display_available();

// What the player shows after a turn, read in one piece. The parts are the player's own and
// live as long as it does; the lines are copied.
struct PlayerSnapshot {
    bool held_in_background = false; // the window is in the background: the game holds
    bool overlay_shown = false;      // the frame-time panel
    SceneObject driven_vehicle;      // the vehicle the controls drive; none in the menus
    const View& view;
    const ViewCamera& view_camera;   // the player's turn and zoom of the view
    const CanvasLayout& layout;
    const AdOverlay& ads;
    const UiPointer& pointer;
    const SteeringWheel& wheel;
    const TouchControls& touch;
    bool touch_shown;                // the touch controls are up this turn
    const FrameTimings& timings;
    const RenderStats& render;
    const std::vector<DrawnText>& texts; // the texts the UI drew last, where they went
    const std::optional<Rect>& map_drawn;                // where the map of what is left was drawn
    const std::optional<EdgePointer>& pointer_drawn;     // the edge pointer, when it was drawn
    const ServiceNotice& service_notice;
    std::vector<std::string> notice_lines; // the sound device's lines still up, oldest first
    SdlAudioDevice* audio;                 // the window's sound; null when it runs silent
};

class DesktopPlayer {
public:
    DesktopPlayer(engine::Runtime& rt, DesktopOptions options, ShownServices shown);
    ~DesktopPlayer();
    DesktopPlayer(const DesktopPlayer&) = delete;
    DesktopPlayer& operator=(const DesktopPlayer&) = delete;

    // The window, GL, UI and sound; hooks itself into the runtime. False with the reason.
    bool open(std::string& error);
    // Unhooks from the runtime (its own hooks, physics and audio device back) and closes.
    void close();

    // One turn of the loop with a runtime frame of `seconds`. False once the player is done:
    // the window was closed or the game quit.
    bool step(float seconds);
    // The same, reading back what the frame drew before it is shown.
    bool step_capturing(float seconds, Pixels& out);
    // At the real frame rate until done; the exit code.
    int run();

    // What the player shows now (after its last turn), for those who watch it: the tests,
    // the keyboard pilot and the frame bench.
    PlayerSnapshot snapshot() const;
    // The window itself, where input events are pushed.
    GlWindow& window() { return window_; }
    // Draws the state of the last frame again, without running the runtime, and reads it
    // back; with `texts` false every text is left out (for measuring what texts sit on).
    void redraw(Pixels& out, bool texts);

private:
    void handle(const SDL_Event& e);
    void set_background(bool on);
    void drive(float seconds);
    void draw_frame();
    void relayout();
    void watch_physics();
    // The farm's physics behind the timing wrapper, or null (a runtime without it).
    const engine::BulletPhysics* bullet_physics() const;
    PointerContext pointer_context();
    void handle_finger(const SDL_Event& e);
    bool touch_shown() const;
    bool touch_arrows() const; // the keys mode: the arrows stand in for the wheel
    TouchContext touch_context();
    Diagnostics diagnostics() const; // what the frame-time panel shows, when it is on
    bool turn(float seconds, Pixels* capture);

    engine::Runtime& rt_;
    DesktopOptions options_;
    ShownServices shown_;
    GlWindow window_;
    // Before the renderer: the models it holds mesh slots of outlive its shutdown.
    DrawExtract extract_;
    DrawList draw_list_;
    GlRenderer renderer_;
    UiDrawer ui_;
    DesktopInput input_;
    UiPointer pointer_;
    SteeringWheel wheel_;
    TouchControls touch_;
    CanvasLayout layout_;
    AdOverlay ads_;
    ParticleField particles_;
    WheelDust dust_;
    ViewCamera camera_;
    View view_;
    FrameTimings timings_;
    ServiceNotices service_notices_;
    std::unique_ptr<SdlAudioDevice> audio_;
    std::unique_ptr<TimedPhysics> timed_physics_;

    engine::HookToken background_cover_; // holds the game while the window is in the background
    engine::HookToken drawing_;          // draws after each frame
    engine::AudioDevice* previous_audio_ = nullptr;
    bool hooked_ = false;
    bool sdl_started_ = false;

    bool background_ = false;
    bool done_ = false;
    bool browser_paces_ = false; // on the web: run()'s frames wait for the browser's next one
    bool overlay_ = true;
    bool mouse_inside_ = false, mouse_down_ = false;
    float mouse_x_ = -1, mouse_y_ = -1;
    SceneObject driven_;
    std::string shown_scene_;          // on the web: the scene and play last told to the page
    bool shown_in_play_ = false;
    // On the web, what the tilt mode's sensor did since the mode came on, as the window told it.
    enum class TiltTold { Nothing, Reading, NoSensor, NotAllowed };
    TiltTold tilt_told_ = TiltTold::Nothing;
    HeldUpNotice held_up_;
    bool controlling_ = false; // the player's controls have taken the driven vehicle over
    Pixels* capture_ = nullptr;
    double ui_seconds_ = 0, draw_seconds_ = 0;
    double last_turn_ = 0;
};

} // namespace hb::desktop
