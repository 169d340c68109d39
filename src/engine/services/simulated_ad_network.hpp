#pragma once
// The default ad SDK: a simulated ad network. Loads succeed or fail after a latency, by a
// seeded fill rate and by scripted failures; a shown full-screen ad covers the game until
// it is closed (by the player in the window, after `close_after` seconds headless). A load
// of a full-screen ad unit that is still loading starts no second request. Every
// call is recorded like the recording double's, and every event is delivered on the main
// thread at the start of a frame (pump()).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/services/recording_ad_sdk.hpp"

namespace hb::engine {

struct AdNetworkSettings {
    std::uint64_t seed = 1;
    double fill_rate = 1.0;   // chance that a load fills, 0 to 1
    float latency = 0.5f;     // seconds of real time from a request to its result
    float close_after = 2.0f; // headless: seconds a shown full-screen ad stays; negative: until closed
};

class SimulatedAdNetwork : public RecordingAdSdk {
public:
    explicit SimulatedAdNetwork(AdNetworkSettings settings = {});

    void initialise() override;
    void load(FullscreenFormat f, std::string_view unit) override;
    void show_fullscreen(FullscreenFormat f, std::string_view unit) override;
    void create(ViewFormat f, std::string_view unit, AdViewPosition position) override;

    // Delivers what has come due by `real_time` (seconds); the runtime calls it each frame.
    void pump(double real_time);

    // Script controls (the console's `adnet` commands).
    void set_fill(bool on) { fill_on_ = on; }
    void fail_next(int count, AdErrorCode code) {
        fail_count_ = count;
        fail_code_ = code;
    }
    void set_latency(float seconds) { settings_.latency = seconds < 0 ? 0 : seconds; }
    void set_close_after(float seconds) { settings_.close_after = seconds; }
    bool close_shown() override;

    bool covering() const override { return showing_format_ >= 0; }
    FullscreenFormat covering_format() const override { return static_cast<FullscreenFormat>(showing_format_); }
    const std::string& covering_unit() const override { return showing_unit_; }
    int showing_format() const { return showing_format_; }
    const std::string& showing_unit() const { return showing_unit_; }
    const AdNetworkSettings& settings() const { return settings_; }

private:
    enum class What { Initialised, FullscreenResult, ViewResult, Displayed, DisplayFailed, Close };
    struct Pending {
        double due;
        What what;
        int format = 0;
        std::string unit;
        bool filled = true;
        AdErrorCode code = AdErrorCode::Unspecified;
        std::uint64_t serial = 0; // Close: which show it closes
    };
    void schedule(What what, int format, std::string unit);
    bool decide_fill(AdErrorCode& code);

    AdNetworkSettings settings_;
    std::mt19937_64 random_;
    double now_ = 0;
    std::vector<Pending> pending_;
    bool fill_on_ = true;
    int fail_count_ = 0;
    AdErrorCode fail_code_ = AdErrorCode::NoFill;
    int showing_format_ = -1;
    std::string showing_unit_;
    std::uint64_t shown_serial_ = 0;
};

} // namespace hb::engine
