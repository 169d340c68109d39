#pragma once
// The mouse on the UI, as a finger on the phone's screen. A press takes what is topmost
// under it: the ad's close button while a full-screen ad covers the window (nothing else
// can be reached then), the steering wheel when it is shown, else the canvas item hit
// (CanvasLayout::hit). A button is clicked when the press is let go over the same button,
// through Runtime::press (so an inactive or non-interactable button does nothing); a slider
// that has bindings follows the pointer from the press on (its value from its left edge to
// its right); panels and images under the pointer take the press and do nothing, so a
// panel shields the buttons beneath it.
#include "desktop/ui/ad_overlay.hpp"
#include "desktop/ui/canvas_layout.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "engine/core/runtime.hpp"

namespace hb::desktop {

struct PointerContext {
    engine::Runtime& rt;
    const CanvasLayout& layout;
    AdOverlay& ads;
    SteeringWheel* wheel; // null when the wheel is not shown
};

class UiPointer {
public:
    void down(const PointerContext& c, float x, float y);
    void move(const PointerContext& c, float x, float y);
    void up(const PointerContext& c, float x, float y);
    // The press is dropped with nothing clicked (focus lost).
    void cancel(SteeringWheel* wheel);

    // The button or slider held down, for drawing it pressed; empty when none.
    SceneObject held_control() const {
        return held_ == Held::Button || held_ == Held::Slider ? object_ : SceneObject();
    }
    bool holding_close() const { return held_ == Held::AdClose; }
    // The control a pointer at (x, y) would press.
    static SceneObject control_at(const PointerContext& c, float x, float y);

    // Clicks that reached something: a button pressed, an ad closed.
    int clicks() const { return clicks_; }

private:
    enum class Held { None, Button, Slider, Wheel, AdClose, Nothing };
    void drag_slider(const PointerContext& c, float x);

    Held held_ = Held::None;
    SceneObject object_;
    int clicks_ = 0;
};

} // namespace hb::desktop
