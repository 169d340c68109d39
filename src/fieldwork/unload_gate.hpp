#pragma once
#include "platform/platform.hpp"

// Keeps level 11's unloading for a combine that has harvested: its unloading sensor (the
// collider tagged "Level10" that offers "Unload the grain" beside the tractor) stays
// switched off until the harvest slider counts `stalks` cut stalks. Without it the grain
// could be unloaded and the level won with nothing cut.
class UnloadGate : public hb::Behaviour {
public:
    static void describe(hb::Describe<UnloadGate>& d);

    void on_first_frame() override;
    void on_update() override;

    // Whether a harvest slider at `value` counts at least `stalks` stalks (0.02 a stalk,
    // added in single precision, so the count is rounded to the stalk).
    static bool harvested(float value, int stalks);

    hb::Slider Slider;        // the combine's harvest progress
    hb::SceneObject Sensor;   // the combine's unloading sensor
    int stalks = 0;           // cut stalks that open the unloading
};
