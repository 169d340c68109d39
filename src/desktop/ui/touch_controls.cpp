/*
 * Gives each finger one part when it lands (a pedal, an arrow, the wheel, the UI or the view) and
 * keeps it there until it lifts. down() decides the part, move() and up() act on it by the
 * finger's id, and cancel() drops all fingers at once. Held parts are read as they stand, while
 * view drag and zoom build up until the take_ methods collect and reset them.
 */
#include "desktop/ui/touch_controls.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {
// Grows the rectangle about its centre, so a small control gets a larger target without shifting.
Rect at_least(Rect r, float size) {
    float w = std::max(r.width(), size), h = std::max(r.height(), size);
    float cx = r.centre_x(), cy = r.centre_y();
    return {cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
}
// The wheel belongs to a finger of its own here, so the UI pointer is handed none and cannot take
// hold of it too.
PointerContext without_wheel(const PointerContext& c) {
    return PointerContext{c.rt, c.layout, c.ads, nullptr};
}
} // namespace

Rect TouchControls::rect(const CanvasLayout& layout, TouchPart part) {
    // The pedals sit in the band the HUD keeps free on the right, between the task buttons
    // (a fifth and a third of the way up) and the map (hung from the top): just over halfway
    // up in any window's shape. The arrows stand where the wheel of the wheel mode does.
    switch (part) {
    // On a 1280x720 window the throttle spans x 1145 to 1255 and the brake 1015 to 1125, which
    // leaves 20 points between them.
    case TouchPart::Throttle:
        return at_least(layout.place(1, 0.52f, -80, 0, 110, 150), min_target);
    case TouchPart::Brake:
        return at_least(layout.place(1, 0.52f, -210, 0, 110, 150), min_target);
    case TouchPart::Left:
        return at_least(layout.place(0, 0, 110, 260, 130, 130), min_target);
    case TouchPart::Right:
        return at_least(layout.place(0, 0, 270, 260, 130, 130), min_target);
    case TouchPart::Wheel:
        return at_least(SteeringWheel::rect(layout), min_target);
    default:
        return {};
    }
}

// Tells whether a touch goes to the UI. x and y are changed only when a near miss is moved to the
// middle of the button it was meant for.
bool TouchControls::reaches_ui(const PointerContext& c, float& x, float& y) {
    if (c.ads.covering()) {
        const Rect& close = c.ads.close_button();
        if (!close.contains(x, y) && at_least(close, min_target).contains(x, y)) {
            x = close.centre_x();
            y = close.centre_y();
        }
        // A covering ad takes every touch, on its close button or not, so none gets through to the
        // game.
        return true;
    }
    engine::World& world = c.rt.world();
    if (c.layout.hit(world, x, y) >= 0) return true;
    // A button smaller than a fingertip: the nearest whose target of `min_target` holds the
    // tap, if nothing else lies on its middle.
    const auto& items = c.layout.items();
    float best = -1, bx = 0, by = 0;
    for (const CanvasItem& item : items) {
        const engine::ObjectData* o = world.get(item.object);
        if (!o || !o->button || !at_least(item.rect, min_target).contains(x, y)) continue;
        float cx = item.rect.centre_x(), cy = item.rect.centre_y();
        // Skips a button whose middle answers for another control or for none, since the moved tap
        // would not reach it.
        if (UiPointer::control_at(c, cx, cy) != item.object) continue;
        float d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
        if (best < 0 || d < best) {
            best = d;
            bx = cx;
            by = cy;
        }
    }
    if (best < 0) return false;
    x = bx;
    y = by;
    return true;
}

TouchControls::Finger* TouchControls::find(FingerId id) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
    return it == fingers_.end() ? nullptr : &*it;
}

void TouchControls::down(const TouchContext& c, FingerId id, float x, float y) {
    seen_ = true;
    // A second press with an id that is already down is ignored, so ids stay unique in the list.
    if (find(id)) return;
    const PointerContext& p = c.pointer;
    Finger f{id, TouchPart::Nothing, x, y};
    if (c.shown && !p.ads.covering()) {
        std::vector<TouchPart> parts{TouchPart::Throttle, TouchPart::Brake};
        if (c.arrows) parts.insert(parts.end(), {TouchPart::Left, TouchPart::Right});
        // Driving parts are tested before the UI, so a pedal wins over a widget beneath it. Where
        // enlarged targets overlap, the earlier part in the list wins.
        for (TouchPart part : parts)
            if (rect(p.layout, part).contains(x, y)) {
                f.part = part;
                break;
            }
        if (f.part == TouchPart::Nothing && p.wheel && !held(TouchPart::Wheel) &&
            p.wheel->grab(SteeringWheel::rect(p.layout), x, y)) {
            f.part = TouchPart::Wheel;
            // Remembered so that up() and cancel() let go of the same wheel, whatever context
            // comes later.
            wheel_ = p.wheel;
        }
    }
    if (f.part == TouchPart::Nothing) {
        float tx = x, ty = y;
        if (reaches_ui(p, tx, ty)) {
            // One finger at a time on the UI: a second one on a button does nothing.
            if (ui_finger_ < 0) {
                f.part = TouchPart::Ui;
                ui_finger_ = id;
                ui_.down(without_wheel(p), tx, ty);
            }
        } else if (c.shown) {
            f.part = TouchPart::View;
        }
    }
    // Fingers that got no part are recorded too, and they keep none even if they slide onto a
    // control.
    fingers_.push_back(f);
}

// Distance between the first two fingers on the view, in the order they landed; 0 with fewer than
// two.
float TouchControls::pinch_span() const {
    const Finger* a = nullptr;
    for (const Finger& f : fingers_) {
        if (f.part != TouchPart::View) continue;
        if (!a) {
            a = &f;
            continue;
        }
        return std::hypot(f.x - a->x, f.y - a->y);
    }
    return 0;
}

void TouchControls::move(const TouchContext& c, FingerId id, float x, float y) {
    Finger* f = find(id);
    if (!f) return;
    switch (f->part) {
    case TouchPart::Wheel:
        if (wheel_) wheel_->drag(SteeringWheel::rect(c.pointer.layout), x, y);
        break;
    case TouchPart::Ui:
        ui_.move(without_wheel(c.pointer), x, y);
        break;
    case TouchPart::View: {
        int on_view = static_cast<int>(
            std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& g) { return g.part == TouchPart::View; }));
        if (on_view == 1) {
            drag_x_ += x - f->x;
        } else {
            // The span is measured before and after this finger's new position is stored. Going
            // from 100 to 200 points multiplies the zoom by 0.5; a third finger leaves the span
            // alone and so changes nothing.
            float before = pinch_span();
            f->x = x;
            f->y = y;
            float after = pinch_span();
            if (before > 1 && after > 1) zoom_ *= before / after;
        }
        break;
    }
    default:
        break;
    }
    f->x = x;
    f->y = y;
}

void TouchControls::up(const TouchContext& c, FingerId id, float x, float y) {
    Finger* f = find(id);
    if (!f) return;
    if (f->part == TouchPart::Wheel && wheel_) {
        wheel_->release();
        wheel_ = nullptr;
    }
    if (f->part == TouchPart::Ui) {
        float tx = x, ty = y;
        // Moves a near miss as down() did, so press and release land on the same button; the
        // result is not needed, as x and y stay put when nothing is hit.
        reaches_ui(c.pointer, tx, ty);
        ui_.up(without_wheel(c.pointer), tx, ty);
        ui_finger_ = -1;
    }
    // The pointer's offset in the vector gives the iterator to erase; f must not be used after
    // this.
    fingers_.erase(fingers_.begin() + (f - fingers_.data()));
}

void TouchControls::cancel() {
    if (wheel_) wheel_->release();
    wheel_ = nullptr;
    ui_.cancel(nullptr);
    ui_finger_ = -1;
    fingers_.clear();
}

bool TouchControls::held(TouchPart part) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.part == part; });
}

float TouchControls::arrow_steer() const {
    // Both arrows held cancel out to 0.
    return (held(TouchPart::Right) ? 1.0f : 0.0f) - (held(TouchPart::Left) ? 1.0f : 0.0f);
}

float TouchControls::take_drag_x() {
    float d = drag_x_;
    drag_x_ = 0;
    return d;
}

float TouchControls::take_zoom() {
    float z = zoom_;
    // Zoom is a product of ratios, so it resets to 1, where the summed drag resets to 0.
    zoom_ = 1;
    return z;
}

} // namespace hb::desktop
