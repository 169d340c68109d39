#pragma once
#include "platform/platform.hpp"

// The countdown's warning in its last seconds: the clock's backing turns red and pulses
// once a second while the countdown runs, and each second that passes plays the "tick"
// effect through the level's sound-effect player (a scene without that clip stays
// silent). It reads the level controller's countdown and writes only the clock's sprite.
class CountdownWarning : public hb::Behaviour {
public:
    static void describe(hb::Describe<CountdownWarning>& d);

    void on_update() override;

    enum class Look { Calm, Warning, Flash };
    // How the clock looks with `seconds` left, the countdown running or not.
    static Look look(float seconds, bool running, float warn_below);

    hb::Image Clock;
    hb::Sprite calm, warning, flash;
    float warn_below = 15; // seconds left from which the clock warns

private:
    int last_whole_ = -1; // the whole second the last tick was for
};
