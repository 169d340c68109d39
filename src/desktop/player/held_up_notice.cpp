/*
 * Adds up the time of one unbroken hold and latches after reporting it once.
 */
#include "desktop/player/held_up_notice.hpp"

#include <cmath>

namespace hb::desktop {

bool HeldUpNotice::update(float seconds, float throttle, float speed_kmh, bool play_running) {
    // A negative throttle, such as -1, is below the threshold and ends the hold.
    if (!play_running || throttle < held_throttle || std::fabs(speed_kmh) >= still_kmh) {
        held_seconds_ = 0;
        told_ = false;
        return false;
    }
    held_seconds_ += seconds;
    if (told_ || held_seconds_ < after_seconds) return false;
    told_ = true;
    return true;
}

} // namespace hb::desktop
