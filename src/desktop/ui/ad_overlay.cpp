#include "desktop/ui/ad_overlay.hpp"

namespace hb::desktop {

namespace {
Rect at(const CanvasLayout& layout, AdViewPosition p, float w, float h) {
    bool top = p == AdViewPosition::TopCenter;
    return layout.place(0.5f, top ? 1.0f : 0.0f, 0, top ? -h * 0.5f : h * 0.5f, w, h);
}
} // namespace

void AdOverlay::update(AdSdk* ads, const CanvasLayout& layout) {
    auto* net = dynamic_cast<engine::SimulatedAdNetwork*>(ads);
    auto* rec = dynamic_cast<engine::RecordingAdSdk*>(ads);
    covering_ = net && net->covering();
    format_ = covering_ ? std::string(engine::format_word(static_cast<FullscreenFormat>(net->showing_format()))) : "";
    unit_ = covering_ ? net->showing_unit() : "";
    cover_ = layout.canvas();
    close_ = layout.place(1, 1, -50, -50, 64, 64);
    banner_ = rec && rec->visible[static_cast<int>(ViewFormat::Banner)];
    mrec_ = rec && rec->visible[static_cast<int>(ViewFormat::MRec)];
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
