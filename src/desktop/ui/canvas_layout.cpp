/*
 * Turns the active widgets of a world into window rectangles and answers pointer questions about
 * them. build() has to run before the queries, which read the stored items and look up only the
 * objects anew. Items are stored parent first, so a parent's index is lower than its children's;
 * the hit test and the walks up the parent chain rest on that order.
 */
#include "desktop/ui/canvas_layout.hpp"

#include <algorithm>

namespace hb::desktop {

void CanvasLayout::build(engine::World& world, float window_width, float window_height) {
    items_.clear();
    canvas_ = {0, 0, window_width, window_height};
    scale_ = std::min(window_width / reference_width, window_height / reference_height);
    // A window of zero size would give a scale of 0; the negated test catches NaN as well.
    if (!(scale_ > 0)) scale_ = 1;
    // The scene's own roots first, then those kept across loads (the diagnostic overlay),
    // which a later scene's full-screen canvas would otherwise bury.
    for (bool kept : {false, true})
        for (std::uint32_t i : world.order()) {
            const engine::ObjectData& o = world.slot(i);
            if (o.parent == 0 && !o.destroyed && o.active_self && o.kept == kept) visit(world, i, -1);
        }
}

void CanvasLayout::visit(engine::World& world, std::uint32_t index, int parent_item) {
    const engine::ObjectData& o = world.slot(index);
    // Returning here drops the whole subtree, so the children of an inactive object get no items
    // either.
    if (!o.alive || o.destroyed || !o.active_self) return;
    // An object without a widget adds no item and hands its parent's item on to its children.
    int here = parent_item;
    if (o.widget) {
        const Rect& parent = parent_item >= 0 ? items_[static_cast<std::size_t>(parent_item)].rect : canvas_;
        items_.push_back({world.handle(index), place_in(parent, *o.widget), parent_item});
        here = static_cast<int>(items_.size() - 1);
    }
    for (std::uint32_t c : o.children)
        visit(world, c, here);
}

Rect CanvasLayout::place_in(const Rect& parent, const engine::WidgetLayout& l) const {
    // At scale 1.5 a width of -40 in a parent 1920 wide gives 1920 - 60 = 1860; a margin larger
    // than the parent gives 0, not an inverted rectangle.
    float w = l.width > 0 ? l.width * scale_ : std::max(0.0f, parent.width() + l.width * scale_);
    float h = l.height > 0 ? l.height * scale_ : std::max(0.0f, parent.height() + l.height * scale_);
    float cx = parent.x0 + l.anchor_x * parent.width() + l.x * scale_;
    // Offsets count upward and window y downward, hence the minus signs: anchor (1, 1) with offset
    // (-50, -50) on a 1280x720 window centres at (1230, 50).
    float cy = parent.y1 - l.anchor_y * parent.height() - l.y * scale_;
    return {cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f};
}

Rect CanvasLayout::place(float anchor_x, float anchor_y, float x, float y, float width, float height) const {
    engine::WidgetLayout l;
    l.anchor_x = anchor_x;
    l.anchor_y = anchor_y;
    l.x = x;
    l.y = y;
    l.width = width;
    l.height = height;
    return place_in(canvas_, l);
}

int CanvasLayout::hit(engine::World& world, float x, float y) const {
    for (int k = static_cast<int>(items_.size()) - 1; k >= 0; --k) {
        const CanvasItem& item = items_[static_cast<std::size_t>(k)];
        const engine::ObjectData* o = world.get(item.object);
        // The object may have gone since build(), so its handle is looked up again.
        if (!o || !item.rect.contains(x, y)) continue;
        if (o->button || o->slider || o->panel || o->image) return k;
    }
    return -1;
}

int CanvasLayout::control_of(engine::World& world, int item) const {
    for (int k = item; k >= 0; k = items_[static_cast<std::size_t>(k)].parent) {
        const engine::ObjectData* o = world.get(items_[static_cast<std::size_t>(k)].object);
        if (o && (o->button || o->slider)) return k;
    }
    return -1;
}

bool CanvasLayout::play_panel_shown(engine::World& world) const {
    float cx = canvas_.centre_x(), cy = canvas_.centre_y();
    auto within = [&](int item, int panel) {
        for (int k = item; k >= 0; k = items_[static_cast<std::size_t>(k)].parent)
            if (k == panel) return true;
        return false;
    };
    for (std::size_t p = 0; p < items_.size(); ++p) {
        const engine::ObjectData* o = world.get(items_[p].object);
        if (!o || !o->panel || !items_[p].rect.contains(cx, cy)) continue;
        // Descendants come after their panel in the list, so the search can start just behind it.
        for (std::size_t k = p + 1; k < items_.size(); ++k) {
            const engine::ObjectData* c = world.get(items_[k].object);
            if (c && c->button && within(static_cast<int>(k), static_cast<int>(p))) return true;
        }
    }
    return false;
}

} // namespace hb::desktop
