/*
 * Writes the grid's texts once, on the first frame, from the stored progress: a mark with the best
 * time under each finished level's button, and one hint line.
 */
#include "hud/level_grid.hpp"

#include "hud/best_time_record.hpp"
#include "state/level_controller.hpp"
#include "state/keys.hpp"

namespace {
// The 15 in hint's text and in BestTimeRecord's level check are written out separately and must
// change with this.
constexpr int kLevels = 15;
}

void LevelGrid::describe(hb::Describe<LevelGrid>& d) {
    d.list("Buttons", &LevelGrid::Buttons, kLevels);
    d.field("Hint", &LevelGrid::Hint);
}

std::string LevelGrid::mark(bool finished, float best_left) {
    if (!finished) return {};
    if (!(best_left > 0)) return "Done";
    return "Done, " + LevelController::CountdownText(best_left) + " left";
}

std::string LevelGrid::hint(int unlocked) {
    if (unlocked <= 0) return "Finish a level to open the next one.";
    // 14 levels done already opens level 15, so this hint starts at kLevels - 1.
    if (unlocked >= kLevels - 1) return "Every level is open: play any again to beat its best time left.";
    return hb::to_decimal(unlocked) + " of 15 done. Finish level " + hb::to_decimal(unlocked + 1) +
           " to open the next one.";
}

void LevelGrid::on_first_frame() {
    int unlocked = hb::prefs().get_int(key::LevelUnlocked);
    for (std::size_t k = 0; k < Buttons.size(); ++k) {
        int level = static_cast<int>(k) + 1;
        // With unlocked at 3, buttons 0 to 2 are marked done and the rest get empty text.
        for (hb::SceneObject child : Buttons[k].children())
            if (child.name() == "Mark") child.text_label().set_text(mark(level <= unlocked, BestTimeRecord::best(level)));
    }
    Hint.set_text(hint(unlocked));
}
