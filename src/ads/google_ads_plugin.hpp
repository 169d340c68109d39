#pragma once
// The ad manager: the one behaviour through which the game shows ads. The first one created
// lives for the whole process (later copies destroy themselves before their first frame);
// it initialises the ad SDK, keeps one interstitial loaded (retrying failed loads after 2,
// 4, 8 ... up to 64 seconds) and creates the banner at the top centre. Callers reach it
// through `Instance()` and skip their request when it yields none.
#include <string>

#include "platform/platform.hpp"

class GoogleAdsPlugin : public hb::Behaviour {
public:
    static void describe(hb::Describe<GoogleAdsPlugin>& d);
    ~GoogleAdsPlugin() override;

    // The ad manager of the process, found in the loaded scenes if need be; empty (and
    // "Error" logged) when there is none.
    static hb::Ref<GoogleAdsPlugin> Instance();

    void on_create() override;
    void on_first_frame() override;

    void ShowInterstitial();
    void LoadInterstitial();
    void InitializeInterstitialAds();
    void SetintValue(int ValueInt);
    void Showbanner();
    void HideBanner();

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo,
                                          const hb::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);

    bool isBannerShowing = false;
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0; // load failures since the last successful load
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    int RewardedInt = 0;
    bool GamePlay = false;

    static hb::Ref<GoogleAdsPlugin> _instance;

private:
    void OnAdSdkInitialised(const hb::SdkConfiguration& configuration);
    void InitializeBannerAds();
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const hb::AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const hb::AdInfo& adInfo);
};
