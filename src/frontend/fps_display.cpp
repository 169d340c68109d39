#include "frontend/fps_display.hpp"

#include <cmath>
#include <limits>

void FPSDisplay::describe(hb::Describe<FPSDisplay>& d) {
    d.field("avgFrameRate", &FPSDisplay::avgFrameRate);
    d.field("display_Text", &FPSDisplay::display_Text);
}

void FPSDisplay::on_update() {
    float seconds = hb::unscaled_delta_time();
    double rate = seconds > 0 ? std::floor(1.0 / seconds) : 0;
    // The duration arrives in single precision: 1/60 s is held as 0.016666668 s, whose
    // inverse is 59.999996. A duration that is exactly the single-precision form of 1/n s is
    // read as 1/n s, so a steady 60 Hz shows 60; anything longer is still cut.
    if (seconds > 0 && static_cast<float>(1.0 / (rate + 1)) == seconds) rate += 1;
    // A frame of no measurable length has no rate (1/0 has no whole number): the label says
    // so, rather than claiming the game stands still at 0 FPS.
    if (!(seconds > 0) || !(rate <= std::numeric_limits<int>::max())) {
        avgFrameRate = 0;
        display_Text.set_text("-- FPS");
        return;
    }
    avgFrameRate = static_cast<int>(rate);
    display_Text.set_text(hb::to_decimal(avgFrameRate) + " FPS");
}
