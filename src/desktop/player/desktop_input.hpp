#pragma once
// The keyboard and the gamepad, turned into the driven vehicle's input and the player's
// commands. Keys are tracked from the window's events, so a key held while the window
// loses focus is let go.
//
// Keys: W / Up throttle, S / Down reverse, A D / Left Right steer, Space brake, Escape pause,
// F11 fullscreen, F3 the diagnostic overlay. The view: Q E turn it round the vehicle,
// PageUp PageDown (or + -) zoom it, Home or C put it back behind; a drag with the right
// (or middle) mouse button turns it, the mouse wheel zooms it. Gamepad: right trigger throttle, left trigger
// reverse, left stick steer, B or X brake, Start pause.
//
// Steering follows the vehicle package's flags: with `steering_wheel` the on-screen wheel
// steers (keys and stick turn it); with `tilt` the mouse's x across the window (or the
// gamepad stick when it is moved) stands in for tilting the phone; with neither, the keys
// or the stick steer. Whichever steers, its value reaches the vehicle through the
// SteeringResponse curve: gentle round the centre, the full lock at the end.
//
// The touch controls (desktop/ui/touch_controls.hpp) come in as what they hold each frame:
// the throttle pedal is W, the left and right arrows are A and D, and the brake pedal is
// Space while the vehicle rolls, S once it has stopped (so a held pedal stops, then backs).
#include <SDL.h>

#include "desktop/draw/view_camera.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "platform/runtime.hpp"

namespace hb::desktop {

struct DriveInput {
    float throttle = 0, brake = 0, steer = 0;
};

// What the touch controls hold this frame; nothing when they are not shown.
struct TouchDrive {
    bool throttle = false, brake = false;
    float arrows = 0;    // -1, 0 or 1
    float speed_kmh = 0; // the driven vehicle's, for the brake pedal
};

enum class InputCommand { None, Pause, ToggleFullscreen, ToggleOverlay };

class DesktopInput {
public:
    DesktopInput() = default;
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    InputCommand handle(const SDL_Event& e);
    // Every key up, as when the window loses focus.
    void release_keys();

    // `tilt` is the mouse's place across the window, -1 (left edge) to 1 (right edge);
    // `wheel` is turned here by the keys or the stick when the wheel mode is on.
    DriveInput drive(float seconds, const VehicleInputSettings& mode, SteeringWheel& wheel, float tilt,
                     const TouchDrive& touch = {});
    // A finger's drag across the view (pixels) and a pinch (the factor on its distance).
    void add_touch_view(float drag_pixels, float zoom);

    // What the player did to the view in the last `seconds`: held keys turn and zoom by
    // the time, a drag and the wheel by how far they went since the last call.
    ViewControl view(float seconds);

    static constexpr float turn_key_rate = 90;     // degrees a second while Q or E is held
    static constexpr float turn_per_pixel = 0.3f;  // degrees of view per pixel of drag
    static constexpr float zoom_key_rate = 1.6f;   // factor a second while a zoom key is held
    static constexpr float zoom_per_notch = 0.88f; // each notch of the wheel away from the player
    static constexpr float rolling_kmh = 1;        // the brake pedal brakes above this, reverses below

    float key_steer() const; // -1, 0 or 1
    bool has_gamepad() const { return pad_ != nullptr; }

private:
    void open_first_gamepad();
    float stick_steer() const;

    bool forward_ = false, back_ = false, left_ = false, right_ = false, brake_ = false;
    bool turn_left_ = false, turn_right_ = false, zoom_in_ = false, zoom_out_ = false, recentre_ = false;
    bool dragging_ = false;
    bool pedal_reversing_ = false;         // the brake pedal has turned to reverse
    float drag_x_ = 0, wheel_notches_ = 0; // since the last view()
    float pinch_ = 1;
    float steer_ = 0;                      // the keys' steering, eased
    SDL_GameController* pad_ = nullptr;
};

} // namespace hb::desktop
