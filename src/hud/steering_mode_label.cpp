/*
 * Polls the shared vehicle input settings each frame and rewrites the label only when the mode's
 * text changes.
 */
#include "hud/steering_mode_label.hpp"

void SteeringModeLabel::describe(hb::Describe<SteeringModeLabel>& d) {
    d.field("Label", &SteeringModeLabel::Label);
}

std::string SteeringModeLabel::text(const hb::VehicleInputSettings& s) {
    // Tested first, so the wheel wins over tilt.
    if (s.steering_wheel) return "Steering: wheel";
    if (s.tilt) return "Steering: tilt";
    return "Steering: keys";
}

void SteeringModeLabel::on_update() {
    std::string t = text(hb::vehicle_input_settings());
    if (Label.text() != t) Label.set_text(t);
}
