/*
 * Adds up the time of the inner steps, so several steps between two reads give one sum.
 */
#include "desktop/player/timed_physics.hpp"

#include "desktop/ui/frame_timings.hpp"

namespace hb::desktop {

void TimedPhysics::step(float seconds) {
    double start = now_seconds();
    inner_.step(seconds);
    seconds_ += now_seconds() - start;
}

double TimedPhysics::take_seconds() {
    double s = seconds_;
    seconds_ = 0;
    return s;
}

} // namespace hb::desktop
