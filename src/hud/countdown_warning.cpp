/*
 * Each frame turns the level controller's countdown into one of three looks, picks the sprite for
 * it and plays a tick when the rounded-up second changes during the warning. look() keeps no
 * state, so the pulse depends only on its arguments.
 */
#include "hud/countdown_warning.hpp"

#include <cmath>

#include "frontend/sfx_handler.hpp"
#include "state/level_controller.hpp"

void CountdownWarning::describe(hb::Describe<CountdownWarning>& d) {
    d.field("Clock", &CountdownWarning::Clock);
    d.field("calm", &CountdownWarning::calm, hb::Need::Optional);
    d.field("warning", &CountdownWarning::warning, hb::Need::Optional);
    d.field("flash", &CountdownWarning::flash, hb::Need::Optional);
    d.field("warn_below", &CountdownWarning::warn_below);
    d.hidden("last_whole", &CountdownWarning::last_whole_);
}

CountdownWarning::Look CountdownWarning::look(float seconds, bool running, float warn_below) {
    // Zero, negative and NaN times are calm; exactly warn_below already warns.
    if (!(seconds > 0) || seconds > warn_below) return Look::Calm;
    if (!running) return Look::Warning;
    // Bright in the first half of each second as it counts down.
    float part = seconds - std::floor(seconds);
    // 14.7 s left flashes, 14.2 s shows the plain warning.
    return part >= 0.5f ? Look::Flash : Look::Warning;
}

void CountdownWarning::on_update() {
    LevelController* controller = LevelController::current();
    if (!controller) return;
    bool running = LevelController::runTimer && controller->timed() && controller->enabled();
    float left = controller->time_left();
    Look l = look(left, running, warn_below);
    hb::Sprite want = l == Look::Calm ? calm : l == Look::Warning ? warning : flash;
    if (Clock.sprite() != want) Clock.set_sprite(want);

    // 14.9 and 14.1 both round up to 15, so the next tick falls when 14.0 is reached.
    int whole = static_cast<int>(std::ceil(left));
    if (running && l != Look::Calm && whole != last_whole_) {
        // The first frame inside the warning ticks too: the player hears it start.
        if (SFXHandler* sfx = SFXHandler::ins.get()) sfx->PlayByName("tick");
    }
    // Holding -1 while stopped makes a countdown resumed within the warning tick on its first
    // frame.
    last_whole_ = running ? whole : -1;
}
