#pragma once
// The direction arrow on the tractor's camera rig: after every frame's updates it turns
// towards `Target`, gradually (`smooth`, at `damping` per second) or at once. While the
// process-wide `ShowDirectionalArrow` is false it stops turning and its renderer goes off
// for the rest of the scene.
#include <vector>

#include "platform/platform.hpp"

class LookAtTargetController11 : public hb::Behaviour {
public:
    static void describe(hb::Describe<LookAtTargetController11>& d);

    void on_first_frame() override;
    void on_late_update() override;

    hb::SceneObject Target;
    bool smooth = true;
    float damping = 6; // per second
    std::vector<hb::Slider> farmingSliders;
    static bool ShowDirectionalArrow;
    hb::Renderer arrowRenderer;
};
