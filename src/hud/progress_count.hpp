#pragma once
#include <string>

#include "platform/platform.hpp"

// Writes what a progress slider counts into a label beside it: "Patches 23 / 44". The
// slider holds `per_item` for each item worked (1 a field patch, 0.02 a wheat stalk), so
// the count is its value over that step; with no `goal` the label shows the count alone.
class ProgressCount : public hb::Behaviour {
public:
    static void describe(hb::Describe<ProgressCount>& d);

    void on_update() override;

    // The label's text for a slider value.
    static std::string text(const std::string& noun, float value, float per_item, int goal);

    hb::Slider Slider;
    hb::TextLabel Label;
    std::string noun = "Done";
    float per_item = 1;
    int goal = 0;
};
