/*
 * Runs once on the first frame: it reads the countdown, turns it into whole milliseconds and
 * stores that when it beats the level's saved value, which best() turns back into seconds.
 */
#include "hud/best_time_record.hpp"

#include <cmath>

#include "state/level_controller.hpp"
#include "state/keys.hpp"

void BestTimeRecord::describe(hb::Describe<BestTimeRecord>&) {}

std::string BestTimeRecord::key(int level) { return "BestTimeLeft" + hb::to_decimal(level); }

float BestTimeRecord::best(int level) { return static_cast<float>(hb::prefs().get_int(key(level))) / 1000.0f; }

void BestTimeRecord::on_first_frame() {
    LevelController* controller = LevelController::current();
    if (!controller || !(controller->time_left() > 0)) return;
    int level = hb::prefs().get_int(key::LevelNumber);
    if (level < 1 || level > 15) return;
    // 0.0004 s left gives 0.4 ms, stored as 1; the cap below keeps the cast inside int.
    double ms = std::ceil(static_cast<double>(controller->time_left()) * 1000.0);
    int left = ms > 1e9 ? 1000000000 : static_cast<int>(ms);
    if (left > hb::prefs().get_int(key(level))) hb::prefs().set_int(key(level), left);
}
