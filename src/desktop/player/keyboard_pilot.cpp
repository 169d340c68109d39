#include "desktop/player/keyboard_pilot.hpp"

#include <cmath>

namespace hb::desktop {

namespace {

constexpr SDL_Scancode scancodes[] = {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_A, SDL_SCANCODE_D,
                                      SDL_SCANCODE_SPACE};
constexpr SDL_Keycode keycodes[] = {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_SPACE};
// Within this much of what the driver wants, the steering key is left as it is, so that it
// is not flicked every frame.
constexpr float steer_band = 0.04f;

// One frame of a pulse train whose share of on frames is `amount` (0..1).
bool pulse(float& debt, float amount) {
    debt += std::clamp(amount, 0.0f, 1.0f);
    if (debt < 0.5f) return false;
    debt -= 1;
    return true;
}

} // namespace

KeyboardPilot::KeyboardPilot(engine::Runtime& rt, DesktopPlayer& player) : rt_(rt), player_(player) {}

KeyboardPilot::Moment KeyboardPilot::now() const {
    return {rt_.clock().real_time, rt_.clock().game_time};
}

bool KeyboardPilot::due(const Moment& seen) const {
    if (rt_.clock().real_time - seen.real < reaction_seconds) return false;
    bool held = rt_.clock().scale == 0 || player_.snapshot().ads.covering();
    return held || rt_.clock().game_time - seen.game >= reaction_seconds;
}

void KeyboardPilot::drive(SceneObject vehicle, float throttle, float brake, float steer) {
    intents_.push_back({now(), vehicle, throttle, brake, steer});
}

std::optional<std::pair<float, float>> KeyboardPilot::point_on(SceneObject button) const {
    if (player_.snapshot().ads.covering()) return std::nullopt;
    engine::World& world = rt_.world();
    const CanvasLayout& layout = player_.snapshot().layout;
    const auto& items = layout.items();
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].object != button) continue;
        const Rect& r = items[k].rect;
        // The centre first, then points spread over the rectangle, clear of its edges.
        for (float fy : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
            for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
                float x = r.x0 + r.width() * fx, y = r.y0 + r.height() * fy;
                if (layout.control_of(world, layout.hit(world, x, y)) == static_cast<int>(k)) return std::pair{x, y};
            }
        return std::nullopt;
    }
    return std::nullopt;
}

bool KeyboardPilot::press(SceneObject button) {
    if (clicked_ == button) {
        clicked_.reset();
        return true;
    }
    if (click_) return false; // the hand is busy
    auto at = point_on(button);
    if (!at) return false; // not clickable where it is seen: look again next frame
    clicked_.reset();
    click_ = Click{now(), button, at->first, at->second};
    return false;
}

void KeyboardPilot::close_ads() {
    if (click_ || !player_.snapshot().ads.covering()) return;
    const Rect& r = player_.snapshot().ads.close_button();
    click_ = Click{now(), {}, r.centre_x(), r.centre_y(), 0, 0, true};
}

void KeyboardPilot::push_mouse(Uint32 type, float x, float y) {
    player_.window().push_mouse(type, static_cast<int>(x), static_cast<int>(y));
}

void KeyboardPilot::advance_click() {
    if (!click_) return;
    Click& c = *click_;
    if (c.stage == 0 && due(c.seen)) {
        c.clicks_before = player_.snapshot().pointer.clicks();
        push_mouse(SDL_MOUSEMOTION, c.x, c.y);
        push_mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        c.stage = 1;
    } else if (c.stage == 1) {
        push_mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
        c.stage = 2;
    }
}

void KeyboardPilot::finish_click() {
    if (!click_ || click_->stage != 2) return;
    // A click that reached nothing (the button moved or went) is not a press; the
    // autopilot asks again.
    if (player_.snapshot().pointer.clicks() > click_->clicks_before && !click_->ad) clicked_ = click_->button;
    click_.reset();
}

void KeyboardPilot::set_key(Key k, bool down) {
    if (held_[k] == down) return;
    held_[k] = down;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = player_.window().id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancodes[k];
    e.key.keysym.sym = keycodes[k];
    SDL_PushEvent(&e);
    fingers_.handle(e);
}

void KeyboardPilot::release_keys() {
    for (int k = 0; k < key_count; ++k)
        set_key(static_cast<Key>(k), false);
    steer_key_ = 0;
    forward_debt_ = back_debt_ = brake_debt_ = 0;
}

void KeyboardPilot::press_keys() {
    while (!intents_.empty() && due(intents_.front().seen)) {
        current_ = intents_.front();
        intents_.pop_front();
    }
    if (current_ && current_->vehicle != player_.snapshot().driven_vehicle) current_.reset();
    if (!current_) {
        release_keys();
    } else {
        const Intent& in = *current_;
        // Steering: hold the key towards what is wanted; letting go centres faster than
        // the other key, so it is the way back whenever straight ahead lies that way.
        float want = std::clamp(in.steer, -1.0f, 1.0f);
        if (want > steered_ + steer_band)
            steer_key_ = steered_ < 0 && want <= 0 ? 0 : 1;
        else if (want < steered_ - steer_band)
            steer_key_ = steered_ > 0 && want >= 0 ? 0 : -1;
        else if (std::fabs(want) < steer_band)
            steer_key_ = 0;
        set_key(Right, steer_key_ > 0);
        set_key(Left, steer_key_ < 0);
        set_key(Forward, pulse(forward_debt_, in.throttle));
        set_key(Back, pulse(back_debt_, -in.throttle));
        set_key(Brake, pulse(brake_debt_, in.brake));
    }
    steered_ = fingers_.drive(engine::Runtime::fixed_step, rt_.vehicle_settings, fingers_wheel_, 0).steer;
}

bool KeyboardPilot::frame() {
    close_ads();
    advance_click();
    press_keys();
    bool go = player_.step(engine::Runtime::fixed_step);
    finish_click();
    return go;
}

bool KeyboardPilot::play_campaign(engine::Runtime& rt, const DesktopOptions& given, engine::SimulatedAdNetwork& ads,
                                  const engine::AndroidEmulation* android, bot::CampaignPlan plan, int first, int last,
                                  std::FILE* progress, std::vector<bot::LevelResult>& results, std::string& error) {
    DesktopOptions options = given;
    // Frames back to back at the fixed step: the player's own frames and input, as fast
    // as they are drawn. The pilot's events arrive whether or not the window has focus.
    options.vsync = false;
    options.max_fps = 0;
    options.pause_when_unfocused = false;
    // A full-screen ad stays until the pilot clicks its close button, as a player would.
    DesktopPlayer player(rt, options, player_closes_ads(ads, android));
    if (!player.open(error)) return false;
    KeyboardPilot pilot(rt, player);
    bot::Campaign campaign(rt, std::move(plan), first, last, pilot);
    results = campaign.run(progress);
    pilot.release_keys();
    player.step(engine::Runtime::fixed_step);
    return true;
}

} // namespace hb::desktop
