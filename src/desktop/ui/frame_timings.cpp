/*
 * Keeps the last 60 frame splits in a ring and averages them, and reads the clock that times them.
 */
#include "desktop/ui/frame_timings.hpp"

#include <chrono>

namespace hb::desktop {

void FrameTimings::add(const FrameSplit& s) {
    recent_[next_] = s;
    next_ = (next_ + 1) % window;
    ++count_;
}

FrameSplit FrameTimings::average() const {
    FrameSplit a;
    // Until the ring has filled, the slots written are 0 to count_ - 1; after that all of them
    // count, and their order does not matter to a mean.
    std::size_t n = count_ < window ? count_ : window;
    if (n == 0) return a;
    for (std::size_t k = 0; k < n; ++k) {
        a.logic += recent_[k].logic;
        a.physics += recent_[k].physics;
        a.ui += recent_[k].ui;
        a.draw += recent_[k].draw;
        a.busy += recent_[k].busy;
        a.period += recent_[k].period;
    }
    double d = static_cast<double>(n);
    a.logic /= d;
    a.physics /= d;
    a.ui /= d;
    a.draw /= d;
    a.busy /= d;
    a.period /= d;
    return a;
}

double now_seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

} // namespace hb::desktop
