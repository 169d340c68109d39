/*
 * Gathers keyboard, mouse, touch and gamepad input and turns it into a view change and a drive
 * command. Events set held flags or add to running sums; view hands out the sums and resets them,
 * while drive reads the flags, polls the pad and mixes in touch. A flag stays set until its
 * release event or release_keys, which is therefore needed when release events may not arrive. The
 * open pad is owned here and closed on removal or destruction.
 */
#include "desktop/player/desktop_input.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/player/steering_response.hpp"

namespace hb::desktop {

namespace {
constexpr float stick_dead_zone = 0.15f;
// A missing pad reads as centred, so callers need no check of their own.
float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    return pad ? static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f : 0.0f;
}
// Moves by at most step and stops at the goal: 0.9 toward 1 by 0.2 gives 1.
float toward(float value, float goal, float step) {
    return goal > value ? std::min(goal, value + step) : std::max(goal, value - step);
}
} // namespace

DesktopInput::~DesktopInput() {
    if (pad_) SDL_GameControllerClose(pad_);
}

void DesktopInput::open_first_gamepad() {
    // A pad already in use is kept, so plugging in a second one changes nothing.
    if (pad_) return;
    for (int k = 0; k < SDL_NumJoysticks(); ++k)
        if (SDL_IsGameController(k) && (pad_ = SDL_GameControllerOpen(k))) return;
}

InputCommand DesktopInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        // Held keys go by scancode, the place on the keyboard, so W, A, S and D keep their shape
        // on other layouts. The commands further down go by the key's meaning in the layout.
        switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_UP:
            forward_ = down;
            break;
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN:
            back_ = down;
            break;
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_LEFT:
            left_ = down;
            break;
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_RIGHT:
            right_ = down;
            break;
        case SDL_SCANCODE_SPACE:
            brake_ = down;
            break;
        case SDL_SCANCODE_Q:
            turn_left_ = down;
            break;
        case SDL_SCANCODE_E:
            turn_right_ = down;
            break;
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_EQUALS:
        case SDL_SCANCODE_KP_PLUS:
            zoom_in_ = down;
            break;
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_KP_MINUS:
            zoom_out_ = down;
            break;
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_C:
            // Key-up does not clear this, so a tap that starts and ends between two frames still
            // counts; view clears it.
            if (down) recentre_ = true;
            break;
        default:
            break;
        }
        // Key repeat must stop here, or holding F11 would keep toggling fullscreen.
        if (!down || e.key.repeat) return InputCommand::None;
        if (e.key.keysym.sym == SDLK_ESCAPE) return InputCommand::Pause;
        if (e.key.keysym.sym == SDLK_F11) return InputCommand::ToggleFullscreen;
        if (e.key.keysym.sym == SDLK_F3) return InputCommand::ToggleOverlay;
        return InputCommand::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE)
            dragging_ = e.type == SDL_MOUSEBUTTONDOWN;
        return InputCommand::None;
    case SDL_MOUSEMOTION:
        if (dragging_) drag_x_ += static_cast<float>(e.motion.xrel);
        return InputCommand::None;
    case SDL_MOUSEWHEEL: {
        float y = static_cast<float>(e.wheel.y);
        // A flipped wheel reports the opposite sign; undoing that keeps the same direction for the
        // same sign.
        wheel_notches_ += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y;
        return InputCommand::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
        open_first_gamepad();
        return InputCommand::None;
    case SDL_CONTROLLERDEVICEREMOVED:
        // For a removal, which is the joystick's instance id, not its device index, so it is
        // compared with the open pad's id. Another pad leaving is ignored.
        if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
            open_first_gamepad();
        }
        return InputCommand::None;
    case SDL_CONTROLLERBUTTONDOWN:
        return e.cbutton.button == SDL_CONTROLLER_BUTTON_START ? InputCommand::Pause : InputCommand::None;
    default:
        return InputCommand::None;
    }
}

// Clears only what is held; drag, wheel and pinch sums stay until view takes them.
void DesktopInput::release_keys() {
    forward_ = back_ = left_ = right_ = brake_ = false;
    turn_left_ = turn_right_ = zoom_in_ = zoom_out_ = dragging_ = false;
}

ViewControl DesktopInput::view(float seconds) {
    float dt = std::max(0.0f, seconds);
    ViewControl c;
    c.turn_degrees = ((turn_right_ ? 1.0f : 0.0f) - (turn_left_ ? 1.0f : 0.0f)) * turn_key_rate * dt;
    c.turn_degrees += drag_x_ * turn_per_pixel;
    float keys = (zoom_out_ ? 1.0f : 0.0f) - (zoom_in_ ? 1.0f : 0.0f);
    // The factors multiply, and no input gives exactly 1. Raising the key rate to the time held
    // makes it independent of the frame rate: two halves of a second zoom as much as one whole.
    c.zoom = std::pow(zoom_key_rate, keys * dt) * std::pow(zoom_per_notch, wheel_notches_) * pinch_;
    c.recentre = recentre_;
    // Reset once handed out, or the same drag would turn the view again next frame.
    drag_x_ = wheel_notches_ = 0;
    pinch_ = 1;
    recentre_ = false;
    return c;
}

void DesktopInput::add_touch_view(float drag_pixels, float zoom) {
    drag_x_ += drag_pixels;
    // Pinch factors multiply: 1.1 twice before the next view gives 1.21. A factor of zero or less
    // is dropped.
    if (zoom > 0) pinch_ *= zoom;
}

float DesktopInput::key_steer() const {
    return (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
}

float DesktopInput::stick_steer() const {
    float x = axis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
    // Cut off without rescaling: 0.14 gives 0, while 0.15 passes as it is.
    return std::fabs(x) < stick_dead_zone ? 0.0f : x;
}

DriveInput DesktopInput::drive(float seconds, const VehicleInputSettings& mode, SteeringWheel& wheel, float tilt,
                               const TouchDrive& touch) {
    DriveInput in;
    float dt = std::max(0.0f, seconds);
    // Keys and touch arrows add up, so opposite ones cancel and equal ones stop at full lock.
    float keys = std::clamp(key_steer() + touch.arrows, -1.0f, 1.0f);
    float stick = stick_steer();

    // Keys ease in over a quarter of a second and centre faster, as a thumb on a phone does.
    steer_ = toward(steer_, keys, (keys == 0 ? 6.0f : 4.0f) * dt);
    // The steering wheel takes precedence over tilt. With the wheel, keys win over the stick; in
    // the other two modes a stick outside its dead zone wins, and in tilt mode keys do not steer.
    if (mode.steering_wheel) {
        wheel.update(dt, keys != 0 ? keys : stick);
        in.steer = wheel.steer();
    } else if (mode.tilt) {
        float t = std::fabs(tilt) < 0.06f ? 0.0f : tilt;
        in.steer = stick != 0 ? stick : t;
    } else {
        in.steer = stick != 0 ? stick : steer_;
    }

    // The touch brake turns into reverse once the speed falls below rolling_kmh. This is latched
    // until the pedal is lifted, so speed gained in reverse does not turn it back into a brake.
    if (!touch.brake) pedal_reversing_ = false;
    else if (touch.speed_kmh < rolling_kmh) pedal_reversing_ = true;
    bool forward = forward_ || touch.throttle, back = back_ || (touch.brake && pedal_reversing_);
    float throttle = (forward ? 1.0f : 0.0f) - (back ? 1.0f : 0.0f);
    float pad_throttle = axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    // The triggers count only when keys and touch give no throttle; values up to 0.05 are taken as
    // rest.
    if (throttle == 0 && std::fabs(pad_throttle) > 0.05f) throttle = pad_throttle;
    in.throttle = std::clamp(throttle, -1.0f, 1.0f);
    bool pad_brake = pad_ && (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) ||
                              SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_X));
    // The pedal acts as brake or as reverse, never as both at once.
    bool pedal_brake = touch.brake && !pedal_reversing_;
    in.brake = brake_ || pad_brake || pedal_brake ? 1.0f : 0.0f;
    // Applied last, so wheel, tilt, stick and keys all go through the same response.
    in.steer = SteeringResponse::apply(in.steer);
    return in;
}

} // namespace hb::desktop
