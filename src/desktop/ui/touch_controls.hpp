#pragma once
// Fingers on a touch screen, as the phone game takes them. Shown once the first touch has
// been seen (for the rest of the session), and only while a level is played: over the menus,
// behind a panel that stops play and behind a full-screen ad there are none.
//
// What a finger lands on, topmost first: the ad's close button while an ad covers the window
// (through the touch's own UiPointer, as a click); then, when the controls are shown, the
// throttle pedal and the brake pedal (on the right, between the task buttons and the map), the wheel of the
// wheel mode, or in the keys mode the left and right arrows (bottom left); then a canvas
// control, which a tap clicks as the mouse does; a button smaller than a fingertip takes a
// tap within `min_target` of its middle. A finger anywhere else in a level turns the view by
// its drag; two such fingers zoom it by their pinch. Each finger keeps what it landed on until
// it is lifted, so a thumb on the wheel and a finger on the throttle work together.
//
// The brake pedal brakes while the vehicle rolls forward and reverses once it has stopped,
// as there is no third pedal.
#include <cstdint>
#include <vector>

#include "desktop/ui/canvas_layout.hpp"
#include "desktop/ui/steering_wheel.hpp"
#include "desktop/ui/ui_pointer.hpp"

namespace hb::desktop {

enum class TouchPart { Throttle, Brake, Left, Right, Wheel, View, Ui, Nothing };

struct TouchContext {
    PointerContext pointer; // its wheel: the wheel mode's, when shown
    bool shown = false;     // the controls are up (a touch was seen, a level is played)
    bool arrows = false;    // the keys mode: the arrows stand in for the wheel
};

class TouchControls {
public:
    using FingerId = std::int64_t;
    // The smallest a touch target is, in window points: CSS pixels on the web.
    static constexpr float min_target = 48;

    // Where each of the controls sits on the canvas, at least `min_target` each way.
    static Rect rect(const CanvasLayout& layout, TouchPart part);

    void down(const TouchContext& c, FingerId id, float x, float y);
    void move(const TouchContext& c, FingerId id, float x, float y);
    void up(const TouchContext& c, FingerId id, float x, float y);
    // Every finger let go with nothing clicked (focus lost).
    void cancel();

    // A touch has been seen: the controls come up from now on (a finger down sees one).
    void see() { seen_ = true; }
    bool seen() const { return seen_; }
    bool held(TouchPart part) const;
    float arrow_steer() const; // -1, 0 or 1
    // What the fingers did to the view since the last call: pixels dragged across, and the
    // factor of the pinch on the view's distance (below 1: fingers apart, closer in).
    float take_drag_x();
    float take_zoom();

    // Whether a tap at (x, y) is the UI's: an ad covering, a canvas item under it, or a
    // small button near; (x, y) becomes the point handed to the UI (that button's middle).
    static bool reaches_ui(const PointerContext& c, float& x, float& y);
    const UiPointer& pointer() const { return ui_; }
    int fingers() const { return static_cast<int>(fingers_.size()); }

private:
    struct Finger {
        FingerId id;
        TouchPart part;
        float x, y;
    };
    Finger* find(FingerId id);
    float pinch_span() const; // between the first two fingers on the view; 0 with fewer

    std::vector<Finger> fingers_;
    UiPointer ui_;
    SteeringWheel* wheel_ = nullptr; // held by a finger
    FingerId ui_finger_ = -1;
    bool seen_ = false;
    float drag_x_ = 0, zoom_ = 1;
};

} // namespace hb::desktop
