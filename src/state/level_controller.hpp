#pragma once
// The level controller as the other rooms see it: the countdown they stop, read, extend and
// let run out, and the switch that lets the level scene stay open. The level room's `Cutter`
// is the one implementation; the floor never names it, and the level room tells the floor
// how to find the current one when it registers its classes.
#include <string>

#include "platform/platform.hpp"

class LevelController : public hb::Behaviour {
public:
    // The controller of the level being played (the last one created, while its object
    // lives), or null: none yet, or the level room's classes are not registered.
    static LevelController* current();
    // How `current` finds it; the level room's registration names it once per process.
    static void find_current_with(LevelController* (*find)());

    // Seconds left on the countdown.
    virtual float time_left() const = 0;
    // A stop watch's bonus: the countdown gets `seconds` more.
    virtual void add_time(float seconds) = 0;
    // The level counts down at all (the levels with a time limit, while not paused).
    virtual bool timed() const = 0;
    // Shows the level's fail panel (the level is lost).
    virtual void show_fail_panel() = 0;

    // The countdown text: whole seconds remaining as "mm:ss".
    static std::string CountdownText(float seconds);

    // Set by the level selection: only then may the level scene stay open when it loads.
    static bool startingLvl;
    // The countdown runs; every completion stops it.
    static bool runTimer;
};
