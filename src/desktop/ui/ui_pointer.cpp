/*
 * Turns pointer events into UI actions. A press is resolved once, in down, which records what it
 * took in held_ and object_; move and up act on that record instead of testing the position
 * afresh, so a drag that slides off the wheel or slider still steers it.
 */
#include "desktop/ui/ui_pointer.hpp"

#include <algorithm>

namespace hb::desktop {

SceneObject UiPointer::control_at(const PointerContext& c, float x, float y) {
    engine::World& world = c.rt.world();
    int item = c.layout.control_of(world, c.layout.hit(world, x, y));
    return item >= 0 ? c.layout.items()[static_cast<std::size_t>(item)].object : SceneObject();
}

void UiPointer::down(const PointerContext& c, float x, float y) {
    // Nothing marks a press that took no control, so the moves and the release that follow it do
    // nothing.
    held_ = Held::Nothing;
    object_ = {};
    if (c.ads.covering()) {
        if (c.ads.close_button().contains(x, y)) held_ = Held::AdClose;
        return;
    }
    if (c.wheel && c.wheel->grab(SteeringWheel::rect(c.layout), x, y)) {
        held_ = Held::Wheel;
        return;
    }
    engine::World& world = c.rt.world();
    SceneObject control = control_at(c, x, y);
    const engine::ObjectData* o = world.get(control);
    if (!o) return;
    if (o->button) {
        held_ = Held::Button;
        object_ = control;
    } else if (o->slider && !o->slider->on_value_changed.empty()) {
        held_ = Held::Slider;
        object_ = control;
        drag_slider(c, x);
    }
}

void UiPointer::move(const PointerContext& c, float x, float y) {
    if (held_ == Held::Wheel && c.wheel) c.wheel->drag(SteeringWheel::rect(c.layout), x, y);
    if (held_ == Held::Slider) drag_slider(c, x);
}

void UiPointer::up(const PointerContext& c, float x, float y) {
    // The hold is cleared before any action runs, so whatever press or close sets off finds the
    // pointer idle.
    Held was = held_;
    SceneObject obj = object_;
    held_ = Held::None;
    object_ = {};
    if (was == Held::Wheel && c.wheel) c.wheel->release();
    if (was == Held::AdClose && c.ads.close_button().contains(x, y)) {
        if (c.ads.close()) ++clicks_;
    }
    // The ad is asked about again because one may have come up during the press.
    if (was == Held::Button && !c.ads.covering() && control_at(c, x, y) == obj) {
        if (c.rt.press(obj)) ++clicks_;
    }
}

void UiPointer::cancel(SteeringWheel* wheel) {
    if (held_ == Held::Wheel && wheel) wheel->release();
    held_ = Held::None;
    object_ = {};
}

void UiPointer::drag_slider(const PointerContext& c, float x) {
    const auto& items = c.layout.items();
    auto it = std::find_if(items.begin(), items.end(), [&](const CanvasItem& i) { return i.object == object_; });
    const engine::ObjectData* o = c.rt.world().get(object_);
    if (it == items.end() || !o || !o->slider) return;
    // For a rect from x0 = 100 with width 200, x = 150 gives t = 0.25, which is 2.5 on a slider
    // from 0 to 10. A rect without width gives min.
    float w = it->rect.width();
    float t = w > 0 ? std::clamp((x - it->rect.x0) / w, 0.0f, 1.0f) : 0.0f;
    // Through the slider's handle, which clamps and calls its bindings as a UI slider does.
    object_.slider().set_value(o->slider->min + t * (o->slider->max - o->slider->min));
}

} // namespace hb::desktop
