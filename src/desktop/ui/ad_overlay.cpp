#include "desktop/ui/ad_overlay.hpp"

#include <algorithm>

namespace hb::desktop {

namespace {
Rect at(const CanvasLayout& layout, AdViewPosition p, float w, float h) {
    bool top = p == AdViewPosition::TopCenter;
    return layout.place(0.5f, top ? 1.0f : 0.0f, 0, top ? -h * 0.5f : h * 0.5f, w, h);
}

// Moved (and if need be shrunk) to lie wholly on the canvas: a close button that cannot
// be reached keeps the player behind the ad.
Rect kept_inside(Rect r, const Rect& canvas) {
    float w = std::min(r.width(), canvas.width()), h = std::min(r.height(), canvas.height());
    float x0 = std::clamp(r.x0, canvas.x0, canvas.x1 - w), y0 = std::clamp(r.y0, canvas.y0, canvas.y1 - h);
    return Rect{x0, y0, x0 + w, y0 + h};
}
} // namespace

void AdOverlay::update(engine::AdScreen* ads, const CanvasLayout& layout) {
    screen_ = ads;
    covering_ = ads && ads->covering();
    format_ = covering_ ? std::string(engine::format_word(ads->covering_format())) : "";
    unit_ = covering_ ? ads->covering_unit() : "";
    cover_ = layout.canvas();
    close_ = kept_inside(layout.place(1, 1, -50, -50, 64, 64), cover_);
    // A view that was shown but never created has no place on the screen: nothing shows.
    banner_ = ads && ads->view_shown(ViewFormat::Banner);
    mrec_ = ads && ads->view_shown(ViewFormat::MRec);
    if (ads) {
        banner_rect_ = at(layout, ads->view_position(ViewFormat::Banner), 320, 50);
        mrec_rect_ = at(layout, ads->view_position(ViewFormat::MRec), 300, 250);
    }
}

bool AdOverlay::close() {
    bool closed = screen_ && screen_->close_shown();
    if (closed) covering_ = false;
    return closed;
}

} // namespace hb::desktop
