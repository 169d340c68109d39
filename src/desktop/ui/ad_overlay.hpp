#pragma once
// Where the simulated ad network's ads appear in the window. A shown full-screen ad covers
// the whole window until its close button (top right) is clicked; a visible banner is
// 320x50 reference pixels and a visible MREC 300x250, each at the top or bottom centre as
// it was created (the banner usually at the top, the MREC at the bottom).
#include <string>

#include "desktop/ui/canvas_layout.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::desktop {

class AdOverlay {
public:
    // Reads the runtime's ad SDK: the simulated network (or any recording SDK) shows here;
    // another SDK shows nothing.
    void update(AdSdk* ads, const CanvasLayout& layout);

    bool covering() const { return covering_; }
    const std::string& covering_format() const { return format_; }
    const std::string& covering_unit() const { return unit_; }
    const Rect& cover() const { return cover_; }
    const Rect& close_button() const { return close_; }
    bool banner_visible() const { return banner_; }
    bool mrec_visible() const { return mrec_; }
    const Rect& banner() const { return banner_rect_; }
    const Rect& mrec() const { return mrec_rect_; }

    // The player's close button: closes the shown ad. False when none covers the window.
    bool close(AdSdk* ads);

private:
    bool covering_ = false, banner_ = false, mrec_ = false;
    std::string format_, unit_;
    Rect cover_, close_, banner_rect_, mrec_rect_;
};

} // namespace hb::desktop
