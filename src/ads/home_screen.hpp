#pragma once
#include <string>

#include "platform/platform.hpp"

// The ad test screen: every format of the ad SDK tried by hand. Each full-screen format
// (interstitial, rewarded, rewarded interstitial) has a show button and a status line
// (loading, loaded, failed with the retry delay, showing, not ready) and keeps one ad
// loaded, retrying failed loads after 2, 4, 8, 16, 32, then 64 s. The banner and the MREC
// have one toggle button each, whose caption says what the next press does. The game's
// own ads go through the ad manager, not through this screen.
class HomeScreen : public hb::Behaviour {
public:
    static void describe(hb::Describe<HomeScreen>& d);

    void on_first_frame() override;

    hb::Button showInterstitialButton;
    hb::Button showRewardedButton;
    hb::Button showRewardedInterstitialButton;
    hb::Button showBannerButton; // its caption is the text label among its children
    hb::Button showMRecButton;   // likewise
    hb::Button mediationDebuggerButton;
    hb::TextLabel interstitialStatusText;
    hb::TextLabel rewardedStatusText;
    hb::TextLabel rewardedInterstitialStatusText;

private:
    // What the three full-screen formats share: each runs the same steps on its own unit,
    // status line, retry counter, delayed-call name and log word.
    struct Fullscreen {
        hb::FullscreenFormat format;
        const char* ad_unit_id;
        hb::TextLabel HomeScreen::*status;
        int HomeScreen::*retry_attempt;
        const char* load_operation;
        const char* log_word;
    };
    static const Fullscreen interstitial, rewarded, rewarded_interstitial;

    void OnSdkInitialized(const hb::SdkConfiguration& configuration);

    void InitializeInterstitialAds();
    void LoadInterstitial();
    void ShowInterstitial();
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo,
                                          const hb::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    void InitializeRewardedAds();
    void LoadRewardedAd();
    void ShowRewardedAd();
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo,
                                          const hb::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const hb::AdReward& reward,
                                         const hb::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    void InitializeRewardedInterstitialAds();
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void OnRewardedInterstitialAdLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo,
                                                      const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdDisplayedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdClickedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdDismissedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& adUnitId, const hb::AdReward& reward,
                                                     const hb::AdInfo& adInfo);
    void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    void InitializeBannerAds();
    void ToggleBannerVisibility();
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    void InitializeMRecAds();
    void ToggleMRecVisibility();
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnMRecAdFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    // The shared steps of the full-screen formats.
    void load(const Fullscreen& f);
    void show(const Fullscreen& f);
    void loaded(const Fullscreen& f);
    void load_failed(const Fullscreen& f, const hb::AdErrorInfo& errorInfo);
    void display_failed(const Fullscreen& f, const hb::AdErrorInfo& errorInfo);
    void dismissed(const Fullscreen& f);

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
};
