/*
 * Drives a screen of ad buttons against a recording SDK that answers nothing by itself. The
 * fixture builds the buttons and labels, puts them into the screen's fields, then starts the
 * screen and runs one frame. From there a test raises SDK events or presses buttons, and checks
 * the recorded calls, the texts on the screen and the log. Most tests first call initialise(),
 * which raises the SDK's initialised event and then empties the call and log records. The checks
 * common to the three full-screen formats run in a loop over one table.
 */
#include <map>
#include <set>

#include "ads/home_screen.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class HomeScreenTest : public RuntimeFixture {
protected:
    // The fields have to be filled before start(): by the end of the first frame the screen has
    // already called the SDK and its debugger button responds.
    void SetUp() override {
        RuntimeFixture::SetUp();
        SceneObject root = object("HomeScreen");
        screen = add<HomeScreen>(root);
        // The member pointer lets one helper fill whichever Button field it is given. The object
        // is returned as well, because press() and the captions need the object and not the button
        // component.
        auto make_button = [&](const char* name, Button HomeScreen::*field) {
            SceneObject b = object(name, root);
            button(b);
            screen->*field = b.button();
            return b;
        };
        interstitial_button = make_button("Interstitial", &HomeScreen::showInterstitialButton);
        rewarded_button = make_button("Rewarded", &HomeScreen::showRewardedButton);
        rewarded_interstitial_button = make_button("RewardedInterstitial", &HomeScreen::showRewardedInterstitialButton);
        banner_button = make_button("Banner", &HomeScreen::showBannerButton);
        mrec_button = make_button("MRec", &HomeScreen::showMRecButton);
        debugger_button = make_button("Debugger", &HomeScreen::mediationDebuggerButton);
        // The toggles' captions sit below them, as in a UI button.
        banner_caption = label(object("Text", object("Frame", banner_button)), "Show Banner");
        // This caption is a direct child of its button, while the banner's lies one level deeper
        // under a Frame. No field is set for either, so the screen has to find a caption at both
        // depths.
        mrec_caption = label(object("Text", mrec_button), "Show MREC");
        // No text is passed for the status labels, so the lines checked later are written by the
        // screen.
        auto make_status = [&](const char* name, TextLabel HomeScreen::*field) {
            screen->*field = label(object(name, root));
        };
        make_status("InterstitialStatus", &HomeScreen::interstitialStatusText);
        make_status("RewardedStatus", &HomeScreen::rewardedStatusText);
        make_status("RewardedInterstitialStatus", &HomeScreen::rewardedInterstitialStatusText);
        start();
        frame();
    }
    // The first load of each format and the creation of both views are recorded and then dropped,
    // so a test that calls this counts from zero. The status lines are not reset and still read
    // "Loading...".
    void initialise() {
        ads.initialised.raise(SdkConfiguration{});
        ads.calls.clear();
        rt->clear_log();
    }
    // Looks the counter up by name in the screen's class description, which lets the format table
    // hold a plain string. The field must hold an int for std::get.
    int retry_attempt(const char* field) { return std::get<int>(screen->class_info().find_field(field)->get(screen)); }
    // The line is given without an ad unit: "rewarded.load" also counts a recorded call that has
    // the unit after it.
    int calls(const std::string& line) { return count(ads.calls, line); }

public:
    // Public because the tables below take pointers to these members from outside the fixture
    // class.
    HomeScreen* screen = nullptr;
    SceneObject interstitial_button, rewarded_button, rewarded_interstitial_button, banner_button, mrec_button,
        debugger_button;
    TextLabel banner_caption, mrec_caption;
};

// What differs between the three full-screen formats.
struct Format {
    FullscreenFormat format;
    const char* word;     // in the recorded SDK calls
    const char* log_word; // in the log lines
    // A pointer to member, since the table is built before any fixture exists; each test applies
    // it to its own instance with this->*.
    SceneObject HomeScreenTest::*button;
    TextLabel HomeScreen::*status;
    // Passed to retry_attempt(), so it must match the field's registered name.
    const char* retry_field;
    // Also decides which log lines are expected: the displayed, clicked and reward events are
    // logged for the two rewarded formats and not for the interstitial.
    bool rewarded;
};
const Format formats[] = {
    {FullscreenFormat::Interstitial, "interstitial", "Interstitial", &HomeScreenTest::interstitial_button,
     &HomeScreen::interstitialStatusText, "interstitialRetryAttempt", false},
    {FullscreenFormat::Rewarded, "rewarded", "Rewarded ad", &HomeScreenTest::rewarded_button,
     &HomeScreen::rewardedStatusText, "rewardedRetryAttempt", true},
    {FullscreenFormat::RewardedInterstitial, "rewarded_interstitial", "Rewarded interstitial ad",
     &HomeScreenTest::rewarded_interstitial_button, &HomeScreen::rewardedInterstitialStatusText,
     "rewardedInterstitialRetryAttempt", true},
};

TEST_F(HomeScreenTest, InitialisesTheSdkAndLoadsNothingBeforeItIsReady) {
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"sdk.set_key", "sdk.initialise"}));
    EXPECT_NE(ads.sdk_key.find("ENTER"), std::string::npos) << "the screen ships with placeholders";
    // The screen has no timed first load of its own, so five seconds add nothing to the two
    // start-up calls.
    seconds(5);
    EXPECT_EQ(ads.calls.size(), 2u);

    ads.initialised.raise(SdkConfiguration{});
    EXPECT_EQ(rt->log_lines(), (std::vector<std::string>{"Ad SDK initialised"}));
    // The two start-up calls and six more: three loads, then the banner's creation and background,
    // then the MREC's creation.
    ASSERT_EQ(ads.calls.size(), 8u);
    const std::vector<std::string> kinds = {"interstitial.load", "rewarded.load",     "rewarded_interstitial.load",
                                            "banner.create",     "banner.background", "mrec.create"};
    // rfind with position 0 is a starts-with test, which leaves the ad unit out of the comparison.
    // The offset skips the start-up calls, so the kinds are matched with calls 2 to 7.
    for (std::size_t k = 0; k < kinds.size(); ++k)
        EXPECT_EQ(ads.calls[2 + k].rfind(kinds[k], 0), 0u) << ads.calls[2 + k] << " should be " << kinds[k];
    EXPECT_EQ(ads.positions[static_cast<int>(ViewFormat::Banner)], AdViewPosition::TopCenter);
    EXPECT_EQ(ads.positions[static_cast<int>(ViewFormat::MRec)], AdViewPosition::BottomCenter);
    EXPECT_EQ(ads.backgrounds[static_cast<int>(ViewFormat::Banner)], (Color{0, 0, 0, 1}));
    // Only the banner is given a background.
    EXPECT_EQ(calls("mrec.background"), 0);
}

TEST_F(HomeScreenTest, EachFormatNamesItsOwnAdUnitInEveryCall) {
    ads.initialised.raise(SdkConfiguration{});
    // Without this the full-screen buttons would report that no ad is ready, and no show call
    // would be recorded.
    for (bool& r : ads.ready)
        r = true;
    // The two views are pressed twice, once to show and once to hide, so that both calls are
    // checked for their unit.
    for (SceneObject b : {interstitial_button, rewarded_button, rewarded_interstitial_button, banner_button,
                          mrec_button, banner_button, mrec_button})
        ASSERT_TRUE(press(b));
    ads.fullscreen_events(FullscreenFormat::Rewarded).load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, ""});
    // Just over the 2 s of a first retry, so the rewarded format's repeated load is among the
    // calls examined.
    seconds(2.1f);

    // "format.call unit ..." for every call that names a unit.
    std::map<std::string, std::set<std::string>> units;
    std::map<std::string, int> named;
    for (const std::string& call : ads.calls) {
        std::size_t dot = call.find('.');
        std::size_t space = call.find(' ');
        // Calls such as "sdk.initialise" have no space and name no unit.
        if (space == std::string::npos) continue;
        // A creation call has the position after the unit, as in "banner.create unit top_center",
        // so the unit ends at the second space or, when there is none, at the end of the line.
        std::size_t end = call.find(' ', space + 1);
        std::string word = call.substr(0, dot);
        units[word].insert(call.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1));
        ++named[word];
    }
    std::set<std::string> all;
    for (const char* word : {"interstitial", "rewarded", "rewarded_interstitial", "banner", "mrec"}) {
        SCOPED_TRACE(word);
        // An assertion that stops the test, because the set's first element is dereferenced below.
        ASSERT_EQ(units[word].size(), 1u) << "one unit for every call of the format";
        // The MREC reaches exactly three, with its creation, show and hide. An unready or
        // unpressed format would fall short.
        EXPECT_GE(named[word], 3);
        all.insert(*units[word].begin());
    }
    // A unit shared by two formats would be stored once and leave fewer than five.
    EXPECT_EQ(all.size(), 5u) << "each format has a unit of its own";
}

TEST_F(HomeScreenTest, StatusLineFollowsEachFullscreenFormat) {
    initialise();
    for (const Format& f : formats) {
        SCOPED_TRACE(f.log_word);
        FullscreenAdEvents& events = ads.fullscreen_events(f.format);
        TextLabel status = screen->*f.status;
        const std::string load = std::string(f.word) + ".load";
        const std::string show = std::string(f.word) + ".show";
        EXPECT_EQ(status.text(), "Loading...");

        // Failed, then the retry after its delay.
        events.load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, "no fill"});
        // A first failure, so the delay is 2 s.
        EXPECT_EQ(status.text(), "Load failed: NoFill\nRetrying in 2s...");
        EXPECT_TRUE(logged(std::string(f.log_word) + " failed to load with error code: NoFill"));
        // Not ready while the retry waits: the line says so and nothing is loaded.
        ASSERT_TRUE(press(this->*f.button));
        EXPECT_EQ(status.text(), "Ad not ready");
        seconds(1.9f);
        EXPECT_EQ(status.text(), "Ad not ready");
        // Pressing the button of an ad that is not ready requests no load, unlike the ad manager's
        // ShowInterstitial. The pending retry is left to do it.
        EXPECT_EQ(calls(load), 0);
        // 1.9 s and 0.2 s make 2.1 s, just past the retry's 2 s.
        seconds(0.2f);
        EXPECT_EQ(calls(load), 1);
        EXPECT_EQ(status.text(), "Loading...");

        // Not ready again: kept until the load result replaces it.
        press(this->*f.button);
        EXPECT_EQ(status.text(), "Ad not ready");
        events.loaded.raise("unit", AdInfo{});
        EXPECT_EQ(status.text(), "Loaded");
        EXPECT_TRUE(logged(std::string(f.log_word) + " loaded"));
        // Back from 1, the value after the failure above.
        EXPECT_EQ(retry_attempt(f.retry_field), 0);

        // Shown, closed, loading again at once.
        ads.ready[static_cast<int>(f.format)] = true;
        press(this->*f.button);
        EXPECT_EQ(status.text(), "Showing");
        EXPECT_EQ(calls(show), 1);
        // Cleared by hand, as the recording SDK's flag does not follow the events raised here.
        ads.ready[static_cast<int>(f.format)] = false;
        events.hidden.raise("unit", AdInfo{});
        EXPECT_TRUE(logged(std::string(f.log_word) + " dismissed"));
        EXPECT_EQ(status.text(), "Loading...");
        // The retry was the first load and this one follows the closing, with no delay in between.
        EXPECT_EQ(calls(load), 2);

        // A display failure reloads at once, without counting as a load failure.
        events.display_failed.raise("unit", AdErrorInfo{AdErrorCode::AdDisplayFailed, ""}, AdInfo{});
        EXPECT_TRUE(logged(std::string(f.log_word) + " failed to display with error code: AdDisplayFailed"));
        EXPECT_EQ(calls(load), 3);
        EXPECT_EQ(retry_attempt(f.retry_field), 0);

        events.revenue_paid.raise("unit", AdInfo{});
        EXPECT_TRUE(logged(std::string(f.log_word) + " revenue paid"));
        // Taken before three events that may add log lines but must leave the calls and the status
        // line as they are.
        std::size_t before = ads.calls.size();
        std::string line_before = status.text();
        events.displayed.raise("unit", AdInfo{});
        events.clicked.raise("unit", AdInfo{});
        events.received_reward.raise("unit", AdReward{"coins", 5}, AdInfo{});
        // For the interstitial this expects the line to be absent, so subscribing it to these
        // events would fail the test.
        EXPECT_EQ(logged(std::string(f.log_word) + " displayed"), f.rewarded);
        EXPECT_EQ(logged(std::string(f.log_word) + " clicked"), f.rewarded);
        EXPECT_EQ(logged(std::string(f.log_word) + " received reward"), f.rewarded);
        EXPECT_EQ(ads.calls.size(), before);
        EXPECT_EQ(status.text(), line_before);
    }
}

TEST_F(HomeScreenTest, FailedLoadsWaitLongerUpToSixtyFourSecondsUntilOneSucceeds) {
    initialise();
    for (const Format& f : formats) {
        SCOPED_TRACE(f.log_word);
        FullscreenAdEvents& events = ads.fullscreen_events(f.format);
        const std::string load = std::string(f.word) + ".load";
        // Each positive entry is the delay in seconds expected after one more failure, doubling up
        // to 64 and then staying there. The -1 stands for a successful load, after which the
        // delays start again at 2.
        for (int delay : {2, 4, 8, 16, 32, 64, 64, 64, -1, 2, 4}) {
            SCOPED_TRACE(delay);
            if (delay < 0) {
                events.loaded.raise("unit", AdInfo{});
                continue;
            }
            // Earlier rounds leave their loads in the record, so each round is measured from its
            // own starting count.
            int loads = calls(load);
            events.load_failed.raise("unit", AdErrorInfo{AdErrorCode::NetworkTimeout, ""});
            EXPECT_EQ((screen->*f.status).text(),
                      "Load failed: NetworkTimeout\nRetrying in " + std::to_string(delay) + "s...");
            // Looks 0.1 s before and 0.1 s after the retry is due. For a delay of 64 that means no
            // load at 63.9 s and exactly one by 64.1 s.
            seconds(static_cast<float>(delay) - 0.1f);
            EXPECT_EQ(calls(load), loads);
            seconds(0.2f);
            EXPECT_EQ(calls(load), loads + 1);
        }
    }
}

TEST_F(HomeScreenTest, FormatsKeepTheirOwnRetryCounts) {
    initialise();
    // Two failures in a row with no time passing: the count rises with each failure event, not
    // with each retry that runs.
    ads.fullscreen_events(FullscreenFormat::Interstitial)
        .load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, ""});
    ads.fullscreen_events(FullscreenFormat::Interstitial)
        .load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, ""});
    ads.fullscreen_events(FullscreenFormat::Rewarded).load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, ""});
    EXPECT_EQ(retry_attempt("interstitialRetryAttempt"), 2);
    EXPECT_EQ(retry_attempt("rewardedRetryAttempt"), 1);
    EXPECT_EQ(retry_attempt("rewardedInterstitialRetryAttempt"), 0);
    // A first failure for this format, so it shows 2 s. A count shared with the interstitial would
    // have given 8 s.
    EXPECT_EQ(screen->rewardedStatusText.text(), "Load failed: NoFill\nRetrying in 2s...");
    EXPECT_EQ(screen->rewardedInterstitialStatusText.text(), "Loading...");
}

TEST_F(HomeScreenTest, ViewTogglesShowThenHideAndSayWhatTheNextPressDoes) {
    initialise();
    // One row per view, so the banner and the MREC go through the same three presses.
    struct Case {
        ViewFormat format;
        SceneObject HomeScreenTest::*button;
        TextLabel HomeScreenTest::*caption;
        const char* word;
        const char* hide_caption;
        const char* show_caption;
    };
    const Case cases[] = {
        {ViewFormat::Banner, &HomeScreenTest::banner_button, &HomeScreenTest::banner_caption, "banner", "Hide Banner",
         "Show Banner"},
        {ViewFormat::MRec, &HomeScreenTest::mrec_button, &HomeScreenTest::mrec_caption, "mrec", "Hide MREC",
         "Show MREC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The recording SDK keeps visibility in an array indexed by the format's enum value.
        const int v = static_cast<int>(c.format);
        ASSERT_TRUE(press(this->*c.button));
        EXPECT_TRUE(ads.visible[v]);
        // The caption names what the next press will do, so it reads "Hide" while the view is
        // visible.
        EXPECT_EQ((this->*c.caption).text(), c.hide_caption);
        press(this->*c.button);
        EXPECT_FALSE(ads.visible[v]);
        EXPECT_EQ((this->*c.caption).text(), c.show_caption);
        press(this->*c.button);
        EXPECT_TRUE(ads.visible[v]);
        // Three presses: show, hide, show.
        EXPECT_EQ(calls(std::string(c.word) + ".show"), 2);
        EXPECT_EQ(calls(std::string(c.word) + ".hide"), 1);
    }
    // The creations at initialisation were cleared from the record, so a zero here means no press
    // created a view again.
    EXPECT_EQ(calls("banner.create"), 0) << "each view is created once, at initialisation";
}

TEST_F(HomeScreenTest, ViewEventsOnlyLog) {
    initialise();
    for (ViewFormat f : {ViewFormat::Banner, ViewFormat::MRec}) {
        AdViewEvents& e = ads.view_events(f);
        e.loaded.raise("unit", AdInfo{});
        e.load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoNetwork, ""});
        e.clicked.raise("unit", AdInfo{});
        e.revenue_paid.raise("unit", AdInfo{});
    }
    // Compares the whole log, so an extra, missing or reordered line fails too.
    EXPECT_EQ(rt->log_lines(),
              (std::vector<std::string>{"Banner ad loaded", "Banner ad failed to load with error code: NoNetwork",
                                        "Banner ad clicked", "Banner ad revenue paid", "MRec ad loaded",
                                        "MRec ad failed to load with error code: NoNetwork", "MRec ad clicked",
                                        "MRec ad revenue paid"}));
    // Longer than the 64 s that is the longest retry delay of a full-screen format.
    seconds(70);
    EXPECT_TRUE(ads.calls.empty()) << "views do not retry";
}

TEST_F(HomeScreenTest, DebuggerButtonOpensTheMediationDebugger) {
    // Removes the two start-up calls. The initialised event is not raised in this test, so the
    // button works without it.
    ads.calls.clear();
    ASSERT_TRUE(press(debugger_button));
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"mediation_debugger.show"}));
}

TEST_F(HomeScreenTest, AScreenThatIsGoneHearsNoMoreEvents) {
    initialise();
    screen->object().destroy();
    // Gives the destruction a frame to take effect before the event is raised.
    frame();
    // The events belong to the SDK and outlive the screen, so raising one now would reach any
    // handler the screen had left subscribed.
    ads.fullscreen_events(FullscreenFormat::Interstitial)
        .load_failed.raise("unit", AdErrorInfo{AdErrorCode::NoFill, ""});
    // Past the 2 s after which a first retry would have loaded.
    seconds(3);
    EXPECT_TRUE(rt->log_lines().empty());
    EXPECT_TRUE(ads.calls.empty());
}

} // namespace
} // namespace hb::test
