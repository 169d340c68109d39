#pragma once
// Where the player's eye is. The camera rule: the last object in scene order that is
// active in the hierarchy and is either a camera rig (`camera: true`) or carries a chase
// camera. Its world transform is the eye (looking along its +Z, up along its +Y).
//
// A chase camera's rig is moved by the physics system each step. When the runtime has no
// physics system, nothing moves the rig, so the view follows the chase camera's target
// here instead, by the rig's own rule: behind it by `distance`, above it by `height`,
// looking at a point a metre up and 0.375 `distance` ahead of it, eased by `smoothing` per
// second of game time. The rig's own transform is left alone, so play stays the same as
// headless.
//
// The player may turn the view round a chase camera's target and zoom it in or out: the
// eye is the chase camera's eye turned about the vertical through the target and brought
// nearer or further along the line to it. Only the view moves; the rig (and the direction
// arrow it carries) stays where the game put it. A turned view swings back behind the
// vehicle once the vehicle drives on and the player has left the view alone for a while.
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

// What the player did to the view since the last frame.
struct ViewControl {
    float turn_degrees = 0; // clockwise seen from above: the eye swings to the target's left
    float zoom = 1;         // a factor on the distance to the target: below 1 nearer
    bool recentre = false;  // straight behind again, at the chase camera's own distance
};

class ViewCamera {
public:
    static constexpr float closest = 0.5f, furthest = 1.6f; // zoom limits, of the rig's distance
    static constexpr float settle_after = 2.5f;             // seconds without touching the view
    static constexpr float settle_rate = 90;                // degrees per second back behind
    static constexpr float settle_speed_kmh = 3;            // while the vehicle drives at least this

    // The camera object by the camera rule, or empty.
    static SceneObject find_camera(engine::World& world);

    // The player's turn and zoom, applied from the next update on.
    void control(const ViewControl& c);
    float turn_degrees() const { return turn_; }
    float zoom() const { return zoom_; }

    // The view for this frame, `seconds` of game time after the last one.
    View update(engine::Runtime& rt, float seconds);

private:
    View chase_view(engine::Runtime& rt, SceneObject cam, float seconds);
    void settle(engine::World& world, SceneObject target, float seconds);

    SceneObject followed_rig_, followed_target_;
    Vec3 follow_eye_;
    bool have_follow_ = false;
    float turn_ = 0, zoom_ = 1;
    float untouched_ = 0; // seconds since the player last turned the view
};

} // namespace hb::desktop
