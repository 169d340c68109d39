// The platform's free functions: time, scenes, store, settings, log, application, services.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/runtime.hpp"
#include "engine/core/time_scale.hpp"
#include "engine/core/url_check.hpp"

namespace hb {

using engine::Runtime;

namespace {
// Needs a live Runtime: the pointer is dereferenced unchecked. It is looked up afresh on every
// call, so the functions below follow whichever Runtime is current at that moment.
Runtime& rt() {
    return *Runtime::current();
}
} // namespace

float delta_time() {
    return rt().clock().delta;
}
float unscaled_delta_time() {
    return rt().clock().unscaled_delta;
}
float time_scale() {
    return rt().clock().scale;
}
// Takes the clamping route, not Runtime::set_time_scale: a scale of -1 is kept as 0, and NaN
// leaves the current scale as it was.
void set_time_scale(float scale) {
    rt().keep_time_scale(scale);
}

// Only records the request; the scene changes when a later frame applies it, so the caller's
// objects are still alive on return. A second accepted request before then replaces the first. The
// result is dropped here, so callers aren't told of a refusal.
void load_scene(std::string_view name) {
    rt().request_load(name);
}
void load_scene_at(int build_index) {
    rt().request_load_at(build_index);
}
// -1 until a scene has been loaded. The index is set before the new scene's objects are built, so
// their creation code already reads the new value.
int active_scene_build_index() {
    return rt().active_build_index();
}
std::string active_scene_name() {
    return rt().active_scene();
}

PreferenceStore& prefs() {
    return *rt().services().prefs;
}
AudioListener& audio_listener() {
    return rt().listener;
}
VehicleInputSettings& vehicle_input_settings() {
    return rt().vehicle_settings;
}

// Skips rt() so that it can be called with no Runtime alive; the line is then dropped.
void log(std::string_view line) {
    Runtime* r = Runtime::current();
    if (!r) return;
    r->log(line);
}

void quit_application() {
    // Set before the service is asked, so the request is recorded even when no application service
    // is wired in.
    rt().quit_requested = true;
    if (auto* app = rt().services().app) app->quit();
}

bool open_url(std::string_view address) {
    // An empty string means the address was accepted. The check comes first, so a refused address
    // never reaches the application service.
    std::string why = engine::url_problem(address);
    if (!why.empty()) {
        log("Refused to open the address: " + why);
        return false;
    }
    auto* app = rt().services().app;
    return app && app->open(address);
}

AdSdk& ad_sdk() {
    return *rt().services().ads;
}
Analytics& analytics() {
    return *rt().services().analytics;
}

namespace android {

JavaObject::JavaObject(std::string_view class_name) {
    if (auto* a = rt().services().android) id_ = a->create(class_name);
}

void JavaObject::call(std::string_view method, std::vector<JavaArg> args) {
    // An id of 0 stands for no object, so the call is skipped, as it is when there is no bridge.
    if (auto* a = rt().services().android; a && id_) a->call(id_, method, args);
}

std::string get_static_string(std::string_view class_name, std::string_view field) {
    auto* a = rt().services().android;
    return a ? a->static_string(class_name, field) : std::string();
}

JavaObject current_activity() {
    // Starts from an empty object and adopts the bridge's activity id, so no new Java object is
    // created. With no bridge the object stays empty.
    JavaObject o;
    if (auto* a = rt().services().android) o.id_ = a->activity();
    return o;
}

} // namespace android

// A subscriber list added to either events struct must be cleared here too, or its callbacks would
// outlive the Runtime they were made for.
void AdSdk::drop_subscribers() {
    auto drop_fullscreen = [](FullscreenAdEvents& e) {
        e.loaded.clear();
        e.load_failed.clear();
        e.display_failed.clear();
        e.displayed.clear();
        e.clicked.clear();
        e.hidden.clear();
        e.received_reward.clear();
        e.revenue_paid.clear();
    };
    auto drop_view = [](AdViewEvents& e) {
        e.loaded.clear();
        e.load_failed.clear();
        e.clicked.clear();
        e.revenue_paid.clear();
    };
    for (auto& e : fullscreen_events_)
        drop_fullscreen(e);
    for (auto& e : view_events_)
        drop_view(e);
    initialised.clear();
}

std::string_view error_code_name(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::Unspecified:
        return "Unspecified";
    case AdErrorCode::NoFill:
        return "NoFill";
    case AdErrorCode::AdLoadFailed:
        return "AdLoadFailed";
    case AdErrorCode::AdDisplayFailed:
        return "AdDisplayFailed";
    case AdErrorCode::NetworkError:
        return "NetworkError";
    case AdErrorCode::NetworkTimeout:
        return "NetworkTimeout";
    case AdErrorCode::NoNetwork:
        return "NoNetwork";
    case AdErrorCode::FullscreenAdAlreadyShowing:
        return "FullscreenAdAlreadyShowing";
    case AdErrorCode::FullscreenAdNotReady:
        return "FullscreenAdNotReady";
    case AdErrorCode::DontKeepActivitiesEnabled:
        return "DontKeepActivitiesEnabled";
    case AdErrorCode::InvalidLoadState:
        return "InvalidLoadState";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum.
    return "Unspecified";
}

bool parse_error_code(std::string_view name, AdErrorCode& out) {
    // Tries the values from 0 upwards, so InvalidLoadState must stay the highest: a code placed
    // after it would never be found. The match is exact, and `out` is untouched on failure.
    for (int c = 0; c <= static_cast<int>(AdErrorCode::InvalidLoadState); ++c)
        if (error_code_name(static_cast<AdErrorCode>(c)) == name) {
            out = static_cast<AdErrorCode>(c);
            return true;
        }
    return false;
}

} // namespace hb
