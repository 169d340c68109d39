#pragma once
// The autopilot's hands in the window: what it decides reaches the game only as the
// player's own input, SDL key and mouse events pushed into the player's event handling.
//
// Every decision waits a reaction time: what the autopilot decided on seeing the game at
// one moment takes effect at least `reaction_seconds` later, on the frames' clock and in
// game time (game time that stands still, a paused screen or a full-screen ad, waives its
// half: nothing moves to react to).
//
// Steering is the keys' own: A and D ease the steering in over a quarter of a second and
// it centres faster when they are let go, so the pilot holds a key, lets go or taps to
// keep the eased steering at what the driver wants. It knows how far its keys have steered
// by feeding the same events to an input of its own, as a thumb knows where it is.
// Throttle, reverse and brake are pulses of W, S and Space whose share of the frames is
// the amount wanted. A key held for a vehicle that is no longer the driven one is let go.
//
// A press is a click at a point of the button's rectangle where the button itself is the
// topmost thing (a panel over it shields it, as it does a player's finger); the press has
// happened once the player's pointer counted the click, else it is tried again. A
// full-screen ad is closed by its close button the same way.
#include <SDL.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "bot/campaign.hpp"
#include "bot/hands.hpp"
#include "desktop/player/desktop_input.hpp"
#include "desktop/player/desktop_player.hpp"

namespace hb::desktop {

class KeyboardPilot : public bot::Hands {
public:
    static constexpr double reaction_seconds = 0.15;
    enum Key { Forward, Back, Left, Right, Brake, key_count };

    KeyboardPilot(engine::Runtime& rt, DesktopPlayer& player);

    void drive(SceneObject vehicle, float throttle, float brake, float steer) override;
    bool press(SceneObject button) override;
    // Pushes this frame's events, then one turn of the player's loop at the fixed 60 Hz.
    bool frame() override;

    bool held(Key k) const { return held_[k]; }
    // Lets go of every key.
    void release_keys();

    // Levels `first` to `last` from the splash in a window, at the fixed 60 Hz as fast as
    // the frames are drawn, on the session's ad network and Android bridge. False with the
    // reason when the window could not be made.
    static bool play_campaign(engine::Runtime& rt, const DesktopOptions& options, engine::SimulatedAdNetwork& ads,
                              const engine::AndroidEmulation* android, bot::CampaignPlan plan, int first, int last,
                              std::FILE* progress, std::vector<bot::LevelResult>& results, std::string& error);

private:
    struct Moment {
        double real = 0, game = 0;
    };
    struct Intent {
        Moment seen;
        SceneObject vehicle;
        float throttle = 0, brake = 0, steer = 0;
    };
    struct Click {
        Moment seen;
        SceneObject button;
        float x = 0, y = 0;
        int stage = 0; // 0 waiting for its time, 1 pressed down, 2 let go
        int clicks_before = 0;
        bool ad = false; // the full-screen ad's close button
    };

    Moment now() const;
    bool due(const Moment& seen) const;
    std::optional<std::pair<float, float>> point_on(SceneObject button) const;
    void close_ads();
    void advance_click();
    void finish_click();
    void press_keys();
    void set_key(Key k, bool down);
    void push_mouse(Uint32 type, float x, float y);

    engine::Runtime& rt_;
    DesktopPlayer& player_;
    std::deque<Intent> intents_;
    std::optional<Intent> current_;
    std::optional<Click> click_;
    std::optional<SceneObject> clicked_; // the button last clicked, until press() hears of it
    bool held_[key_count] = {};
    int steer_key_ = 0; // -1, 0 or 1
    float steered_ = 0; // the keys' eased steering, as the player's input has it
    float forward_debt_ = 0, back_debt_ = 0, brake_debt_ = 0;
    DesktopInput fingers_;
    SteeringWheel fingers_wheel_;
};

} // namespace hb::desktop
