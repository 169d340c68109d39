#pragma once
// The on-screen steering wheel of the steering-wheel control mode: dragged round with the
// mouse, turned by the keys or the gamepad stick when it is not held, and springing back
// to straight ahead when let go, as on the phone. It sits at the bottom left of the canvas,
// 260 reference pixels across, its centre 190 pixels in from the left and 260 up from the
// bottom (clear of the buttons a HUD keeps in the bottom corner).
#include "desktop/ui/canvas_layout.hpp"

namespace hb::desktop {

class SteeringWheel {
public:
    static constexpr float max_degrees = 135;

    static Rect rect(const CanvasLayout& layout) { return layout.place(0, 0, 190, 260, 260, 260); }

    // A press inside the wheel's circle takes hold of it.
    bool grab(const Rect& r, float x, float y);
    void drag(const Rect& r, float x, float y);
    void release() { held_ = false; }
    // When not held: turns towards `target` (-1..1, from keys or a stick) or springs back.
    void update(float seconds, float target);

    bool held() const { return held_; }
    float angle_degrees() const { return angle_; } // clockwise, as seen on screen
    float steer() const { return angle_ / max_degrees; }

private:
    bool held_ = false;
    float angle_ = 0;
    float pointer_angle_ = 0;
};

} // namespace hb::desktop
