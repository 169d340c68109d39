#pragma once
#include <string>
#include <vector>

#include "platform/platform.hpp"

// Marks the level grid: under each finished level's number "Done" and its best time left
// (a finished level is one "LevelUnlocked" has reached, the game's own account), and a
// hint that follows the farm's progress: how to open levels, how many are done, and once
// every level is open that any can be played again to beat its best.
class LevelGrid : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelGrid>& d);

    void on_first_frame() override;

    // The mark under a level's button: empty while it is not finished.
    static std::string mark(bool finished, float best_left);
    static std::string hint(int unlocked);

    std::vector<hb::SceneObject> Buttons; // level 1 first; each has a "Mark" label below it
    hb::TextLabel Hint;
};
