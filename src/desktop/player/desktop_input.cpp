#include "desktop/player/desktop_input.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
constexpr float stick_dead_zone = 0.15f;
float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    return pad ? static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f : 0.0f;
}
float toward(float value, float goal, float step) {
    return goal > value ? std::min(goal, value + step) : std::max(goal, value - step);
}
} // namespace

DesktopInput::~DesktopInput() {
    if (pad_) SDL_GameControllerClose(pad_);
}

void DesktopInput::open_first_gamepad() {
    if (pad_) return;
    for (int k = 0; k < SDL_NumJoysticks(); ++k)
        if (SDL_IsGameController(k) && (pad_ = SDL_GameControllerOpen(k))) return;
}

InputCommand DesktopInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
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
        default:
            break;
        }
        if (!down || e.key.repeat) return InputCommand::None;
        if (e.key.keysym.sym == SDLK_ESCAPE) return InputCommand::Pause;
        if (e.key.keysym.sym == SDLK_F11) return InputCommand::ToggleFullscreen;
        if (e.key.keysym.sym == SDLK_F3) return InputCommand::ToggleOverlay;
        return InputCommand::None;
    }
    case SDL_CONTROLLERDEVICEADDED:
        open_first_gamepad();
        return InputCommand::None;
    case SDL_CONTROLLERDEVICEREMOVED:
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

void DesktopInput::release_keys() {
    forward_ = back_ = left_ = right_ = brake_ = false;
}

float DesktopInput::key_steer() const {
    return (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
}

float DesktopInput::stick_steer() const {
    float x = axis(pad_, SDL_CONTROLLER_AXIS_LEFTX);
    return std::fabs(x) < stick_dead_zone ? 0.0f : x;
}

DriveInput DesktopInput::drive(float seconds, const VehicleInputSettings& mode, SteeringWheel& wheel, float tilt) {
    DriveInput in;
    float dt = std::max(0.0f, seconds);
    float keys = key_steer();
    float stick = stick_steer();

    // Keys ease in over a quarter of a second and centre faster, as a thumb on a phone does.
    steer_ = toward(steer_, keys, (keys == 0 ? 6.0f : 4.0f) * dt);
    if (mode.steering_wheel) {
        wheel.update(dt, keys != 0 ? keys : stick);
        in.steer = wheel.steer();
    } else if (mode.tilt) {
        float t = std::fabs(tilt) < 0.06f ? 0.0f : tilt;
        in.steer = stick != 0 ? stick : t;
    } else {
        in.steer = stick != 0 ? stick : steer_;
    }

    float throttle = (forward_ ? 1.0f : 0.0f) - (back_ ? 1.0f : 0.0f);
    float pad_throttle = axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    if (throttle == 0 && std::fabs(pad_throttle) > 0.05f) throttle = pad_throttle;
    in.throttle = std::clamp(throttle, -1.0f, 1.0f);
    bool pad_brake = pad_ && (SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B) ||
                              SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_X));
    in.brake = brake_ || pad_brake ? 1.0f : 0.0f;
    in.steer = std::clamp(in.steer, -1.0f, 1.0f);
    return in;
}

} // namespace hb::desktop
