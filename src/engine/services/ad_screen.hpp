#pragma once
// What a window shows of the ad SDK's ads: the full-screen ad that covers the game until
// its close button is clicked, and the banner and MREC views where they were created. The
// session hands it to the window with the SDK it wires up; the window never asks the SDK
// what it is.
#include <string>

#include "platform/services.hpp"

namespace hb::engine {

class AdScreen {
public:
    virtual ~AdScreen() = default;
    // A full-screen ad covers the game; its format and unit while it does.
    virtual bool covering() const = 0;
    virtual FullscreenFormat covering_format() const = 0;
    virtual const std::string& covering_unit() const = 0;
    // Closes the full-screen ad on screen (the player's close button); false when none.
    virtual bool close_shown() = 0;
    // A view shows once it was both created and shown, where it was created.
    virtual bool view_shown(ViewFormat f) const = 0;
    virtual AdViewPosition view_position(ViewFormat f) const = 0;
};

} // namespace hb::engine
