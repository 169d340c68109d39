/*
 * Shows the game's interstitial and banner through the ad SDK, with the SDK's events driving most
 * of the work. The first frame subscribes to the initialised event and starts the SDK; that event
 * adds the handlers for both formats, requests an interstitial and creates the banner. A failed
 * interstitial load schedules another one, while a dismissed ad or one that could not be displayed
 * is replaced at once. The handlers capture the manager itself, so its destructor has to take them
 * out of the SDK again.
 */
#include "ads/google_ads_plugin.hpp"

#include <algorithm>
#include <cmath>

#include "build_settings.hpp"

using hb::AdErrorInfo;
using hb::AdInfo;
using hb::FullscreenFormat;
using hb::ViewFormat;

// Filled by on_create or by Instance(), whichever runs first; both then keep the object across
// scene loads.
hb::Ref<GoogleAdsPlugin> GoogleAdsPlugin::_instance;

namespace {
constexpr const char* kInterstitial = build_settings::interstitial_ad_unit_id;
constexpr const char* kBanner = build_settings::banner_ad_unit_id;

// Makes a std::string of the name so that it can be joined to the log text with +.
std::string code_name(const AdErrorInfo& e) {
    return std::string(hb::error_code_name(e.code));
}
} // namespace

void GoogleAdsPlugin::describe(hb::Describe<GoogleAdsPlugin>& d) {
    d.field("isBannerShowing", &GoogleAdsPlugin::isBannerShowing);
    d.field("isMRecShowing", &GoogleAdsPlugin::isMRecShowing);
    d.field("interstitialRetryAttempt", &GoogleAdsPlugin::interstitialRetryAttempt);
    d.field("rewardedRetryAttempt", &GoogleAdsPlugin::rewardedRetryAttempt);
    d.field("rewardedInterstitialRetryAttempt", &GoogleAdsPlugin::rewardedInterstitialRetryAttempt);
    d.field("RewardedInt", &GoogleAdsPlugin::RewardedInt);
    d.field("GamePlay", &GoogleAdsPlugin::GamePlay);
    d.global("_instance", &GoogleAdsPlugin::_instance, hb::Ref<GoogleAdsPlugin>{});

    d.op("ShowInterstitial", &GoogleAdsPlugin::ShowInterstitial);
    // The first frame and the failure handler pass this same string to call_later, so renaming it
    // here means renaming it there.
    d.op("LoadInterstitial", &GoogleAdsPlugin::LoadInterstitial);
    d.op("InitializeInterstitialAds", &GoogleAdsPlugin::InitializeInterstitialAds);
    d.op_int("SetintValue", &GoogleAdsPlugin::SetintValue);
    d.op("Showbanner", &GoogleAdsPlugin::Showbanner);
    d.op("HideBanner", &GoogleAdsPlugin::HideBanner);
}

GoogleAdsPlugin::~GoogleAdsPlugin() {
    // The SDK outlives this manager (the next run of the game meets the same SDK, and its
    // manager may get this one's behaviour id): leave none of our handlers with it. One never
    // placed on an object never subscribed.
    if (id() == hb::BehaviourId{}) return;
    hb::AdSdk& sdk = hb::ad_sdk();
    // These removals mirror the subscriptions made in on_first_frame, InitializeInterstitialAds
    // and InitializeBannerAds. An event subscribed to there needs its line here, or the SDK keeps
    // a callback holding a pointer to a destroyed manager.
    sdk.initialised.remove_all(*this);
    hb::FullscreenAdEvents& i = sdk.fullscreen_events(FullscreenFormat::Interstitial);
    i.loaded.remove_all(*this);
    i.load_failed.remove_all(*this);
    i.display_failed.remove_all(*this);
    i.hidden.remove_all(*this);
    i.revenue_paid.remove_all(*this);
    hb::AdViewEvents& b = sdk.view_events(ViewFormat::Banner);
    b.loaded.remove_all(*this);
    b.load_failed.remove_all(*this);
    b.clicked.remove_all(*this);
    b.revenue_paid.remove_all(*this);
}

// Returns the stored manager if there is one and searches otherwise. A manager found by the search
// is stored and kept across loads here, because on_create does neither once _instance already
// points to that manager.
hb::Ref<GoogleAdsPlugin> GoogleAdsPlugin::Instance() {
    if (_instance) return _instance;
    hb::Ref<GoogleAdsPlugin> found = hb::find_behaviour<GoogleAdsPlugin>();
    if (!found) {
        // Left empty, so that the next call searches again.
        hb::log("Error");
        return {};
    }
    _instance = found;
    found->object().keep_across_loads();
    return found;
}

// There are three cases: with no manager stored, this one takes the place; if Instance() has
// already stored this one, nothing is left to do; if another is stored, this one's whole object is
// destroyed, not just the behaviour.
void GoogleAdsPlugin::on_create() {
    if (!_instance) {
        _instance = this;
        object().keep_across_loads();
    } else if (_instance.get() != this) {
        // A later scene's copy: gone before its first frame, so the SDK starts only once.
        object().destroy();
    }
}

// The subscription comes before initialise(), so the event cannot fire without a listener, and the
// key is set before the start that needs it.
void GoogleAdsPlugin::on_first_frame() {
    hb::ad_sdk().initialised.add(*this, [this](hb::SdkConfiguration c) { OnAdSdkInitialised(c); });
    hb::ad_sdk().set_sdk_key(build_settings::ad_sdk_key);
    hb::ad_sdk().initialise();
    call_later("LoadInterstitial", 1);
}

void GoogleAdsPlugin::OnAdSdkInitialised(const hb::SdkConfiguration&) {
    hb::log("Ad SDK initialised");
    InitializeInterstitialAds();
    InitializeBannerAds();
}

// The handlers are added before the load at the end, so that its result, success or failure, finds
// them in place.
void GoogleAdsPlugin::InitializeInterstitialAds() {
    hb::FullscreenAdEvents& e = hb::ad_sdk().fullscreen_events(FullscreenFormat::Interstitial);
    e.loaded.add(*this, [this](std::string unit, AdInfo info) { OnInterstitialLoadedEvent(unit, info); });
    e.load_failed.add(*this, [this](std::string unit, AdErrorInfo error) { OnInterstitialFailedEvent(unit, error); });
    e.display_failed.add(*this, [this](std::string unit, AdErrorInfo error, AdInfo info) {
        InterstitialFailedToDisplayEvent(unit, error, info);
    });
    e.hidden.add(*this, [this](std::string unit, AdInfo info) { OnInterstitialDismissedEvent(unit, info); });
    e.revenue_paid.add(*this, [this](std::string unit, AdInfo info) { OnInterstitialRevenuePaidEvent(unit, info); });
    LoadInterstitial();
}

void GoogleAdsPlugin::LoadInterstitial() {
    hb::ad_sdk().load(FullscreenFormat::Interstitial, kInterstitial);
}

void GoogleAdsPlugin::ShowInterstitial() {
    if (hb::ad_sdk().is_ready(FullscreenFormat::Interstitial, kInterstitial)) {
        hb::ad_sdk().show_fullscreen(FullscreenFormat::Interstitial, kInterstitial);
        return;
    }
    // The ad that loads now waits for the next request.
    LoadInterstitial();
}

// Resetting the counter makes the next run of failures start again at a delay of 2 seconds.
void GoogleAdsPlugin::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    hb::log("Interstitial loaded");
    interstitialRetryAttempt = 0;
}

void GoogleAdsPlugin::OnInterstitialFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++interstitialRetryAttempt;
    // The counter has already been raised, so the first failure gives 2^1 = 2 seconds and the
    // third 2^3 = 8. From the sixth on, min holds the exponent at 6: a seventh failure still waits
    // 2^6 = 64 seconds.
    double retryDelay = std::pow(2.0, std::min(6, interstitialRetryAttempt));
    hb::log("Interstitial failed to load with error code: " + code_name(errorInfo));
    call_later("LoadInterstitial", static_cast<float>(retryDelay));
}

// Loads again without a delay and leaves the retry counter alone, since that counts failed loads,
// not failed displays.
void GoogleAdsPlugin::InterstitialFailedToDisplayEvent(const std::string&, const AdErrorInfo& errorInfo,
                                                       const AdInfo&) {
    hb::log("Interstitial failed to display with error code: " + code_name(errorInfo));
    LoadInterstitial();
}

// Closing the ad is the cue to fetch the next one, so that a later ShowInterstitial can find it
// ready.
void GoogleAdsPlugin::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
    hb::log("Interstitial dismissed");
    LoadInterstitial();
}

void GoogleAdsPlugin::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo&) {
    hb::log("Interstitial revenue paid");
}

void GoogleAdsPlugin::SetintValue(int ValueInt) {
    RewardedInt = ValueInt;
}

// The handlers go in before create, because creating the banner also starts its loading. Making it
// visible is left to Showbanner.
void GoogleAdsPlugin::InitializeBannerAds() {
    hb::AdViewEvents& e = hb::ad_sdk().view_events(ViewFormat::Banner);
    e.loaded.add(*this, [this](std::string unit, AdInfo info) { OnBannerAdLoadedEvent(unit, info); });
    e.load_failed.add(*this, [this](std::string unit, AdErrorInfo error) { OnBannerAdFailedEvent(unit, error); });
    e.clicked.add(*this, [this](std::string unit, AdInfo info) { OnBannerAdClickedEvent(unit, info); });
    e.revenue_paid.add(*this, [this](std::string unit, AdInfo info) { OnBannerAdRevenuePaidEvent(unit, info); });
    // No background colour, and no retry of our own: the banner loads itself.
    hb::ad_sdk().create(ViewFormat::Banner, kBanner, hb::AdViewPosition::TopCenter);
}

void GoogleAdsPlugin::Showbanner() {
    hb::ad_sdk().show_view(ViewFormat::Banner, kBanner);
}

void GoogleAdsPlugin::HideBanner() {
    hb::ad_sdk().hide(ViewFormat::Banner, kBanner);
}

void GoogleAdsPlugin::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    hb::log("Banner ad loaded");
}

void GoogleAdsPlugin::OnBannerAdFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    hb::log("Banner ad failed to load with error code: " + code_name(errorInfo));
}

void GoogleAdsPlugin::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {
    hb::log("Banner ad clicked");
}

void GoogleAdsPlugin::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    hb::log("Banner ad revenue paid");
}
