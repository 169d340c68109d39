/*
 * Plays an ad network on top of the recording double: requests go into a queue with a due time,
 * and pump raises their events once the clock passed to it gets there. The clock moves only in
 * pump, so latency counts from the last pumped time. The exception to the queue is close_shown,
 * which raises its events at once. Fills are drawn from a seeded generator in the order of the
 * requests, so a run can be repeated.
 */
#include "engine/services/simulated_ad_network.hpp"

#include <algorithm>

namespace hb::engine {

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings) : settings_(settings), random_(settings.seed) {}

void SimulatedAdNetwork::schedule(What what, int format, std::string unit) {
    Pending p{now_ + settings_.latency, what, format, std::move(unit)};
    // The outcome is settled when the request is made, so the spacing of pumps does not change it.
    // Other kinds of entry take no draw.
    if (what == What::FullscreenResult || what == What::ViewResult) p.filled = decide_fill(p.code);
    pending_.push_back(std::move(p));
}

bool SimulatedAdNetwork::decide_fill(AdErrorCode& code) {
    // The draw happens for every request, so scripted failures do not shift the sequence.
    double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    // Scripted failures go before the fill switch and the rate, and each uses up one of the count.
    if (fail_count_ > 0) {
        --fail_count_;
        code = fail_code_;
        return false;
    }
    // The draw lies in [0, 1): at a rate of 0.5 a draw of 0.3 fills and 0.7 does not, and a rate
    // of 0 fills nothing.
    if (!fill_on_ || draw >= settings_.fill_rate) {
        code = AdErrorCode::NoFill;
        return false;
    }
    return true;
}

void SimulatedAdNetwork::initialise() {
    RecordingAdSdk::initialise();
    schedule(What::Initialised, 0, {});
}

void SimulatedAdNetwork::load(FullscreenFormat f, std::string_view unit) {
    RecordingAdSdk::load(f, unit);
    // An ad unit that is still loading starts no second request, as with the SDK: its one
    // result reaches every listener. Two listeners that each retry every failure (the ad
    // manager and the ad test screen) would otherwise double the requests with each round.
    for (const Pending& p : pending_)
        if (p.what == What::FullscreenResult && p.format == static_cast<int>(f) && p.unit == unit) return;
    schedule(What::FullscreenResult, static_cast<int>(f), std::string(unit));
}

void SimulatedAdNetwork::show_fullscreen(FullscreenFormat f, std::string_view unit) {
    RecordingAdSdk::show_fullscreen(f, unit);
    int k = static_cast<int>(f);
    // A refused show is reported through the queue too, without latency, so the next pump delivers
    // it. When both reasons hold, the ad already on screen is the one named.
    if (!ready[k] || covering()) {
        Pending failed{now_, What::DisplayFailed, k, std::string(unit)};
        failed.code = covering() ? AdErrorCode::FullscreenAdAlreadyShowing : AdErrorCode::FullscreenAdNotReady;
        pending_.push_back(std::move(failed));
        return;
    }
    // Showing uses the ad up, so the next show of this format needs a new load. The screen state
    // changes right here, while the displayed event waits for pump.
    ready[k] = false;
    showing_format_ = k;
    showing_unit_ = std::string(unit);
    ++shown_serial_;
    // Queued ahead of the close, so even a close_after of 0 raises displayed before hidden.
    pending_.push_back(Pending{now_, What::Displayed, k, std::string(unit)});
    // A negative close_after leaves the ad up until close_shown is called.
    if (settings_.close_after >= 0) {
        Pending close{now_ + settings_.close_after, What::Close, k, std::string(unit)};
        close.serial = shown_serial_;
        pending_.push_back(std::move(close));
    }
}

void SimulatedAdNetwork::create(ViewFormat f, std::string_view unit, AdViewPosition position) {
    RecordingAdSdk::create(f, unit, position);
    schedule(What::ViewResult, static_cast<int>(f), std::string(unit));
}

bool SimulatedAdNetwork::close_shown() {
    if (!covering()) return false;
    auto f = static_cast<FullscreenFormat>(showing_format_);
    // The unit is copied and the state cleared before any event is raised, so a listener can show
    // the next ad from inside hidden. Clearing afterwards would wipe out that new ad.
    std::string unit = showing_unit_;
    showing_format_ = -1;
    showing_unit_.clear();
    AdInfo info{unit, "Simulated"};
    if (f != FullscreenFormat::Interstitial)
        fullscreen_events(f).received_reward.raise(unit, AdReward{"coins", 1}, info);
    fullscreen_events(f).hidden.raise(unit, info);
    return true;
}

void SimulatedAdNetwork::pump(double real_time) {
    // The test below lets an entry through up to 1e-9 early, to absorb rounding: 0.1 + 0.2 comes
    // out slightly above 0.3 but is still due at 0.3.
    now_ = real_time;
    // What has come due leaves the queue in one pass; the rest keep their order.
    auto later =
        std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > now_ + 1e-9; });
    // Due entries move to a list of their own because listeners may call load or show, which
    // append to pending_ and could invalidate a loop over it. What they add waits for the next
    // pump, even with no latency.
    std::vector<Pending> due(std::make_move_iterator(later), std::make_move_iterator(pending_.end()));
    pending_.erase(later, pending_.end());
    // In the order they fell due (a late pump may collect several), ties in request order.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (const Pending& p : due) {
        AdInfo info{p.unit, "Simulated"};
        switch (p.what) {
        case What::Initialised:
            initialised.raise(SdkConfiguration{"ZZ"});
            break;
        case What::FullscreenResult: {
            auto f = static_cast<FullscreenFormat>(p.format);
            if (p.filled) {
                // Set before the event, so a listener of loaded can show the ad straight away.
                ready[p.format] = true;
                fullscreen_events(f).loaded.raise(p.unit, info);
            } else {
                fullscreen_events(f).load_failed.raise(p.unit, AdErrorInfo{p.code, "the request was not filled"});
            }
            break;
        }
        case What::ViewResult: {
            auto f = static_cast<ViewFormat>(p.format);
            if (p.filled)
                view_events(f).loaded.raise(p.unit, info);
            else
                view_events(f).load_failed.raise(p.unit, AdErrorInfo{p.code, "the request was not filled"});
            break;
        }
        case What::Displayed: {
            auto f = static_cast<FullscreenFormat>(p.format);
            fullscreen_events(f).displayed.raise(p.unit, info);
            fullscreen_events(f).revenue_paid.raise(p.unit, info);
            break;
        }
        case What::DisplayFailed:
            fullscreen_events(static_cast<FullscreenFormat>(p.format))
                .display_failed.raise(p.unit, AdErrorInfo{p.code, "no ad to show"}, info);
            break;
        case What::Close:
            // A timed close applies only to the showing it was queued for. If ad 1 was closed by
            // hand and ad 2 is up, serial 1 no longer matches 2 and ad 2 stays.
            if (covering() && p.serial == shown_serial_) close_shown();
            break;
        }
    }
}

} // namespace hb::engine
