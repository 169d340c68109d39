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

void AdOverlay::update(AdSdk* ads, const CanvasLayout& layout) {
    auto* net = dynamic_cast<engine::SimulatedAdNetwork*>(ads);
    auto* rec = dynamic_cast<engine::RecordingAdSdk*>(ads);
    covering_ = net && net->covering();
    format_ = covering_ ? std::string(engine::format_word(static_cast<FullscreenFormat>(net->showing_format()))) : "";
    unit_ = covering_ ? net->showing_unit() : "";
    cover_ = layout.canvas();
    close_ = kept_inside(layout.place(1, 1, -50, -50, 64, 64), cover_);
    // A view that was shown but never created has no place on the screen: nothing shows.
    auto shown = [rec](ViewFormat f) {
        return rec && rec->visible[static_cast<int>(f)] && rec->created[static_cast<int>(f)];
    };
    banner_ = shown(ViewFormat::Banner);
    mrec_ = shown(ViewFormat::MRec);
    if (rec) {
        banner_rect_ = at(layout, rec->positions[static_cast<int>(ViewFormat::Banner)], 320, 50);
        mrec_rect_ = at(layout, rec->positions[static_cast<int>(ViewFormat::MRec)], 300, 250);
    }
}

bool AdOverlay::close(AdSdk* ads) {
    auto* net = dynamic_cast<engine::SimulatedAdNetwork*>(ads);
    bool closed = net && net->close_shown();
    if (closed) covering_ = false;
    return closed;
}

} // namespace hb::desktop
