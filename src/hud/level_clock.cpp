/*
 * Adds up each drop in the countdown from frame to frame and holds the first failure text reported
 * to it.
 */
#include "hud/level_clock.hpp"

#include "state/level_controller.hpp"

hb::Ref<LevelClock> LevelClock::ins;

void LevelClock::describe(hb::Describe<LevelClock>& d) {
    d.hidden("used", &LevelClock::used);
    d.hidden("cause", &LevelClock::cause);
    d.global("ins", &LevelClock::ins, hb::Ref<LevelClock>{});
}

void LevelClock::on_create() {
    ins = this;
}

void LevelClock::on_update() {
    LevelController* controller = LevelController::current();
    if (!controller) return;
    // Only what the countdown loses counts; a rise is a stop watch's bonus.
    float left = controller->time_left();
    // 60 to 59.5 adds 0.5, a jump to 69.5 adds nothing; seen_ makes the first reading a baseline.
    if (seen_ && left < last_) used += last_ - left;
    last_ = left;
    seen_ = true;
}

void LevelClock::note_failure(const std::string& why) {
    if (cause.empty()) cause = why;
}
