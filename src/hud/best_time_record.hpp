#pragma once
#include <string>

#include "platform/platform.hpp"

// Keeps each level's best time left, for the level grid: when a completion panel first
// shows, the countdown left (whole milliseconds, rounded up so a finish always counts) is
// stored under "BestTimeLeft<n>" if it beats the stored one. The keys are the grid's own,
// apart from the game's; nothing of the rules reads them.
class BestTimeRecord : public hb::Behaviour {
public:
    static void describe(hb::Describe<BestTimeRecord>& d);

    void on_first_frame() override;

    static std::string key(int level);
    // The stored best of `level` in seconds; 0 when it has none.
    static float best(int level);
};
