#pragma once
// Where the UI widgets sit on the window this frame.
//
// Widgets are laid out on a 1280x720 reference canvas scaled uniformly to fit the window
// (scale = min(w / 1280, h / 720)); the canvas itself spans the whole window, so on a wider
// window there is more canvas to the sides. A widget's rectangle follows its WidgetLayout
// against its parent rectangle — the nearest ancestor that is a widget, else the canvas:
// the anchor is a point of the parent (0..1; x from the left, y from the bottom), the
// offset (x, y) moves the widget's centre from that point in reference pixels (y upward),
// and width / height are its size in reference pixels. A width or height of zero or less
// stretches across the parent, less that many reference pixels.
//
// Only widgets active in the hierarchy are laid out, in hierarchy order (a parent before
// its children, siblings in order), which is the drawing order: later items are on top.
// The roots kept across scene loads come after the scene's own roots.
#include <cstdint>
#include <vector>

#include "engine/core/world.hpp"

namespace hb::desktop {

struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window points, y downward
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    float centre_x() const { return (x0 + x1) * 0.5f; }
    float centre_y() const { return (y0 + y1) * 0.5f; }
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct CanvasItem {
    SceneObject object;
    Rect rect;
    int parent = -1; // index of the parent item, -1 on the canvas
};

class CanvasLayout {
public:
    static constexpr float reference_width = 1280, reference_height = 720;

    void build(engine::World& world, float window_width, float window_height);

    // Reference pixels to window points.
    float scale() const { return scale_; }
    const Rect& canvas() const { return canvas_; }
    const std::vector<CanvasItem>& items() const { return items_; }
    // A rectangle placed on the canvas itself, as a widget with no parent.
    Rect place(float anchor_x, float anchor_y, float x, float y, float width, float height) const;

    // The topmost item at (x, y) that takes the pointer: a button, a slider, a panel or an
    // image (text lets it through); -1 when none.
    int hit(engine::World& world, float x, float y) const;
    // The button or slider that an item belongs to, on the item itself or its nearest widget
    // ancestor (a click on a button's image or label is the button's); -1 when none.
    int control_of(engine::World& world, int item) const;
    // Whether a panel that stops play is up: one over the middle of the window that offers
    // buttons of its own (the instruction, pause, fail and completion panels; not the fade
    // of a hitch, not the HUD).
    bool play_panel_shown(engine::World& world) const;

private:
    Rect place_in(const Rect& parent, const engine::WidgetLayout& l) const;
    void visit(engine::World& world, std::uint32_t index, int parent_item);

    float scale_ = 1;
    Rect canvas_;
    std::vector<CanvasItem> items_;
};

} // namespace hb::desktop
