#include "desktop/ui/ad_overlay.hpp"

namespace hb::desktop {

namespace {
Rect at(const CanvasLayout& layout, AdViewPosition p, float w, float h) {
    bool top = p == AdViewPosition::TopCenter;
    return layout.place(0.5f, top ? 1.0f : 0.0f, 0, top ? -h * 0.5f : h * 0.5f, w, h);
}
} // namespace

void AdOverlay::update(engine::AdScreen* ads, const CanvasLayout& layout) {
    screen_ = ads;
    covering_ = ads && ads->covering();
    format_ = covering_ ? std::string(engine::format_word(ads->covering_format())) : "";
    unit_ = covering_ ? ads->covering_unit() : "";
    cover_ = layout.canvas();
    close_ = layout.place(1, 1, -50, -50, 64, 64);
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
