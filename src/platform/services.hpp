#pragma once
// The outside services behind the game: the ad SDK, analytics and the Android bridge.
// Each has a default backend in the runtime and a recording double for tests.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/callbacks.hpp"

namespace hb {

enum class AdErrorCode {
    Unspecified,
    NoFill,
    AdLoadFailed,
    AdDisplayFailed,
    NetworkError,
    NetworkTimeout,
    NoNetwork,
    FullscreenAdAlreadyShowing,
    FullscreenAdNotReady,
    DontKeepActivitiesEnabled,
    InvalidLoadState,
};
// The code's name in the SDK's list of error codes ("NoFill", "NetworkTimeout" ...).
std::string_view error_code_name(AdErrorCode code);
bool parse_error_code(std::string_view name, AdErrorCode& out);

struct AdInfo {
    std::string ad_unit_id;
    std::string network_name;
};
struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::Unspecified;
    std::string message;
};
struct AdReward {
    std::string label;
    int amount = 0;
};
struct SdkConfiguration {
    std::string country_code;
};
enum class AdViewPosition { TopCenter, BottomCenter };

// The events of one full-screen format (interstitial, rewarded, rewarded interstitial).
struct FullscreenAdEvents {
    Callbacks<std::string, AdInfo> loaded;
    Callbacks<std::string, AdErrorInfo> load_failed;
    Callbacks<std::string, AdErrorInfo, AdInfo> display_failed;
    Callbacks<std::string, AdInfo> displayed;
    Callbacks<std::string, AdInfo> clicked;
    Callbacks<std::string, AdInfo> hidden;
    Callbacks<std::string, AdReward, AdInfo> received_reward;
    Callbacks<std::string, AdInfo> revenue_paid;
};
// The events of one view format (banner, MREC).
struct AdViewEvents {
    Callbacks<std::string, AdInfo> loaded;
    Callbacks<std::string, AdErrorInfo> load_failed;
    Callbacks<std::string, AdInfo> clicked;
    Callbacks<std::string, AdInfo> revenue_paid;
};

enum class FullscreenFormat { Interstitial, Rewarded, RewardedInterstitial };
enum class ViewFormat { Banner, MRec };

// The ad-mediation SDK. Events are delivered on the main thread at the start of a frame.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual void set_sdk_key(std::string_view key) = 0;
    virtual void initialise() = 0;

    virtual void load(FullscreenFormat f, std::string_view ad_unit_id) = 0;
    virtual bool is_ready(FullscreenFormat f, std::string_view ad_unit_id) = 0;
    // Shows a loaded full-screen ad; no placement name, no custom data.
    virtual void show_fullscreen(FullscreenFormat f, std::string_view ad_unit_id) = 0;

    virtual void create(ViewFormat f, std::string_view ad_unit_id, AdViewPosition position) = 0;
    // Shows a created banner or MREC.
    virtual void show_view(ViewFormat f, std::string_view ad_unit_id) = 0;
    virtual void hide(ViewFormat f, std::string_view ad_unit_id) = 0;
    virtual void set_background_color(ViewFormat f, std::string_view ad_unit_id, Color c) = 0;

    virtual void show_mediation_debugger() = 0;

    FullscreenAdEvents& fullscreen_events(FullscreenFormat f) { return fullscreen_events_[static_cast<int>(f)]; }
    // Every subscription goes: a new runtime does this as it starts, so its behaviours
    // (whose ids start afresh) never hear an earlier runtime's handlers.
    void drop_subscribers();
    AdViewEvents& view_events(ViewFormat f) { return view_events_[static_cast<int>(f)]; }
    Callbacks<SdkConfiguration> initialised;

private:
    FullscreenAdEvents fullscreen_events_[3];
    AdViewEvents view_events_[2];
};
AdSdk& ad_sdk();

// Custom events with a name and no parameters.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void custom_event(std::string_view name) = 0;
};
Analytics& analytics();

// The bridge to the Android platform classes, emulated on the desktop: the emulation knows
// the intent class and the activity, and records every intent started.
namespace android {

class JavaObject;
using JavaArg = std::variant<std::string, int, JavaObject*>;

class JavaObject {
public:
    JavaObject() = default;
    // A new object of the named class, with no constructor arguments.
    explicit JavaObject(std::string_view class_name);
    explicit operator bool() const { return id_ != 0; }
    void call(std::string_view method, std::vector<JavaArg> args);
    std::uint32_t id() const { return id_; }

private:
    friend JavaObject current_activity();
    std::uint32_t id_ = 0;
};

std::string get_static_string(std::string_view class_name, std::string_view field);
// The app's current activity, through the player bridge.
JavaObject current_activity();

} // namespace android
} // namespace hb
