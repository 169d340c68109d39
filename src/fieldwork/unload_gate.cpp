/*
 * Switches `Sensor` on once the slider shows enough stalks; `on_first_frame` sets it either way,
 * while `on_update` only switches it on.
 */
#include "fieldwork/unload_gate.hpp"

#include <cmath>

#include "fieldwork/wheat_threshold.hpp"

void UnloadGate::describe(hb::Describe<UnloadGate>& d) {
    d.field("Slider", &UnloadGate::Slider);
    d.field("Sensor", &UnloadGate::Sensor);
    d.field("stalks", &UnloadGate::stalks);
}

// Rounding absorbs the drift of repeated addition: 273 stalks total 5.459996, which divides to
// about 272.9998 and would be cut to 272.
bool UnloadGate::harvested(float value, int stalks) {
    return std::lround(static_cast<double>(value) / wheat::kStalkStep) >= stalks;
}

void UnloadGate::on_first_frame() {
    Sensor.set_active(harvested(Slider.value(), stalks));
}

void UnloadGate::on_update() {
    if (!Sensor.active_self() && harvested(Slider.value(), stalks)) Sensor.activate();
}
