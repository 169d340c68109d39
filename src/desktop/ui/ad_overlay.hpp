#pragma once
// Where the ads of the session's ad screen appear in the window. A shown full-screen ad covers
// the whole window until its close button (top right) is clicked; a visible banner is
// 320x50 reference pixels and a visible MREC 300x250, each at the top or bottom centre as
// it was created (the banner usually at the top, the MREC at the bottom).
#include <string>

#include "desktop/ui/canvas_layout.hpp"
#include "engine/services/ad_screen.hpp"
#include "engine/services/recording_ad_sdk.hpp" // format_word

namespace hb::desktop {

class AdOverlay {
public:
    // Reads the ad screen the session wired up; without one nothing shows.
    void update(engine::AdScreen* ads, const CanvasLayout& layout);

    bool covering() const { return covering_; }
    const std::string& covering_format() const { return format_; }
    const std::string& covering_unit() const { return unit_; }
    const Rect& cover() const { return cover_; }
    const Rect& close_button() const { return close_; }
    bool banner_visible() const { return banner_; }
    bool mrec_visible() const { return mrec_; }
    const Rect& banner() const { return banner_rect_; }
    const Rect& mrec() const { return mrec_rect_; }

    // The player's close button: closes the shown ad on the screen last read. False when
    // none covers the window.
    bool close();

private:
    engine::AdScreen* screen_ = nullptr;
    bool covering_ = false, banner_ = false, mrec_ = false;
    std::string format_, unit_;
    Rect cover_, close_, banner_rect_, mrec_rect_;
};

} // namespace hb::desktop
