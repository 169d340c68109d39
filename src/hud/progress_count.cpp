/*
 * Turns a slider's value into a counted text each frame and writes the label only when that text
 * changes.
 */
#include "hud/progress_count.hpp"

#include <cmath>

void ProgressCount::describe(hb::Describe<ProgressCount>& d) {
    d.field("Slider", &ProgressCount::Slider);
    d.field("Label", &ProgressCount::Label);
    d.field("noun", &ProgressCount::noun);
    d.field("per_item", &ProgressCount::per_item);
    d.field("goal", &ProgressCount::goal);
}

// A value of 0.46 at 0.02 an item gives 23. A step of zero or less counts as 0 instead of dividing
// by it.
std::string ProgressCount::text(const std::string& noun, float value, float per_item, int goal) {
    // The slider adds its step in single precision (0.02 is not exact): round to the item.
    double count = per_item > 0 ? std::round(static_cast<double>(value) / per_item) : 0;
    if (count < 0) count = 0;
    std::string out = noun + " " + hb::to_decimal(static_cast<int>(count));
    if (goal > 0) out += " / " + hb::to_decimal(goal);
    return out;
}

void ProgressCount::on_update() {
    std::string t = text(noun, Slider.value(), per_item, goal);
    if (Label.text() != t) Label.set_text(t);
}
