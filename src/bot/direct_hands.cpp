/*
 * Passes each call straight on; frame() always answers true, so a headless run is never ended by
 * its hands.
 */
#include "bot/direct_hands.hpp"

#include "engine/core/runtime.hpp"

namespace hb::bot {

void DirectHands::drive(SceneObject vehicle, float throttle, float brake, float steer) {
    vehicle.vehicle().set_input(throttle, brake, steer);
}

bool DirectHands::press(SceneObject button) {
    return rt_.press(button);
}

bool DirectHands::frame() {
    rt_.frame(engine::Runtime::fixed_step);
    return true;
}

} // namespace hb::bot
