#pragma once
// The ad SDK as a recording double: every call is recorded as one line
// ("interstitial.load <unit>"); tests decide readiness and raise the events themselves.
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace hb::engine {

std::string_view format_word(FullscreenFormat f); // "interstitial", "rewarded", "rewarded_interstitial"
std::string_view format_word(ViewFormat f);       // "banner", "mrec"

class RecordingAdSdk : public AdSdk {
public:
    void set_sdk_key(std::string_view key) override;
    void initialise() override;
    void load(FullscreenFormat f, std::string_view unit) override;
    bool is_ready(FullscreenFormat f, std::string_view unit) override;
    void show(FullscreenFormat f, std::string_view unit) override;
    void create(ViewFormat f, std::string_view unit, AdViewPosition position) override;
    void show_view(ViewFormat f, std::string_view unit) override;
    void hide(ViewFormat f, std::string_view unit) override;
    void set_background_color(ViewFormat f, std::string_view unit, Color c) override;
    void show_mediation_debugger() override;

    std::vector<std::string> calls;
    std::string sdk_key;
    bool ready[3] = {false, false, false};
    AdViewPosition positions[2] = {AdViewPosition::TopCenter, AdViewPosition::TopCenter};
    bool created[2] = {false, false}; // a view shows only once it has been created
    Color backgrounds[2];
    bool visible[2] = {false, false};

protected:
    void record(std::string line) { calls.push_back(std::move(line)); }
};

} // namespace hb::engine
