#pragma once
// Where the player's eye is. The camera rule: the last object in scene order that is
// active in the hierarchy and is either a camera rig (`camera: true`) or carries a chase
// camera. Its world transform is the eye (looking along its +Z, up along its +Y).
//
// A chase camera's rig is moved by the physics system each step. When the runtime has no
// physics system, nothing moves the rig, so the view follows the chase camera's target
// here instead: behind it by `distance`, above it by `height`, eased by `smoothing` per
// second of game time. The rig's own transform is left alone, so play stays the same as
// headless.
#include "desktop/draw/mat4.hpp"
#include "engine/core/runtime.hpp"

namespace hb::desktop {

struct View {
    Vec3 eye{0, 6, -12};
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float fov_y_degrees = 60;
    float near_plane = 0.3f, far_plane = 1000;
    SceneObject source;     // the camera object, empty for the default view
    bool following = false; // placed here behind a chase camera's target

    Mat4 view_matrix() const { return view_from(eye, right, up, forward); }
    Mat4 projection(float aspect) const { return perspective(fov_y_degrees, aspect, near_plane, far_plane); }
};

class ViewCamera {
public:
    // The camera object by the camera rule, or empty.
    static SceneObject find_camera(engine::World& world);

    // The view for this frame, `seconds` of game time after the last one.
    View update(engine::Runtime& rt, float seconds);

private:
    SceneObject followed_rig_, followed_target_;
    Vec3 follow_eye_;
    bool have_follow_ = false;
};

} // namespace hb::desktop
