#pragma once
#include "platform/platform.hpp"

// Writes the rate of the last frame into a label every frame, in real time so that it
// keeps counting while the game is paused. No averaging: each frame shows its own rate.
class FPSDisplay : public hb::Behaviour {
public:
    static void describe(hb::Describe<FPSDisplay>& d);

    void on_update() override;

    int avgFrameRate = 0;       // frames per second, cut toward zero; 0 when unmeasurable
    hb::TextLabel display_Text; // shows "<rate> FPS"
};
