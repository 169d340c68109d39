#pragma once
// The browser page around the game, as the player sees it. On the web the page reads the
// phone's orientation, offers the browser's share sheet and keeps a live text of the
// window's notices (read out by screen readers, read by the page's tests); natively there
// is no page: no tilt reading (the mouse stands in), no share sheet (the notice tells what
// the phone would do), and the rest does nothing.
#include <optional>
#include <string_view>

namespace hb::desktop {

class WebPage {
public:
    // True in the browser build's page (not in its programs under node).
    static bool in_browser();
    // The phone's lean as the tilt mode's steering, -1 (left) to 1 (right), once the
    // orientation sensor has reported; none while it has not (a desktop browser never does).
    static std::optional<float> tilt();
    // Whether the player refused the page the orientation sensor (where the browser asks
    // first), so that no reading will come; false natively and until asked.
    static bool tilt_refused();
    // Hands the text to the browser's share sheet; false where there is none.
    static bool share(std::string_view title, std::string_view text);
    // The notice now up in the window (both empty once it is gone).
    static void announce(std::string_view title, std::string_view body);
    // What the player's controls steer this frame, after the steering curve.
    static void report_steering(float steer);
    // A frame was shown of another scene, or play began or stopped in it (the page's
    // measurements: the first menu frame, a level's frames in play).
    static void report_screen(std::string_view scene, bool in_play);
    // What the player shows this frame, for the page's tests: the scene, the driven
    // vehicle's speed, whether the touch controls are up and how many fingers are down.
    static void report_player(std::string_view scene, float speed_kmh, bool touch_shown, int fingers);
};

} // namespace hb::desktop
