#pragma once
// What the outside services did, told in the window: on a phone, sharing opens the share
// sheet and a link opens the browser; the desktop emulates the share intent and may have
// no browser to show. So the player notes each intent the emulated Android bridge starts
// and each address the game opens, and shows the latest for a few seconds as a notice.
//
// The sound device tells here too: a sound that cannot play is a line along the bottom of
// the window for six seconds (real time), up to three at once, the newest at the bottom.
//
// It stands between the game and the application: attached, it is the runtime's
// application, records each address and hands it on to the one it replaced.
#include <string>
#include <vector>

#include "desktop/ui/ui_drawer.hpp"
#include "engine/core/runtime.hpp"
#include "engine/services/android_emulation.hpp"

namespace hb::desktop {

class ServiceNotices : public engine::Application {
public:
    static constexpr float shown_seconds = 6;

    // `android`: the emulated bridge whose intents are told; none, none are.
    void attach(engine::Runtime& rt, const engine::AndroidEmulation* android);
    void detach(engine::Runtime& rt);

    void quit() override;
    bool open(std::string_view address) override;

    // Looks for new intents and counts the notice's time down (real seconds).
    void update(float seconds);
    const ServiceNotice& current() const { return notice_; }

    // A notice of the player's own (the tilt mode without a sensor), shown as the services' are.
    void show(std::string title, std::string body);

    void add_line(std::string line);
    // The lines still up, oldest first.
    std::vector<std::string> lines() const;

private:
    engine::Application* inner_ = nullptr;
    const engine::AndroidEmulation* android_ = nullptr;
    bool attached_ = false;
    std::size_t intents_seen_ = 0;
    ServiceNotice notice_;
    float left_ = 0;
    struct Line {
        std::string text;
        double until = 0; // real seconds
    };
    std::vector<Line> lines_;
};

} // namespace hb::desktop
