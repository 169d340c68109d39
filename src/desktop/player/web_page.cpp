/*
 * Passes the player's state and requests to the hosting web page and reads its tilt back, mostly
 * through inline JavaScript. Each inline block first checks that window.haybrook exists, so
 * without a page it does nothing or gives an empty answer. Builds without Emscripten get stubs
 * that answer the same way, so callers need no platform checks.
 */
#include "desktop/player/web_page.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

// web/library_haybrook.js: what the player shows, for the page's tests (Module.hbPlayer).
extern "C" void hb_page_player(const char* scene, float speed_kmh, int touch_shown, int touches);
#endif

namespace hb::desktop {

#ifdef __EMSCRIPTEN__
// web/index.html keeps the page's side in window.haybrook; the programs under node have no
// page, and every call is then as native.

bool WebPage::in_browser() {
    return EM_ASM_INT({ return typeof window !== 'undefined' && !!window.haybrook; });
}

std::optional<float> WebPage::tilt() {
    double lean = EM_ASM_DOUBLE({
        var page = typeof window !== 'undefined' && window.haybrook;
        return page && typeof page.tilt === 'number' ? page.tilt : NaN;
    });
    // Written so that NaN, which stands for no reading, fails too; a lean of 1.2 is dropped, not
    // clamped.
    if (!(lean >= -1 && lean <= 1)) return std::nullopt;
    return static_cast<float>(lean);
}

bool WebPage::tilt_refused() {
    return EM_ASM_INT({
        var page = typeof window !== 'undefined' && window.haybrook;
        return page && page.tiltRefused ? 1 : 0;
    });
}

bool WebPage::share(std::string_view title, std::string_view text) {
    // A string_view need not end in a null, which UTF8ToString looks for, so copies are passed;
    // they outlive the synchronous call.
    std::string t(title), b(text);
    // A result of 0, from the page or for want of one, makes ServiceNotices::update show its own
    // notice.
    return EM_ASM_INT(
        {
            var page = typeof window !== 'undefined' && window.haybrook;
            return page && page.share ? page.share(UTF8ToString($0), UTF8ToString($1)) : 0;
        },
        t.c_str(), b.c_str());
}

void WebPage::announce(std::string_view title, std::string_view body) {
    std::string t(title), b(body);
    EM_ASM(
        {
            var page = typeof window !== 'undefined' && window.haybrook;
            if (page && page.announce) page.announce(UTF8ToString($0), UTF8ToString($1));
        },
        t.c_str(), b.c_str());
}

void WebPage::report_steering(float steer) {
    EM_ASM(
        {
            if (typeof window !== 'undefined' && window.haybrook) window.haybrook.steer = $0;
        },
        steer);
}

// Appends to a list where report_steering overwrites, so earlier screens keep their entries and
// times; without a list on the page nothing is recorded.
void WebPage::report_screen(std::string_view scene, bool in_play) {
    std::string name(scene);
    EM_ASM(
        {
            var page = typeof window !== 'undefined' && window.haybrook;
            if (page && page.screens) page.screens.push({scene: UTF8ToString($0), play: !!$1, ms: performance.now()});
        },
        name.c_str(), in_play);
}

void WebPage::report_player(std::string_view scene, float speed_kmh, bool touch_shown, int fingers) {
    std::string name(scene);
    hb_page_player(name.c_str(), speed_kmh, touch_shown ? 1 : 0, fingers);
}

#else

bool WebPage::in_browser() {
    return false;
}

std::optional<float> WebPage::tilt() {
    return std::nullopt;
}

bool WebPage::tilt_refused() {
    return false;
}

// False makes ServiceNotices::update fall back to its notice in the window.
bool WebPage::share(std::string_view, std::string_view) {
    return false;
}

void WebPage::announce(std::string_view, std::string_view) {}

void WebPage::report_steering(float) {}

void WebPage::report_screen(std::string_view, bool) {}

void WebPage::report_player(std::string_view, float, bool, int) {}

#endif

} // namespace hb::desktop
