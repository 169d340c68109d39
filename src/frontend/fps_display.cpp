#include "frontend/fps_display.hpp"

#include <limits>

void FPSDisplay::describe(hb::Describe<FPSDisplay>& d) {
    d.field("avgFrameRate", &FPSDisplay::avgFrameRate);
    d.field("display_Text", &FPSDisplay::display_Text);
}

void FPSDisplay::on_update() {
    float seconds = hb::unscaled_delta_time();
    // A frame of no measurable length has no rate (1/0 has no whole number): the label says
    // so, rather than claiming the game stands still at 0 FPS.
    constexpr float too_fast = static_cast<float>(std::numeric_limits<int>::max());
    if (!(seconds > 0) || !(1.0f / seconds < too_fast)) {
        avgFrameRate = 0;
        display_Text.set_text("-- FPS");
        return;
    }
    avgFrameRate = static_cast<int>(1.0f / seconds);
    display_Text.set_text(hb::to_decimal(avgFrameRate) + " FPS");
}
