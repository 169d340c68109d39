#pragma once
#include <string>

#include "platform/platform.hpp"

// Names the steering mode on the button that changes it, from the vehicle package's two
// flags as the level controller sets them: the keys, the on-screen wheel, or tilting
// (the mouse across the window stands in for the phone's tilt).
class SteeringModeLabel : public hb::Behaviour {
public:
    static void describe(hb::Describe<SteeringModeLabel>& d);

    void on_update() override;

    static std::string text(const hb::VehicleInputSettings& s);

    hb::TextLabel Label;
};
