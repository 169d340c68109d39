/*
 * Drives the ad test screen from button clicks and SDK events. The first frame wires the buttons
 * and starts the SDK; the initialised event then sets up all five formats. The three full-screen
 * formats share one set of steps, load, show, loaded, load_failed, display_failed and dismissed,
 * which work on a Fullscreen record saying which unit, label, counter and delayed call to use.
 * Their thin named handlers merely choose the record. The banner and the MREC are created once,
 * and afterwards their toggles show or hide them according to a flag for each.
 */
#include "ads/home_screen.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The screen is delivered unconfigured: whoever tries the ads enters the real values here.
constexpr const char* SdkKey = "ENTER_YOUR_SDK_KEY_HERE";
constexpr const char* InterstitialAdUnitId = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
constexpr const char* RewardedAdUnitId = "ENTER_REWARDED_AD_UNIT_ID_HERE";
constexpr const char* RewardedInterstitialAdUnitId = "ENTER_REWARDED_INTERSTITIAL_AD_UNIT_ID_HERE";
constexpr const char* BannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";
constexpr const char* MRecAdUnitId = "ENTER_MREC_AD_UNIT_ID_HERE";

// An event subscription that runs one of the screen's handlers.
template <class... Args> auto handler(HomeScreen* self, void (HomeScreen::*fn)(const Args&...)) {
    // Args is deduced from the handler's parameters, so one template serves handlers of different
    // lengths: OnSdkInitialized gives one argument, while OnRewardedAdReceivedRewardEvent gives a
    // string, an AdReward and an AdInfo. The lambda takes its arguments by value and passes them
    // on by const reference.
    return [self, fn](Args... args) { (self->*fn)(args...); };
}

// Makes a std::string of the name, so that it can be joined with + both in the status line and in
// the log.
std::string code_name(const hb::AdErrorInfo& errorInfo) {
    return std::string(hb::error_code_name(errorInfo.code));
}

// The text label among a toggle button's children (the button's own object first).
hb::TextLabel caption_of(hb::Button button) {
    std::vector<hb::SceneObject> todo{button.object()};
    while (!todo.empty()) {
        // Copied out before the erase, which would otherwise leave nothing to examine.
        hb::SceneObject o = todo.front();
        todo.erase(todo.begin());
        if (o.text_label()) return o.text_label();
        for (hb::SceneObject c : o.children())
            todo.push_back(c);
    }
    // Reached when neither the button's object nor anything below it has a label; the result is
    // then an empty label.
    return {};
}

} // namespace

// The values follow the order of the fields in Fullscreen: format, unit id, status label, retry
// counter, delayed-call name, log word. Label and counter are pointers to members, because these
// records are static and belong to no particular screen; the shared steps apply them to the
// current one with this->*.
const HomeScreen::Fullscreen HomeScreen::interstitial{
    hb::FullscreenFormat::Interstitial,    InterstitialAdUnitId, &HomeScreen::interstitialStatusText,
    &HomeScreen::interstitialRetryAttempt, "LoadInterstitial",   "Interstitial"};
// The delayed-call name has to lead back to this same record: LoadRewardedAd calls load(rewarded).
// Another format's name here would make a failed rewarded load retry the wrong ad.
const HomeScreen::Fullscreen HomeScreen::rewarded{
    hb::FullscreenFormat::Rewarded,    RewardedAdUnitId, &HomeScreen::rewardedStatusText,
    &HomeScreen::rewardedRetryAttempt, "LoadRewardedAd", "Rewarded ad"};
// Has its own counter, so its failures do not lengthen the other formats' delays. With two
// failures here and none for rewarded, the next failed load waits 8 seconds here but 2 seconds
// there.
const HomeScreen::Fullscreen HomeScreen::rewarded_interstitial{hb::FullscreenFormat::RewardedInterstitial,
                                                               RewardedInterstitialAdUnitId,
                                                               &HomeScreen::rewardedInterstitialStatusText,
                                                               &HomeScreen::rewardedInterstitialRetryAttempt,
                                                               "LoadRewardedInterstitialAd",
                                                               "Rewarded interstitial ad"};

void HomeScreen::describe(hb::Describe<HomeScreen>& d) {
    d.field("showInterstitialButton", &HomeScreen::showInterstitialButton);
    d.field("showRewardedButton", &HomeScreen::showRewardedButton);
    d.field("showRewardedInterstitialButton", &HomeScreen::showRewardedInterstitialButton);
    d.field("showBannerButton", &HomeScreen::showBannerButton);
    d.field("showMRecButton", &HomeScreen::showMRecButton);
    d.field("mediationDebuggerButton", &HomeScreen::mediationDebuggerButton);
    d.field("interstitialStatusText", &HomeScreen::interstitialStatusText);
    d.field("rewardedStatusText", &HomeScreen::rewardedStatusText);
    d.field("rewardedInterstitialStatusText", &HomeScreen::rewardedInterstitialStatusText);
    d.hidden("isBannerShowing", &HomeScreen::isBannerShowing);
    d.hidden("isMRecShowing", &HomeScreen::isMRecShowing);
    d.hidden("interstitialRetryAttempt", &HomeScreen::interstitialRetryAttempt);
    d.hidden("rewardedRetryAttempt", &HomeScreen::rewardedRetryAttempt);
    d.hidden("rewardedInterstitialRetryAttempt", &HomeScreen::rewardedInterstitialRetryAttempt);
    // The retries run these by name after their delay.
    d.op("LoadInterstitial", &HomeScreen::LoadInterstitial);
    // Must be spelled exactly as in the load_operation of the matching Fullscreen record, since
    // that string is what load_failed hands to call_later.
    d.op("LoadRewardedAd", &HomeScreen::LoadRewardedAd);
    d.op("LoadRewardedInterstitialAd", &HomeScreen::LoadRewardedInterstitialAd);
}

// Uses the buttons straight away, so they have to be in place before the first frame. Clicks and
// SDK events both end up in this object's methods, apart from the mediation debugger button, which
// goes directly to the SDK.
void HomeScreen::on_first_frame() {
    showInterstitialButton.add_click_listener(*this, [this] { ShowInterstitial(); });
    showRewardedButton.add_click_listener(*this, [this] { ShowRewardedAd(); });
    showRewardedInterstitialButton.add_click_listener(*this, [this] { ShowRewardedInterstitialAd(); });
    showBannerButton.add_click_listener(*this, [this] { ToggleBannerVisibility(); });
    showMRecButton.add_click_listener(*this, [this] { ToggleMRecVisibility(); });
    mediationDebuggerButton.add_click_listener(*this, [] { hb::ad_sdk().show_mediation_debugger(); });

    // Nothing loads before the SDK says it is ready.
    hb::ad_sdk().initialised.add(*this, handler(this, &HomeScreen::OnSdkInitialized));
    // Key and subscription both come before initialise(): the start needs the key, and its event
    // needs a listener.
    hb::ad_sdk().set_sdk_key(SdkKey);
    hb::ad_sdk().initialise();
}

// The first three calls each subscribe and request an ad; the last two subscribe and create a
// view, which stays hidden until its toggle is pressed.
void HomeScreen::OnSdkInitialized(const hb::SdkConfiguration&) {
    hb::log("Ad SDK initialised");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeRewardedInterstitialAds();
    InitializeBannerAds();
    InitializeMRecAds();
}

// Full-screen formats.

void HomeScreen::load(const Fullscreen& f) {
    (this->*f.status).set_text("Loading...");
    // The status is set before the request, so that whatever answer arrives replaces "Loading..."
    // and is not overwritten by it. The answer comes through the loaded or load_failed event of
    // the format.
    hb::ad_sdk().load(f.format, f.ad_unit_id);
}

// Asks the SDK at the moment of the click instead of trusting the status line, so no ready flag
// has to be kept up to date here.
void HomeScreen::show(const Fullscreen& f) {
    if (hb::ad_sdk().is_ready(f.format, f.ad_unit_id)) {
        (this->*f.status).set_text("Showing");
        // If the display fails after all, display_failed starts a new load, and "Showing" gives
        // way to "Loading...".
        hb::ad_sdk().show_fullscreen(f.format, f.ad_unit_id);
    } else {
        // No load is asked for: the format is already loading or waiting for its retry.
        (this->*f.status).set_text("Ad not ready");
    }
}

// Ends a run of failures: with the counter back at 0, the next failed load waits 2 seconds again,
// however long the last delay was.
void HomeScreen::loaded(const Fullscreen& f) {
    (this->*f.status).set_text("Loaded");
    hb::log(std::string(f.log_word) + " loaded");
    this->*f.retry_attempt = 0;
}

void HomeScreen::load_failed(const Fullscreen& f, const hb::AdErrorInfo& errorInfo) {
    // A reference to the screen's own counter for this format, so the increment lasts until the
    // next failure or a successful load.
    int& attempt = this->*f.retry_attempt;
    ++attempt;
    // With the counter going from 4 to 5, the delay is 2^5 = 32 seconds and the status line ends
    // in "Retrying in 32s...". From the sixth failure on, min keeps the exponent at 6 and the
    // delay at 64. These powers of two are exact, so the casts to int and float lose nothing and
    // the text agrees with the real wait.
    double retryDelay = std::pow(2.0, std::min(6, attempt));
    (this->*f.status)
        .set_text("Load failed: " + code_name(errorInfo) + "\nRetrying in " +
                  hb::to_decimal(static_cast<int>(retryDelay)) + "s...");
    hb::log(std::string(f.log_word) + " failed to load with error code: " + code_name(errorInfo));
    // Runs the format's Load method by name, which calls load() with the same record and so puts
    // the status back to "Loading...".
    call_later(f.load_operation, static_cast<float>(retryDelay));
}

// Loads at once, without a delay and without touching the counter, which counts failed loads. The
// error code appears just in the log, because load() immediately sets the status to "Loading...".
void HomeScreen::display_failed(const Fullscreen& f, const hb::AdErrorInfo& errorInfo) {
    hb::log(std::string(f.log_word) + " failed to display with error code: " + code_name(errorInfo));
    load(f);
}

// Fetches a replacement as soon as the ad is closed, which also moves the status line on from
// "Showing".
void HomeScreen::dismissed(const Fullscreen& f) {
    hb::log(std::string(f.log_word) + " dismissed");
    load(f);
}

// Subscribes before the first load, so that its outcome is not missed. The events belong to one
// format, which is why the handlers can ignore the unit id and name their record directly.
void HomeScreen::InitializeInterstitialAds() {
    hb::FullscreenAdEvents& e = hb::ad_sdk().fullscreen_events(hb::FullscreenFormat::Interstitial);
    e.loaded.add(*this, handler(this, &HomeScreen::OnInterstitialLoadedEvent));
    e.load_failed.add(*this, handler(this, &HomeScreen::OnInterstitialFailedEvent));
    e.display_failed.add(*this, handler(this, &HomeScreen::InterstitialFailedToDisplayEvent));
    e.hidden.add(*this, handler(this, &HomeScreen::OnInterstitialDismissedEvent));
    e.revenue_paid.add(*this, handler(this, &HomeScreen::OnInterstitialRevenuePaidEvent));
    LoadInterstitial();
}
// Serves both the first load and the delayed retries. After a dismissal or a failed display, the
// shared steps call load() themselves.
void HomeScreen::LoadInterstitial() {
    load(interstitial);
}
void HomeScreen::ShowInterstitial() {
    show(interstitial);
}
void HomeScreen::OnInterstitialLoadedEvent(const std::string&, const hb::AdInfo&) {
    loaded(interstitial);
}
void HomeScreen::OnInterstitialFailedEvent(const std::string&, const hb::AdErrorInfo& errorInfo) {
    load_failed(interstitial, errorInfo);
}
// The parameters must keep the order unit, error, info, because handler() builds the callback's
// signature from them.
void HomeScreen::InterstitialFailedToDisplayEvent(const std::string&, const hb::AdErrorInfo& errorInfo,
                                                  const hb::AdInfo&) {
    display_failed(interstitial, errorInfo);
}
void HomeScreen::OnInterstitialDismissedEvent(const std::string&, const hb::AdInfo&) {
    dismissed(interstitial);
}
// Written to the log alone; the status line and the retry counter stay as they are.
void HomeScreen::OnInterstitialRevenuePaidEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Interstitial revenue paid");
}

// Listens to three events more than the interstitial does: displayed, clicked and received_reward.
// Those three are just logged, while the load, failure and dismissal events drive the shared
// steps.
void HomeScreen::InitializeRewardedAds() {
    hb::FullscreenAdEvents& e = hb::ad_sdk().fullscreen_events(hb::FullscreenFormat::Rewarded);
    e.loaded.add(*this, handler(this, &HomeScreen::OnRewardedAdLoadedEvent));
    e.load_failed.add(*this, handler(this, &HomeScreen::OnRewardedAdFailedEvent));
    e.display_failed.add(*this, handler(this, &HomeScreen::OnRewardedAdFailedToDisplayEvent));
    e.displayed.add(*this, handler(this, &HomeScreen::OnRewardedAdDisplayedEvent));
    e.clicked.add(*this, handler(this, &HomeScreen::OnRewardedAdClickedEvent));
    e.hidden.add(*this, handler(this, &HomeScreen::OnRewardedAdDismissedEvent));
    e.received_reward.add(*this, handler(this, &HomeScreen::OnRewardedAdReceivedRewardEvent));
    e.revenue_paid.add(*this, handler(this, &HomeScreen::OnRewardedAdRevenuePaidEvent));
    LoadRewardedAd();
}
void HomeScreen::LoadRewardedAd() {
    load(rewarded);
}
void HomeScreen::ShowRewardedAd() {
    show(rewarded);
}
void HomeScreen::OnRewardedAdLoadedEvent(const std::string&, const hb::AdInfo&) {
    loaded(rewarded);
}
void HomeScreen::OnRewardedAdFailedEvent(const std::string&, const hb::AdErrorInfo& errorInfo) {
    load_failed(rewarded, errorInfo);
}
void HomeScreen::OnRewardedAdFailedToDisplayEvent(const std::string&, const hb::AdErrorInfo& errorInfo,
                                                  const hb::AdInfo&) {
    display_failed(rewarded, errorInfo);
}
// The status line needs no change, as show() set it to "Showing" before asking the SDK for the ad.
void HomeScreen::OnRewardedAdDisplayedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded ad displayed");
}
void HomeScreen::OnRewardedAdClickedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded ad clicked");
}
// The next load hangs on the dismissal, not on the reward, so an ad closed without a reward is
// replaced too.
void HomeScreen::OnRewardedAdDismissedEvent(const std::string&, const hb::AdInfo&) {
    dismissed(rewarded);
}
// Logs that a reward came but does not use its contents; nothing is granted on this screen.
void HomeScreen::OnRewardedAdReceivedRewardEvent(const std::string&, const hb::AdReward&, const hb::AdInfo&) {
    hb::log("Rewarded ad received reward");
}
void HomeScreen::OnRewardedAdRevenuePaidEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded ad revenue paid");
}

// Subscribes to the same eight kinds of event as the rewarded format, but on this format's own
// event set, so the two do not receive each other's events.
void HomeScreen::InitializeRewardedInterstitialAds() {
    hb::FullscreenAdEvents& e = hb::ad_sdk().fullscreen_events(hb::FullscreenFormat::RewardedInterstitial);
    e.loaded.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdLoadedEvent));
    e.load_failed.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdFailedEvent));
    e.display_failed.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdFailedToDisplayEvent));
    e.displayed.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdDisplayedEvent));
    e.clicked.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdClickedEvent));
    e.hidden.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdDismissedEvent));
    e.received_reward.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdReceivedRewardEvent));
    e.revenue_paid.add(*this, handler(this, &HomeScreen::OnRewardedInterstitialAdRevenuePaidEvent));
    LoadRewardedInterstitialAd();
}
// Called by name after a failed load, as well as directly for the first one.
void HomeScreen::LoadRewardedInterstitialAd() {
    load(rewarded_interstitial);
}
void HomeScreen::ShowRewardedInterstitialAd() {
    show(rewarded_interstitial);
}
void HomeScreen::OnRewardedInterstitialAdLoadedEvent(const std::string&, const hb::AdInfo&) {
    loaded(rewarded_interstitial);
}
// Raises rewardedInterstitialRetryAttempt through the record and leaves the counters of the other
// two formats alone.
void HomeScreen::OnRewardedInterstitialAdFailedEvent(const std::string&, const hb::AdErrorInfo& errorInfo) {
    load_failed(rewarded_interstitial, errorInfo);
}
void HomeScreen::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&, const hb::AdErrorInfo& errorInfo,
                                                              const hb::AdInfo&) {
    display_failed(rewarded_interstitial, errorInfo);
}
void HomeScreen::OnRewardedInterstitialAdDisplayedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded interstitial ad displayed");
}
void HomeScreen::OnRewardedInterstitialAdClickedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded interstitial ad clicked");
}
// Replaces the ad whether or not a reward was received before it closed.
void HomeScreen::OnRewardedInterstitialAdDismissedEvent(const std::string&, const hb::AdInfo&) {
    dismissed(rewarded_interstitial);
}
void HomeScreen::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const hb::AdReward&,
                                                             const hb::AdInfo&) {
    hb::log("Rewarded interstitial ad received reward");
}
void HomeScreen::OnRewardedInterstitialAdRevenuePaidEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Rewarded interstitial ad revenue paid");
}

// View formats: created once, hidden at first, shown and hidden by their toggles. They do
// not retry.

void HomeScreen::InitializeBannerAds() {
    // The handlers are in place before create, so that the result of the banner's first load
    // reaches them.
    hb::AdViewEvents& e = hb::ad_sdk().view_events(hb::ViewFormat::Banner);
    e.loaded.add(*this, handler(this, &HomeScreen::OnBannerAdLoadedEvent));
    e.load_failed.add(*this, handler(this, &HomeScreen::OnBannerAdFailedEvent));
    e.clicked.add(*this, handler(this, &HomeScreen::OnBannerAdClickedEvent));
    e.revenue_paid.add(*this, handler(this, &HomeScreen::OnBannerAdRevenuePaidEvent));
    hb::ad_sdk().create(hb::ViewFormat::Banner, BannerAdUnitId, hb::AdViewPosition::TopCenter);
    // Follows create, because it refers to the view made there by format and unit id.
    hb::ad_sdk().set_background_color(hb::ViewFormat::Banner, BannerAdUnitId, hb::Color{0, 0, 0, 1});
}

// The flag starts as false, matching the hidden banner, so the first press shows it and changes
// the caption to "Hide Banner". It records what the toggle last asked for, not whether an ad has
// loaded: a press before any ad arrives still flips it.
void HomeScreen::ToggleBannerVisibility() {
    if (isBannerShowing) {
        hb::ad_sdk().hide(hb::ViewFormat::Banner, BannerAdUnitId);
        caption_of(showBannerButton).set_text("Show Banner");
    } else {
        hb::ad_sdk().show_view(hb::ViewFormat::Banner, BannerAdUnitId);
        caption_of(showBannerButton).set_text("Hide Banner");
    }
    // Flipped after both branches, since the test above needs the state from before the press.
    isBannerShowing = !isBannerShowing;
}

void HomeScreen::OnBannerAdLoadedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Banner ad loaded");
}
// Leaves flag and caption alone, so the toggle keeps its meaning when a load fails.
void HomeScreen::OnBannerAdFailedEvent(const std::string&, const hb::AdErrorInfo& errorInfo) {
    hb::log("Banner ad failed to load with error code: " + code_name(errorInfo));
}
void HomeScreen::OnBannerAdClickedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Banner ad clicked");
}
void HomeScreen::OnBannerAdRevenuePaidEvent(const std::string&, const hb::AdInfo&) {
    hb::log("Banner ad revenue paid");
}

// Placed at the bottom centre, away from the banner at the top centre, so both can be visible
// together.
void HomeScreen::InitializeMRecAds() {
    hb::AdViewEvents& e = hb::ad_sdk().view_events(hb::ViewFormat::MRec);
    e.loaded.add(*this, handler(this, &HomeScreen::OnMRecAdLoadedEvent));
    e.load_failed.add(*this, handler(this, &HomeScreen::OnMRecAdFailedEvent));
    e.clicked.add(*this, handler(this, &HomeScreen::OnMRecAdClickedEvent));
    e.revenue_paid.add(*this, handler(this, &HomeScreen::OnMRecAdRevenuePaidEvent));
    hb::ad_sdk().create(hb::ViewFormat::MRec, MRecAdUnitId, hb::AdViewPosition::BottomCenter);
}

// Works like the banner's toggle but with its own flag, unit and button, so neither press affects
// the other view. From the hidden state, one press gives a shown view and "Hide MREC", and a
// second restores "Show MREC".
void HomeScreen::ToggleMRecVisibility() {
    if (isMRecShowing) {
        hb::ad_sdk().hide(hb::ViewFormat::MRec, MRecAdUnitId);
        caption_of(showMRecButton).set_text("Show MREC");
    } else {
        hb::ad_sdk().show_view(hb::ViewFormat::MRec, MRecAdUnitId);
        caption_of(showMRecButton).set_text("Hide MREC");
    }
    isMRecShowing = !isMRecShowing;
}

void HomeScreen::OnMRecAdLoadedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("MRec ad loaded");
}
// Logs the error code and schedules nothing; the toggle's state stays as it was.
void HomeScreen::OnMRecAdFailedEvent(const std::string&, const hb::AdErrorInfo& errorInfo) {
    hb::log("MRec ad failed to load with error code: " + code_name(errorInfo));
}
void HomeScreen::OnMRecAdClickedEvent(const std::string&, const hb::AdInfo&) {
    hb::log("MRec ad clicked");
}
void HomeScreen::OnMRecAdRevenuePaidEvent(const std::string&, const hb::AdInfo&) {
    hb::log("MRec ad revenue paid");
}
