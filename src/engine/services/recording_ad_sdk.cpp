/*
 * Writes each ad SDK call down as one line of text and keeps the small state that a screen or a
 * test reads back. No event is raised here, and readiness is only looked up in ready, never
 * changed. SimulatedAdNetwork calls several of these methods first and then adds the behaviour of
 * a network, so the lines look the same with either class.
 */
#include "engine/services/recording_ad_sdk.hpp"

namespace hb::engine {

std::string_view format_word(FullscreenFormat f) {
    switch (f) {
    case FullscreenFormat::Interstitial:
        return "interstitial";
    case FullscreenFormat::Rewarded:
        return "rewarded";
    case FullscreenFormat::RewardedInterstitial:
        return "rewarded_interstitial";
    }
    return "?";
}
std::string_view format_word(ViewFormat f) {
    return f == ViewFormat::Banner ? "banner" : "mrec";
}

namespace {
// Without a unit there is no trailing space: "banner", "show" and "u1" give "banner.show u1".
std::string line(std::string_view format, std::string_view call, std::string_view unit = {}) {
    std::string s = std::string(format) + "." + std::string(call);
    if (!unit.empty()) s += " " + std::string(unit);
    return s;
}
} // namespace

void RecordingAdSdk::set_sdk_key(std::string_view key) {
    sdk_key = std::string(key);
    // The recorded line leaves the key out; it is found in sdk_key only.
    record("sdk.set_key");
}
void RecordingAdSdk::initialise() {
    record("sdk.initialise");
}
void RecordingAdSdk::load(FullscreenFormat f, std::string_view unit) {
    record(line(format_word(f), "load", unit));
}
bool RecordingAdSdk::is_ready(FullscreenFormat f, std::string_view unit) {
    // The question itself is recorded, so polling for readiness adds a line each time.
    record(line(format_word(f), "ready", unit));
    return ready[static_cast<int>(f)];
}
void RecordingAdSdk::show_fullscreen(FullscreenFormat f, std::string_view unit) {
    record(line(format_word(f), "show", unit));
}
void RecordingAdSdk::create(ViewFormat f, std::string_view unit, AdViewPosition position) {
    positions[static_cast<int>(f)] = position;
    // view_shown needs both created and visible, so show_view may come before create and takes
    // effect once the view exists.
    created[static_cast<int>(f)] = true;
    record(line(format_word(f), "create", unit) +
           (position == AdViewPosition::TopCenter ? " top_center" : " bottom_center"));
}
void RecordingAdSdk::show_view(ViewFormat f, std::string_view unit) {
    visible[static_cast<int>(f)] = true;
    record(line(format_word(f), "show", unit));
}
void RecordingAdSdk::hide(ViewFormat f, std::string_view unit) {
    // created stays set, so a later show_view brings the view back without another create.
    visible[static_cast<int>(f)] = false;
    record(line(format_word(f), "hide", unit));
}
void RecordingAdSdk::set_background_color(ViewFormat f, std::string_view unit, Color c) {
    backgrounds[static_cast<int>(f)] = c;
    record(line(format_word(f), "background", unit));
}
void RecordingAdSdk::show_mediation_debugger() {
    record("mediation_debugger.show");
}

} // namespace hb::engine
