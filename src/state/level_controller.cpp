#include "state/level_controller.hpp"

#include <cmath>

static_assert(hb::platform_version == 1, "the floor is written against platform 1");

bool LevelController::startingLvl = false;
bool LevelController::runTimer = false;

namespace {
LevelController* (*find_current)() = nullptr;
} // namespace

LevelController* LevelController::current() {
    return find_current ? find_current() : nullptr;
}

void LevelController::find_current_with(LevelController* (*find)()) {
    find_current = find;
}

std::string LevelController::CountdownText(float seconds) {
    // Rounded to whole seconds before the split, so that 179.6 s reads 03:00 and not 02:60;
    // an expired clock (zero or below) reads 00:00.
    double whole = std::round(static_cast<double>(seconds));
    if (!(whole > 0)) whole = 0;
    double minutes = std::floor(whole / 60);
    double rest = whole - minutes * 60;
    return hb::format_composite("{0}:{1}", hb::format_00(minutes), hb::format_00(rest));
}
