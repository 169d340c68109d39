#pragma once
// The ad SDK as a recording double: every call is recorded as one line
// ("interstitial.load <unit>"); tests decide readiness and raise the events themselves.
// On a screen it shows its views and never covers the game.
#include <string>
#include <vector>

#include "engine/services/ad_screen.hpp"
#include "platform/services.hpp"

namespace hb::engine {

std::string_view format_word(FullscreenFormat f); // "interstitial", "rewarded", "rewarded_interstitial"
std::string_view format_word(ViewFormat f);       // "banner", "mrec"

class RecordingAdSdk : public AdSdk, public AdScreen {
public:
    void set_sdk_key(std::string_view key) override;
    void initialise() override;
    void load(FullscreenFormat f, std::string_view unit) override;
    bool is_ready(FullscreenFormat f, std::string_view unit) override;
    void show_fullscreen(FullscreenFormat f, std::string_view unit) override;
    void create(ViewFormat f, std::string_view unit, AdViewPosition position) override;
    void show_view(ViewFormat f, std::string_view unit) override;
    void hide(ViewFormat f, std::string_view unit) override;
    void set_background_color(ViewFormat f, std::string_view unit, Color c) override;
    void show_mediation_debugger() override;

    bool covering() const override { return false; }
    FullscreenFormat covering_format() const override { return FullscreenFormat::Interstitial; }
    const std::string& covering_unit() const override { return no_unit_; }
    bool close_shown() override { return false; }
    bool view_shown(ViewFormat f) const override {
        return visible[static_cast<int>(f)] && created[static_cast<int>(f)];
    }
    AdViewPosition view_position(ViewFormat f) const override { return positions[static_cast<int>(f)]; }

    std::vector<std::string> calls;
    std::string sdk_key;
    bool ready[3] = {false, false, false};
    AdViewPosition positions[2] = {AdViewPosition::TopCenter, AdViewPosition::TopCenter};
    bool created[2] = {false, false}; // a view shows only once it has been created
    Color backgrounds[2];
    bool visible[2] = {false, false};

protected:
    void record(std::string line) { calls.push_back(std::move(line)); }

private:
    std::string no_unit_;
};

} // namespace hb::engine
