#include "desktop/player/desktop_player.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#ifdef __EMSCRIPTEN__
// web/library_haybrook.js: gives the frame to the browser and returns on its next animation
// frame when it paces the loop, else as soon as it has drawn (through ASYNCIFY).
extern "C" void hb_give_frame(int paced);
#endif

#include <algorithm>
#include <cstdio>

#include "desktop/player/game_controls.hpp"
#include "desktop/player/view_clearance.hpp"
#include "desktop/player/web_page.hpp"

namespace hb::desktop {

DesktopPlayer::DesktopPlayer(engine::Runtime& rt, DesktopOptions options, ShownServices shown)
    : rt_(rt), options_(std::move(options)), shown_(shown), ui_(options_.assets_dir), overlay_(options_.overlay) {}

DesktopPlayer::~DesktopPlayer() {
    close();
}

bool DesktopPlayer::open(std::string& error) {
    // Fingers come as finger events only: the touch controls take them (a tap is a click).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_Init(0) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdl_started_ = true;
    WindowSettings ws;
    ws.width = options_.width;
    ws.height = options_.height;
    ws.fullscreen = options_.fullscreen;
    ws.vsync = options_.vsync;
    ws.samples = options_.samples;
    if (!window_.open(ws, error)) {
        close();
        return false;
    }
    extract_.set_models_directory(options_.assets_dir + "/models");
    renderer_.set_assets_directory(options_.assets_dir);
    renderer_.settings.shadows = options_.shadows;
    renderer_.settings.shadow_size = window_.software() ? 1024 : 2048;
    renderer_.settings.shadow_taps = window_.software() ? 1 : 4;
    if (!renderer_.init(error) || !ui_.init(error)) {
        close();
        return false;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); // no gamepad support is not a reason to stop

    if (options_.sound) {
        audio_ = std::make_unique<SdlAudioDevice>(rt_, options_.assets_dir);
        std::string why;
        if (audio_->open(why)) {
            previous_audio_ = rt_.swap_audio(audio_.get());
        } else {
            hb::log("The desktop player runs silent: " + why);
            audio_.reset();
        }
    }
    background_cover_ = rt_.add_cover([this] { return background_; });
    drawing_ = rt_.add_after_frame([this] { draw_frame(); });
    hooked_ = true;
    service_notices_.attach(rt_, shown_.android);
    watch_physics();

    relayout();
    last_turn_ = now_seconds();
    return true;
}

void DesktopPlayer::close() {
    if (hooked_) {
        background_cover_.end();
        drawing_.end();
        if (timed_physics_ && rt_.physics() == timed_physics_.get()) rt_.set_physics(&timed_physics_->inner());
        if (audio_ && rt_.services().audio == audio_.get()) rt_.swap_audio(previous_audio_);
        service_notices_.detach(rt_);
        hooked_ = false;
    }
    timed_physics_.reset();
    audio_.reset();
    ui_.shutdown();
    renderer_.shutdown();
    window_.close();
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

void DesktopPlayer::relayout() {
    int w = 0, h = 0;
    window_.window_size(w, h);
    layout_.build(rt_.world(), static_cast<float>(w), static_cast<float>(h));
    ads_.update(shown_.ads, layout_);
}

const engine::BulletPhysics* DesktopPlayer::bullet_physics() const {
    engine::PhysicsSystem* p = rt_.physics();
    if (p && p == timed_physics_.get()) p = &timed_physics_->inner();
    return dynamic_cast<const engine::BulletPhysics*>(p);
}

// The runner may install or swap the physics system at any time; the player times whichever is there.
void DesktopPlayer::watch_physics() {
    engine::PhysicsSystem* p = rt_.physics();
    if (!p || p == timed_physics_.get()) return;
    timed_physics_ = std::make_unique<TimedPhysics>(*p);
    rt_.set_physics(timed_physics_.get());
}

PointerContext DesktopPlayer::pointer_context() {
    // The wheel belongs to driving: over the menus, where nothing is driven, it is not there
    // (the steering flags outlive the level that set them).
    bool wheel_shown = rt_.vehicle_settings.steering_wheel && !ads_.covering() &&
                       GameControls::driven_vehicle(rt_.world(), ViewCamera::find_camera(rt_.world()));
    return PointerContext{rt_, layout_, ads_, wheel_shown ? &wheel_ : nullptr};
}

bool DesktopPlayer::touch_shown() const {
    // `driven_` is the vehicle this turn's drive found: no search of the world again.
    return touch_.seen() && driven_ && !ads_.covering() && !layout_.play_panel_shown(rt_.world());
}

bool DesktopPlayer::touch_arrows() const {
    return !rt_.vehicle_settings.steering_wheel && !rt_.vehicle_settings.tilt;
}

TouchContext DesktopPlayer::touch_context() {
    return TouchContext{pointer_context(), touch_shown(), touch_arrows()};
}

void DesktopPlayer::handle_finger(const SDL_Event& e) {
    if (background_) return;
    int w = 0, h = 0;
    window_.window_size(w, h);
    float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
    // The first touch brings the controls up, and this very finger meets them.
    if (e.type == SDL_FINGERDOWN) touch_.see();
    TouchContext c = touch_context();
    if (e.type == SDL_FINGERDOWN) touch_.down(c, e.tfinger.fingerId, x, y);
    else if (e.type == SDL_FINGERMOTION) touch_.move(c, e.tfinger.fingerId, x, y);
    else touch_.up(c, e.tfinger.fingerId, x, y);
}

void DesktopPlayer::set_background(bool on) {
    if (!options_.pause_when_unfocused || on == background_) return;
    background_ = on;
    if (on) {
        input_.release_keys();
        pointer_.cancel(&wheel_);
        touch_.cancel();
        mouse_down_ = false;
    }
}

void DesktopPlayer::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        done_ = true;
        return;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != window_.id()) return;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
            set_background(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            set_background(false);
            break;
        case SDL_WINDOWEVENT_ENTER:
            mouse_inside_ = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            mouse_inside_ = false;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            done_ = true;
            break;
        default:
            break;
        }
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handle_finger(e);
        return;
    default:
        break;
    }
    // Mouse events SDL made of a finger: the finger has acted already.
    if ((e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID) ||
        ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.which == SDL_TOUCH_MOUSEID) ||
        (e.type == SDL_MOUSEWHEEL && e.wheel.which == SDL_TOUCH_MOUSEID))
        return;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        mouse_inside_ = true;
        mouse_x_ = static_cast<float>(e.motion.x);
        mouse_y_ = static_cast<float>(e.motion.y);
        pointer_.move(pointer_context(), mouse_x_, mouse_y_);
        input_.handle(e); // a drag that turns the view
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (background_) return;
        if (e.button.button != SDL_BUTTON_LEFT) {
            input_.handle(e); // the view's drag buttons
            return;
        }
        mouse_inside_ = true;
        mouse_x_ = static_cast<float>(e.button.x);
        mouse_y_ = static_cast<float>(e.button.y);
        mouse_down_ = e.type == SDL_MOUSEBUTTONDOWN;
        if (mouse_down_) {
            pointer_.down(pointer_context(), mouse_x_, mouse_y_);
        } else {
            pointer_.up(pointer_context(), mouse_x_, mouse_y_);
        }
        return;
    default:
        break;
    }
    switch (input_.handle(e)) {
    case InputCommand::Pause:
        if (!background_ && !ads_.covering()) {
            SceneObject b = GameControls::pause_button(rt_.world(), rt_.clock().scale == 0);
            if (b) rt_.press(b);
        }
        break;
    case InputCommand::ToggleFullscreen:
        window_.set_fullscreen(!window_.fullscreen());
        break;
    case InputCommand::ToggleOverlay:
        overlay_ = !overlay_;
        break;
    case InputCommand::None:
        break;
    }
}

void DesktopPlayer::drive(float seconds) {
    engine::World& world = rt_.world();
    SceneObject vehicle = GameControls::driven_vehicle(world, ViewCamera::find_camera(world));
    if (vehicle != driven_) {
        if (controlling_) driven_.vehicle().set_input(0, 0, 0); // the one left behind lets go
        driven_ = vehicle;
        controlling_ = false;
    }
    int w = 0, h = 0;
    window_.window_size(w, h);
    float tilt = 0;
    if (mouse_inside_ && w > 0) tilt = std::clamp((mouse_x_ / static_cast<float>(w) * 2 - 1) / 0.8f, -1.0f, 1.0f);
    // In the browser the phone's orientation steers the tilt mode; until a sensor reports
    // (a computer has none, or the player refused it), the mouse does, and the window says
    // which each time the mode comes on.
    bool tilting = rt_.vehicle_settings.tilt && !rt_.vehicle_settings.steering_wheel;
    if (tilting && WebPage::in_browser()) {
        std::optional<float> lean = WebPage::tilt();
        if (lean) tilt = *lean;
        TiltTold now = lean                     ? TiltTold::Reading
                       : WebPage::tilt_refused() ? TiltTold::NotAllowed
                                                 : TiltTold::NoSensor;
        // A refusal answered after the first notice (the prompt left open a while) is told too.
        if (tilt_told_ == TiltTold::Nothing || (tilt_told_ == TiltTold::NoSensor && now == TiltTold::NotAllowed)) {
            // A finger moves no mouse: on a touch screen the other steering modes are the way.
            const char* instead = touch_.seen() ? "the Steering button gives the wheel or the arrows"
                                                : "the mouse steers: its place across the window";
            if (now == TiltTold::NoSensor) service_notices_.show("No tilt sensor", instead);
            if (now == TiltTold::NotAllowed) service_notices_.show("Tilt not allowed", instead);
            tilt_told_ = now;
        }
    }
    if (!tilting) tilt_told_ = TiltTold::Nothing;
    TouchDrive touch;
    if (touch_shown()) {
        touch.throttle = touch_.held(TouchPart::Throttle);
        touch.brake = touch_.held(TouchPart::Brake);
        touch.arrows = touch_.arrow_steer();
        if (driven_) touch.speed_kmh = driven_.vehicle().speed_kmh();
    }
    input_.add_touch_view(touch_.take_drag_x(), touch_.take_zoom());
    DriveInput in = input_.drive(seconds, rt_.vehicle_settings, wheel_, tilt, touch);
    ViewControl view = input_.view(seconds);
    if (!background_ && !ads_.covering()) camera_.control(view);
    if (background_ || ads_.covering()) in = DriveInput{};
    WebPage::report_steering(in.steer);
    bool drivable = driven_ && driven_.vehicle().enabled() && !driven_.rigid_body().kinematic();
    bool play_running = drivable && !background_ && !ads_.covering() && rt_.clock().scale > 0 &&
                        !layout_.play_panel_shown(world);
    if (held_up_.update(seconds, in.throttle, drivable ? driven_.vehicle().speed_kmh() : 0, play_running))
        service_notices_.show("Held up", touch_.seen() ? "the brake pedal backs away, then steer round"
                                                       : "S backs away, then steer round");
    // Until the player touches the controls, the vehicle keeps the input a script or the game gave it.
    if (!controlling_ && in.throttle == 0 && in.brake == 0 && in.steer == 0) return;
    controlling_ = true;
    driven_.vehicle().set_input(in.throttle, in.brake, in.steer);
}

bool DesktopPlayer::step(float seconds) {
    return turn(seconds, nullptr);
}

bool DesktopPlayer::step_capturing(float seconds, Pixels& out) {
    return turn(seconds, &out);
}

bool DesktopPlayer::turn(float seconds, Pixels* capture) {
    if (!window_.is_open()) return false;
    double start = now_seconds();
    FrameSplit split;
    split.period = start - last_turn_;
    last_turn_ = start;

    watch_physics();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    drive(seconds);
    if (audio_) {
        AudioListener heard = rt_.listener;
        heard.paused = heard.paused || background_;
        audio_->follow(heard);
        // Behind a full-screen ad, in a pause and under a panel that stops play the engine
        // is not heard; the listener, which the game's rules set, stays as they left it.
        bool play_stopped = ads_.covering() || rt_.clock().scale == 0 || layout_.play_panel_shown(rt_.world());
        audio_->follow_vehicle(play_stopped ? SceneObject{} : driven_);
        for (std::string& line : audio_->take_notices())
            service_notices_.add_line(std::move(line));
    }

    capture_ = capture;
    ui_seconds_ = draw_seconds_ = 0;
    double frame_start = now_seconds();
    rt_.frame(seconds);
    double frame_time = now_seconds() - frame_start;
    capture_ = nullptr;
    split.physics = timed_physics_ ? timed_physics_->take_seconds() : 0;
    split.logic = std::max(0.0, frame_time - split.physics - ui_seconds_ - draw_seconds_);

    double finish_start = now_seconds();
    glFinish(); // the GPU's share of the frame belongs to drawing, not to the swap
    draw_seconds_ += now_seconds() - finish_start;
    window_.swap();
    bool in_play = driven_ && !background_ && !ads_.covering() && !layout_.play_panel_shown(rt_.world());
    if (WebPage::in_browser() && (rt_.active_scene() != shown_scene_ || in_play != shown_in_play_)) {
        shown_scene_ = rt_.active_scene();
        shown_in_play_ = in_play;
        WebPage::report_screen(shown_scene_, in_play);
    }
    WebPage::report_player(rt_.active_scene(), driven_ ? driven_.vehicle().speed_kmh() : 0.0f, touch_shown(),
                           touch_.fingers());
#ifdef __EMSCRIPTEN__
    // The browser shows a frame, and hands over its events, only once the game gives control
    // back: the player's own loop waits for its next animation frame; frames back to back
    // (the keyboard autopilot) only let it draw.
    hb_give_frame(browser_paces_ ? 1 : 0);
#endif

    split.ui = ui_seconds_;
    split.draw = draw_seconds_;
    split.busy = split.logic + split.physics + split.ui + split.draw;
    timings_.add(split);
    if (rt_.quit_requested) done_ = true;
    return !done_;
}

void DesktopPlayer::draw_frame() {
    double start = now_seconds();
    int dw = 0, dh = 0, ww = 0, wh = 0;
    window_.drawable_size(dw, dh);
    window_.window_size(ww, wh);
    // A new scene (a restart, the next level) starts with the view behind the vehicle: a turn
    // or zoom the player gave the last one does not carry over.
    if (SceneObject cam = ViewCamera::find_camera(rt_.world()); cam != view_.source) camera_.control({0, 1, true});
    view_ = camera_.update(rt_, rt_.clock().delta);
    if (const auto* bullet = bullet_physics()) view_ = ViewClearance::keep_clear(view_, rt_.world(), *bullet);
    particles_.update(rt_.world(), rt_.clock().delta, view_.eye);
    dust_.update(rt_.world(), driven_, rt_.clock().delta, particles_);
    extract_.extract(rt_, draw_list_);
    renderer_.draw(draw_list_, view_, particles_, dw, dh);
    double scene_done = now_seconds();

    relayout(); // the one layout of the turn: drawn now, met by the next turn's input
    PointerContext pc = pointer_context();
    service_notices_.update(rt_.clock().unscaled_delta);
    UiScene scene{rt_, layout_, ads_, pc.wheel, {}, {}, false, service_notices_.lines(), service_notices_.current(),
                  driven_, &view_};
    scene.touch_seen = touch_.seen();
    if (touch_shown()) {
        scene.touch = &touch_;
        scene.touch_arrows = touch_arrows();
    }
    if (mouse_inside_ && !background_) scene.hovered = UiPointer::control_at(pc, mouse_x_, mouse_y_);
    // What a finger holds is drawn pressed as what the mouse holds.
    scene.held = pointer_.held_control() ? pointer_.held_control() : touch_.pointer().held_control();
    scene.close_held = pointer_.holding_close() || touch_.pointer().holding_close();
    UiViewport vp{ww, wh, dw, dh, mouse_inside_ ? mouse_x_ : -1, mouse_y_, mouse_down_};
    Diagnostics diag = diagnostics();
    ui_.draw(scene, overlay_ ? &diag : nullptr, vp, rt_.clock().unscaled_delta);
    double ui_done = now_seconds();
    draw_seconds_ += scene_done - start;
    ui_seconds_ += ui_done - scene_done;

    if (capture_) {
        double read_start = now_seconds();
        *capture_ = Screenshot::read(dw, dh);
        draw_seconds_ += now_seconds() - read_start;
    }
}

PlayerSnapshot DesktopPlayer::snapshot() const {
    return PlayerSnapshot{background_,
                          overlay_,
                          driven_,
                          view_,
                          camera_,
                          layout_,
                          ads_,
                          pointer_,
                          wheel_,
                          touch_,
                          touch_shown(),
                          timings_,
                          renderer_.stats(),
                          ui_.drawn_texts(),
                          ui_.map_drawn(),
                          ui_.pointer_drawn(),
                          service_notices_.current(),
                          service_notices_.lines(),
                          audio_.get()};
}

Diagnostics DesktopPlayer::diagnostics() const {
    Diagnostics diag;
    if (!overlay_) return diag;
    diag.split = timings_.average();
    diag.stats = renderer_.stats();
    diag.renderer = window_.renderer_name() + " / " + window_.video_driver();
    diag.held_in_background = background_;
    diag.gamepad = input_.has_gamepad();
    return diag;
}

void DesktopPlayer::redraw(Pixels& out, bool texts) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    window_.drawable_size(dw, dh);
    window_.window_size(ww, wh);
    extract_.extract(rt_, draw_list_);
    renderer_.draw(draw_list_, view_, particles_, dw, dh);
    PointerContext pc = pointer_context();
    UiScene scene{rt_, layout_, ads_, pc.wheel, {}, {}, false, service_notices_.lines(), service_notices_.current(),
                  driven_, &view_};
    scene.touch_seen = touch_.seen();
    if (touch_shown()) {
        scene.touch = &touch_;
        scene.touch_arrows = touch_arrows();
    }
    UiViewport vp{ww, wh, dw, dh, -1, -1, false};
    Diagnostics diag = diagnostics();
    ui_.set_texts_hidden(!texts);
    ui_.draw(scene, overlay_ ? &diag : nullptr, vp, 0);
    ui_.set_texts_hidden(false);
    out = Screenshot::read(dw, dh);
}

int DesktopPlayer::run() {
    const double cap = options_.max_fps > 0 ? 1.0 / options_.max_fps : 0.0;
    double last = now_seconds();
    int frames = 0;
    while (true) {
        double now = now_seconds();
        // Real time, but never a step so long that the game would jump (a stall, a drag of the window).
        float seconds = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
#ifdef __EMSCRIPTEN__
        browser_paces_ = true; // the wait is the browser's, for its next animation frame
#endif
        bool go = step(seconds);
#ifdef __EMSCRIPTEN__
        browser_paces_ = false;
#endif
        if (!go) break;
        if (options_.frames > 0 && ++frames >= options_.frames) break;
#ifdef __EMSCRIPTEN__
        continue; // the browser has paced the frame: it slows a hidden tab's by itself
#endif
        // Slower while in the background: nothing moves, the window only needs to stay drawn.
        double period = background_ ? 0.1 : cap;
        double left = period - (now_seconds() - now);
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
    return 0;
}

ShownServices player_closes_ads(engine::SimulatedAdNetwork& ads, const engine::AndroidEmulation* android) {
    ads.set_close_after(-1);
    return {&ads, android};
}

int run_desktop(engine::Runtime& rt, const DesktopOptions& given, ShownServices shown) {
    DesktopOptions options = given;
    bool shot = !options.screenshot.empty();
    if (shot) {
        options.overlay = false;
        options.sound = false;
        options.pause_when_unfocused = false;
        options.vsync = false;
        options.max_fps = 0;
    }
    DesktopPlayer player(rt, options, shown);
    std::string error;
    if (!player.open(error)) {
        std::fprintf(stderr, "haybrook: the desktop player could not start: %s\n", error.c_str());
        return 2;
    }
    if (!shot) return player.run();

    int frames = std::max(1, options.frames);
    for (int k = 1; k < frames; ++k)
        player.step(engine::Runtime::fixed_step);
    Pixels pixels;
    player.step_capturing(engine::Runtime::fixed_step, pixels);
    if (!Screenshot::write_png(pixels, options.screenshot, error)) {
        std::fprintf(stderr, "haybrook: the screenshot was not written: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

bool display_available() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* d = SDL_GetCurrentVideoDriver();
    std::string driver = d ? d : "";
    bool real = driver != "offscreen" && driver != "dummy" && SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

} // namespace hb::desktop
