// The ad manager against the recording ad SDK: start-up, the interstitial's loading and
// retries, showing, the banner, the one manager per process and the accessor.
#include "ads/google_ads_plugin.hpp"
#include "build_settings.hpp"
#include "support/coded_scenes.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

const std::string kUnit = build_settings::interstitial_ad_unit_id;
const std::string kBanner = build_settings::banner_ad_unit_id;

// The recording SDK answers nothing by itself: a test raises the SDK's events by hand and then
// reads ads.calls, which holds one line per request in the order made.
class AdManager : public RuntimeFixture {
protected:
    // Only attaches the component. Its creation waits for start(), so a test can look at a manager
    // that exists but has not been created.
    GoogleAdsPlugin* make_manager() {
        SceneObject o = object("AdManager");
        return add<GoogleAdsPlugin>(o);
    }
    // A manager past its first frame, the delayed first load and the SDK's initialisation.
    void ready() {
        manager = make_manager();
        start();
        // One first frame and the 60 frames up to the delayed load, so that load is recorded here
        // and cleared below instead of turning up in a test's counts.
        frames(61);
        ads.initialised.raise({});
        ads.calls.clear();
    }
    FullscreenAdEvents& interstitial() { return ads.fullscreen_events(FullscreenFormat::Interstitial); }
    int loads() const { return count(ads.calls, "interstitial.load " + kUnit); }
    // Frames until the next interstitial load request, or -1 within `limit` frames.
    int frames_to_next_load(int limit = 5000) {
        // Loads are compared with the count on entry, so earlier requests need not be cleared
        // first. The default limit leaves room for the longest retry: 64 s is 3840 frames at 60 a
        // second.
        int before = loads();
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (loads() > before) return f;
        }
        return -1;
    }

    GoogleAdsPlugin* manager = nullptr;
};

TEST_F(AdManager, FirstFrameInitialisesTheSdkAndLoadsASecondLater) {
    manager = make_manager();
    start();
    // Registering itself and marking its object as kept both happen at creation, before the first
    // frame. The SDK calls wait for that frame.
    EXPECT_EQ(GoogleAdsPlugin::_instance.get(), manager);
    EXPECT_TRUE(data(manager->object()).kept);
    frame();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"sdk.set_key", "sdk.initialise"}));
    EXPECT_EQ(ads.sdk_key, build_settings::ad_sdk_key);
    // Sixty frames are one second, counted from the first frame.
    EXPECT_EQ(frames_to_next_load(), 60);
}

TEST_F(AdManager, InitialisationSetsUpTheInterstitialAndTheBanner) {
    manager = make_manager();
    start();
    frame();
    // Drops the key and initialise calls, so the list below holds just what the initialised event
    // causes.
    ads.calls.clear();
    ads.initialised.raise({});
    EXPECT_TRUE(logged("Ad SDK initialised"));
    EXPECT_EQ(ads.calls,
              (std::vector<std::string>{"interstitial.load " + kUnit, "banner.create " + kBanner + " top_center"}));
    // Both loads near start-up happen: the delayed one follows.
    EXPECT_GT(frames_to_next_load(100), 0);
}

TEST_F(AdManager, FailedLoadsRetryAfterGrowingDelays) {
    ready();
    // The delay is 2 to the power of the failure count, with the exponent held at 6: the first
    // failure waits 2 s, the sixth 64 s and the seventh 64 s again.
    for (int delay : {2, 4, 8, 16, 32, 64, 64}) {
        interstitial().load_failed.raise(kUnit, {AdErrorCode::NoFill, "no fill"});
        EXPECT_NEAR(frames_to_next_load(), delay * 60, 1) << delay;
    }
    // The count itself is not capped. It goes on to 7 while the delay stays at 64 s.
    EXPECT_EQ(manager->interstitialRetryAttempt, 7);
    EXPECT_EQ(count(rt->log_lines(), "Interstitial failed to load with error code: NoFill"), 7);

    interstitial().loaded.raise(kUnit, {kUnit, "network"});
    EXPECT_TRUE(logged("Interstitial loaded"));
    EXPECT_EQ(manager->interstitialRetryAttempt, 0);
    interstitial().load_failed.raise(kUnit, {AdErrorCode::NetworkTimeout, ""});
    EXPECT_TRUE(logged("Interstitial failed to load with error code: NetworkTimeout"));
    // The successful load reset the count, so this failure is a first one again and waits 2 s, or
    // 120 frames.
    EXPECT_NEAR(frames_to_next_load(), 120, 1);
}

TEST_F(AdManager, ShowInterstitialShowsAReadyAdOrAsksForOne) {
    ready();
    manager->ShowInterstitial();
    // With no ad ready the call shows nothing and requests a load instead. It does not remember
    // that a show was wanted.
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"interstitial.ready " + kUnit, "interstitial.load " + kUnit}));
    ads.calls.clear();
    interstitial().loaded.raise(kUnit, {});
    EXPECT_TRUE(ads.calls.empty()); // a loaded ad waits for the next request
    // Raising the loaded event only runs the handlers. Readiness is a separate flag of the
    // recording SDK and has to be set by hand.
    ads.ready[static_cast<int>(FullscreenFormat::Interstitial)] = true;
    manager->ShowInterstitial();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"interstitial.ready " + kUnit, "interstitial.show " + kUnit}));
}

TEST_F(AdManager, ClosedOrUndisplayedAdsReloadAtOnceWithoutTouchingTheCount) {
    ready();
    // No frame runs after these three failures, so their retries stay pending and each load
    // recorded below comes straight from an event handler.
    for (int k = 0; k < 3; ++k)
        interstitial().load_failed.raise(kUnit, {AdErrorCode::NoFill, ""});
    ads.calls.clear();

    interstitial().hidden.raise(kUnit, {});
    EXPECT_TRUE(logged("Interstitial dismissed"));
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"interstitial.load " + kUnit}));

    interstitial().display_failed.raise(kUnit, {AdErrorCode::AdDisplayFailed, ""}, {});
    EXPECT_TRUE(logged("Interstitial failed to display with error code: AdDisplayFailed"));
    // One load from the closed ad and one from the ad that could not be displayed.
    EXPECT_EQ(loads(), 2);

    interstitial().revenue_paid.raise(kUnit, {});
    EXPECT_TRUE(logged("Interstitial revenue paid"));
    EXPECT_EQ(ads.calls.size(), 2u);
    // Still the three failures from above. The next failed load would therefore wait 16 s, not 2
    // s.
    EXPECT_EQ(manager->interstitialRetryAttempt, 3);
}

TEST_F(AdManager, ARetryScheduledInAPauseWaitsForPlayToResume) {
    ready();
    set_time_scale(0);
    interstitial().load_failed.raise(kUnit, {AdErrorCode::NoNetwork, ""});
    // 600 frames are ten seconds, five times the 2 s delay, yet nothing loads while the time scale
    // is 0.
    EXPECT_EQ(frames_to_next_load(600), -1);
    set_time_scale(1);
    // The whole 120 frames are still to come, so the pause used up none of the delay.
    EXPECT_NEAR(frames_to_next_load(), 120, 1);
}

TEST_F(AdManager, TheBannerIsShownAndHiddenAndItsEventsLogged) {
    ready();
    manager->Showbanner();
    manager->HideBanner();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"banner.show " + kBanner, "banner.hide " + kBanner}));
    AdViewEvents& banner = ads.view_events(ViewFormat::Banner);
    banner.loaded.raise(kBanner, {});
    banner.load_failed.raise(kBanner, {AdErrorCode::NoFill, ""});
    banner.clicked.raise(kBanner, {});
    banner.revenue_paid.raise(kBanner, {});
    for (const char* line : {"Banner ad loaded", "Banner ad failed to load with error code: NoFill",
                             "Banner ad clicked", "Banner ad revenue paid"})
        EXPECT_TRUE(logged(line)) << line;
    EXPECT_EQ(ads.calls.size(), 2u); // the banner is never retried by the manager
}

TEST_F(AdManager, SetintValueStoresTheValue) {
    ready();
    // A negative value shows that nothing is clamped.
    manager->SetintValue(-7);
    EXPECT_EQ(manager->RewardedInt, -7);
}

TEST_F(AdManager, ALaterScenesManagerGivesWayToTheFirst) {
    CodedScenes scenes;
    GoogleAdsPlugin* second = nullptr;
    SceneObject second_object;
    // The builders run when their scene is loaded, which is when manager and second get their
    // values.
    scenes.add("First", [&] { manager = make_manager(); });
    scenes.add("Second", [&] {
        second_object = object("AdManager");
        second = add<GoogleAdsPlugin>(second_object);
    });
    rt->set_scene_source(&scenes);
    std::string error;
    ASSERT_TRUE(rt->load_now("First", error)) << error;
    // Gets the delayed first load out of the way, so the retry scheduled below is the one timer
    // left pending.
    frames(61);
    ads.initialised.raise({});
    interstitial().load_failed.raise(kUnit, {AdErrorCode::NoFill, ""});
    // Uses up 30 of the retry's 120 frames, which leaves the 90 expected after the scene change.
    frames(30);

    ASSERT_TRUE(rt->load_now("Second", error)) << error;
    // The pointer is only compared with null. Its object is already gone, so it must not be
    // dereferenced.
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second_object); // gone in its creation moment
    EXPECT_EQ(GoogleAdsPlugin::_instance.get(), manager);
    EXPECT_TRUE(GoogleAdsPlugin::_instance);
    // The first manager's pending retry carries on across the load.
    EXPECT_NEAR(frames_to_next_load(), 90, 1);
    // The calls are not cleared in this test, so the count covers both managers: the second one
    // never started the SDK.
    EXPECT_EQ(count(ads.calls, "sdk.initialise"), 1);
    EXPECT_EQ(count(ads.calls, "sdk.set_key"), 1);
    interstitial().load_failed.raise(kUnit, {AdErrorCode::NoFill, ""});
    // One failure before the scene change and one after it, both counted by the same manager.
    EXPECT_EQ(manager->interstitialRetryAttempt, 2);
    interstitial().loaded.raise(kUnit, {});
    // A second subscribed manager would have logged the line twice.
    EXPECT_EQ(count(rt->log_lines(), "Interstitial loaded"), 1);
}

// The SDK outlives a run of the game; the next run's manager may get the same behaviour id.
// The old manager must leave no handler behind that the SDK could still call.
TEST_F(AdManager, TheNextRunsManagerAloneHearsTheSdk) {
    ready();
    // Leaves the first run with a retry pending and its handlers subscribed when the runtime is
    // replaced.
    interstitial().load_failed.raise(kUnit, {AdErrorCode::NoFill, ""});
    make_runtime();
    manager = make_manager();
    start();
    frame();
    ads.calls.clear();
    ads.initialised.raise({});
    EXPECT_EQ(count(rt->log_lines(), "Ad SDK initialised"), 1);
    // A handler left from the first run would show up here as a repeated load or banner creation.
    EXPECT_EQ(ads.calls,
              (std::vector<std::string>{"interstitial.load " + kUnit, "banner.create " + kBanner + " top_center"}));
    interstitial().loaded.raise(kUnit, {});
    EXPECT_EQ(count(rt->log_lines(), "Interstitial loaded"), 1);
    ads.view_events(ViewFormat::Banner).clicked.raise(kBanner, {});
    EXPECT_EQ(count(rt->log_lines(), "Banner ad clicked"), 1);
}

TEST_F(AdManager, InstanceWithoutAManagerLogsErrorAndSearchesAgainNextTime) {
    EXPECT_FALSE(GoogleAdsPlugin::Instance());
    EXPECT_FALSE(GoogleAdsPlugin::Instance());
    // One line for each call: a failed search is not remembered, so the second call searches
    // again.
    EXPECT_EQ(count(rt->log_lines(), "Error"), 2);

    // A manager on an inactive object is not found either.
    SceneObject hidden = object("HiddenAdManager", {}, /*active=*/false);
    add<GoogleAdsPlugin>(hidden);
    EXPECT_FALSE(GoogleAdsPlugin::Instance());

    // One that exists but has not been created yet is found, kept and remembered.
    SceneObject o = object("AdManager");
    GoogleAdsPlugin* found = add<GoogleAdsPlugin>(o);
    // start() is not called in this test, so the kept mark and the stored instance checked below
    // are the accessor's own work.
    EXPECT_EQ(GoogleAdsPlugin::Instance().get(), found);
    EXPECT_TRUE(data(o).kept);
    EXPECT_EQ(GoogleAdsPlugin::_instance.get(), found);
    // Two from the empty scene and one from the inactive manager. The successful search logs none.
    EXPECT_EQ(count(rt->log_lines(), "Error"), 3);
}

} // namespace
} // namespace hb::test
