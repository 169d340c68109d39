/*
 * Each late update either turns the object towards Target or, when the shared flag is false or
 * Target is empty, switches the arrow renderer off.
 */
#include "guidance/look_at_target_controller11.hpp"

#include <algorithm>

bool LookAtTargetController11::ShowDirectionalArrow = true;

void LookAtTargetController11::describe(hb::Describe<LookAtTargetController11>& d) {
    using hb::Need;
    d.field("Target", &LookAtTargetController11::Target, Need::Optional);
    d.field("smooth", &LookAtTargetController11::smooth);
    d.field("damping", &LookAtTargetController11::damping);
    d.list("farmingSliders", &LookAtTargetController11::farmingSliders, 0, Need::Optional);
    d.global("ShowDirectionalArrow", &LookAtTargetController11::ShowDirectionalArrow, true);
    d.field("arrowRenderer", &LookAtTargetController11::arrowRenderer, Need::Optional);
}

void LookAtTargetController11::on_first_frame() {
    // The flag is static and outlives the scene, so a false left behind by an earlier level is
    // cleared here.
    ShowDirectionalArrow = true;
}

void LookAtTargetController11::on_late_update() {
    const hb::Vec3 up{0, 1, 0};
    if (ShowDirectionalArrow && Target) {
        hb::SceneObject self = object();
        if (smooth) {
            hb::Quat current = self.rotation();
            hb::Quat towards = hb::look_rotation(Target.position() - self.position(), up, current);
            // The clamp prevents overshooting: with damping 6, a 0.02 s frame covers 0.12 of the
            // turn, while a 0.25 s frame would give 1.5 and is cut to 1.
            self.set_rotation(hb::slerp(current, towards, std::clamp(hb::delta_time() * damping, 0.0f, 1.0f)));
        } else {
            self.look_at(Target.position(), up);
        }
        return;
    }
    // Nothing switches it on again: once hidden, the arrow stays hidden in this scene.
    if (arrowRenderer) arrowRenderer.set_enabled(false);
}
