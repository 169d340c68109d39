#pragma once
#include <string>
#include <vector>

#include "platform/platform.hpp"

// Writes an instruction panel that several levels share: its body says what they have in
// common and then the part of the level being played ("Level 13: ..."); the other levels'
// parts follow in the panel's second box ("Level 7 (another day): ..."), so the player
// reads today's job first and plainly.
class LevelSections : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelSections>& d);

    void on_first_frame() override;

    struct Texts {
        std::string body, others;
    };
    // The panel's texts for level `current`; `levels` and `parts` pair up by position.
    static Texts texts(const std::string& common, const std::vector<int>& levels,
                       const std::vector<std::string>& parts, int current);

    hb::TextLabel Body;
    hb::TextLabel Others;
    std::string common;
    std::vector<int> levels;         // the levels sharing the panel
    std::vector<std::string> parts;  // each level's own part, in the same order
};
