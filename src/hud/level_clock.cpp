#include "hud/level_clock.hpp"

#include "level/cutter.hpp"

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
    Cutter* cutter = Cutter::ins.get();
    if (!cutter) return;
    // Only what the countdown loses counts; a rise is a stop watch's bonus.
    if (seen_ && cutter->time < last_) used += last_ - cutter->time;
    last_ = cutter->time;
    seen_ = true;
}

void LevelClock::note_failure(const std::string& why) {
    if (cause.empty()) cause = why;
}
