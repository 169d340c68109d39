/*
 * Runs the simulated ad network against a runtime's clock and checks which events a listener
 * hears, and when. AdNetwork::use joins the two: the runtime pumps the network with its real time,
 * asks it whether an ad covers the game, and a Listener turns the interstitial events into lines
 * of text. Load results, and the close of a timed ad, wait in the network until a pump reaches
 * their due time, so a test asks for something, lets time pass and then compares the lines. The
 * network's settings are, in order, the seed, the chance of a fill, the load latency and the
 * seconds an ad stays up.
 */
#include "engine/services/simulated_ad_network.hpp"

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

struct Listener : Behaviour {
    static void describe(Describe<Listener>&) {}
    std::vector<std::string> heard;
    void listen(AdSdk& sdk) {
        auto& e = sdk.fullscreen_events(FullscreenFormat::Interstitial);
        sdk.initialised.add(*this, [this](SdkConfiguration) { heard.push_back("initialised"); });
        e.loaded.add(*this, [this](std::string, AdInfo) { heard.push_back("loaded"); });
        // The error's name goes into the line, so one comparison of the whole list checks the
        // order, the kind and the code of the events.
        e.load_failed.add(*this, [this](std::string, AdErrorInfo err) {
            heard.push_back("failed " + std::string(error_code_name(err.code)));
        });
        e.display_failed.add(*this, [this](std::string, AdErrorInfo err, AdInfo) {
            heard.push_back("display failed " + std::string(error_code_name(err.code)));
        });
        e.displayed.add(*this, [this](std::string, AdInfo) { heard.push_back("displayed"); });
        e.hidden.add(*this, [this](std::string, AdInfo) { heard.push_back("hidden"); });
    }
};

class AdNetwork : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Listener>("Listener"); }
    void use(engine::SimulatedAdNetwork& net) {
        rt->swap_ads(&net);
        // Real time, because the game's time stands still while an ad covers it: an ad timed by
        // the game's clock would never reach its own close. Both hooks hold net by reference, so
        // no frame may run after net is gone.
        pump = rt->add_event_pump([this, &net] { net.pump(rt->clock().real_time); });
        cover = rt->add_cover([&net] { return net.covering(); });
        listener = add<Listener>(object("listener"));
        start();
        listener->listen(net);
    }
    Listener* listener = nullptr;
    engine::HookToken pump, cover;
};

// Needs no runtime: the network is pumped by hand with a time that grows by 0.1 a round. With a
// latency of 0 each load has its result in the pump that follows it.
std::vector<std::string> outcomes(std::uint64_t seed) {
    engine::SimulatedAdNetwork net({seed, 0.5, 0.0f, 2.0f});
    std::vector<std::string> out;
    net.fullscreen_events(FullscreenFormat::Interstitial).loaded.clear();
    double t = 0;
    for (int k = 0; k < 40; ++k) {
        net.load(FullscreenFormat::Interstitial, "u");
        net.pump(t += 0.1);
        out.push_back(net.ready[0] ? "fill" : "none");
        // Cleared after each round, or a fill would be read again as the result of a later load
        // that got none.
        net.ready[0] = false;
    }
    return out;
}

TEST_F(AdNetwork, SameSeedSameOutcomes) {
    EXPECT_EQ(outcomes(7), outcomes(7));
    EXPECT_NE(outcomes(7), outcomes(8));
}

TEST_F(AdNetwork, LoadsAfterTheLatencyAndScriptedFailures) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.5f, 2.0f});
    use(net);
    net.initialise();
    net.load(FullscreenFormat::Interstitial, "u");
    // The initialised event waits for the latency too, so nothing is heard at 0.4; at 0.6 both it
    // and the load are past 0.5.
    seconds(0.4f);
    EXPECT_TRUE(listener->heard.empty());
    seconds(0.2f);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"initialised", "loaded"}));
    // The next two loads fail with this code although the fill chance is 1.0; the third meets
    // set_fill(false) and gives NoFill. Each load gets 0.6 seconds, so its result is in before the
    // same unit is asked for again.
    net.fail_next(2, AdErrorCode::NetworkTimeout);
    net.load(FullscreenFormat::Interstitial, "u");
    seconds(0.6f);
    net.load(FullscreenFormat::Interstitial, "u");
    seconds(0.6f);
    net.set_fill(false);
    net.load(FullscreenFormat::Interstitial, "u");
    seconds(0.6f);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"initialised", "loaded", "failed NetworkTimeout",
                                                         "failed NetworkTimeout", "failed NoFill"}));
    EXPECT_EQ(count(net.calls, "interstitial.load u"), 4);
}

// Two listeners that each retry every failure (the ad manager and the ad test screen) must
// not double the requests with each round: a unit that is still loading gets no second one.
TEST_F(AdNetwork, ALoadOfAUnitStillLoadingStartsNoSecondRequest) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.5f, 2.0f});
    use(net);
    net.set_fill(false);
    net.load(FullscreenFormat::Interstitial, "u");
    seconds(0.2f);
    net.load(FullscreenFormat::Interstitial, "u");
    net.load(FullscreenFormat::Interstitial, "other");
    seconds(0.6f);
    // The first u is due at 0.5 and other at 0.7, both within the 0.8 seconds run: one failure for
    // each unit, none for the repeated u.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"failed NoFill", "failed NoFill"}));
    // The call list counts what was asked for, including the load that started no request.
    EXPECT_EQ(count(net.calls, "interstitial.load u"), 2);
    // Once its result has arrived, the unit can be loaded again, which gives the third failure.
    net.load(FullscreenFormat::Interstitial, "u");
    seconds(0.6f);
    EXPECT_EQ(listener->heard.size(), 3u);
}

TEST_F(AdNetwork, ShownAdCoversTheGameUntilClosed) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, 2.0f});
    use(net);
    net.load(FullscreenFormat::Interstitial, "u");
    frame();
    ASSERT_TRUE(net.is_ready(FullscreenFormat::Interstitial, "u"));
    net.show_fullscreen(FullscreenFormat::Interstitial, "u");
    EXPECT_TRUE(net.covering());
    double game_before = rt->clock().game_time;
    seconds(1.0f);
    EXPECT_EQ(rt->clock().game_time, game_before); // the game waits behind the ad
    // Together with the second before, 2.1 seconds of real time, just past the ad's 2.0.
    seconds(1.1f);
    EXPECT_FALSE(net.covering());
    EXPECT_EQ(listener->heard.back(), "hidden");
    // Nothing ready now: a show fails to display.
    net.show_fullscreen(FullscreenFormat::Interstitial, "u");
    frame();
    EXPECT_EQ(listener->heard.back(), "display failed FullscreenAdNotReady");
}

TEST_F(AdNetwork, EventsDueInOnePumpArriveInTheOrderTheyFellDue) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.5f, 2.0f});
    use(net);
    // The game asks for its next ad as soon as one is on screen.
    net.fullscreen_events(FullscreenFormat::Interstitial).displayed.add(*listener, [&net](std::string, AdInfo) {
        net.load(FullscreenFormat::Interstitial, "u");
    });
    net.load(FullscreenFormat::Interstitial, "u");
    // Pumped by hand with chosen times instead of frames, so that the last pump can come late
    // enough for two events to be due at once.
    net.pump(0.5);
    net.show_fullscreen(FullscreenFormat::Interstitial, "u");
    net.pump(0.6); // displayed: the close falls due at 2.5, the new load's result at 1.1
    listener->heard.clear();
    net.pump(5.0); // one late pump delivers both
    // The load's result at 1.1 comes before the close at 2.5, though the ad was shown before that
    // load was asked for.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"loaded", "hidden"}));
}

TEST_F(AdNetwork, ANewProcessHearsNoSubscriberOfTheLastOne) {
    int heard_by_old = 0;
    Listener* old = add<Listener>(object("old screen"));
    start();
    ads.fullscreen_events(FullscreenFormat::Interstitial).loaded.add(*old, [&](std::string, AdInfo) {
        ++heard_by_old;
    });
    // Kept as a value, since old belongs to the runtime that the next line replaces.
    BehaviourId old_id = old->id();
    make_runtime();
    // The new process's first behaviour has the same slot and generation as the old one.
    Listener* fresh = add<Listener>(object("new screen"));
    start();
    // Without equal ids the test would prove nothing: a subscription matched by id alone would now
    // take the new behaviour for the old one and call the old handler.
    ASSERT_EQ(fresh->id(), old_id);
    ads.fullscreen_events(FullscreenFormat::Interstitial).loaded.raise("u", AdInfo{});
    EXPECT_EQ(heard_by_old, 0);
}

TEST_F(AdNetwork, PlayerClosesTheAd) {
    // A negative show time means no timed close: the ad still covers after ten seconds.
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, -1.0f});
    use(net);
    net.load(FullscreenFormat::Interstitial, "u");
    frame();
    net.show_fullscreen(FullscreenFormat::Interstitial, "u");
    seconds(10);
    EXPECT_TRUE(net.covering());
    // True closes the open ad, and the second call finds none. No frame runs before the last
    // check, so hidden is raised within the call itself.
    EXPECT_TRUE(net.close_shown());
    EXPECT_FALSE(net.close_shown());
    EXPECT_EQ(listener->heard.back(), "hidden");
}

} // namespace
} // namespace hb::test
