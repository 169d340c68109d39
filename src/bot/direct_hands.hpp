#pragma once
// The headless autopilot's hands: input straight into the vehicle controller, a press as
// the button's click, frames at the fixed 60 Hz.
#include "bot/hands.hpp"

namespace hb::engine {
class Runtime;
}

namespace hb::bot {

class DirectHands : public Hands {
public:
    explicit DirectHands(engine::Runtime& rt) : rt_(rt) {}

    void drive(SceneObject vehicle, float throttle, float brake, float steer) override;
    bool press(SceneObject button) override;
    bool frame() override;

private:
    engine::Runtime& rt_;
};

} // namespace hb::bot
