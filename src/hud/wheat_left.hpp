#pragma once
// Tints a wheat block's standing stalks while they count for the level being played: every
// stalk (tagged "Wheat") still standing and unworked takes the `Left` material in place of
// its crop colour, so the wheat still to spray, water or cut reads from the chase camera and
// from across the field. A worked stalk is left to its rule: a sprayed or watered one has
// its trigger switched off and its rule's material, a cut one is gone. Once no more than
// `last` of the `goal` stalks are still needed, the standing ones take `Last` (the marks'
// own colour), which the window's map reads as "few left" for its edge pointer. The tint
// shows while the block's stalk counter (`Counter`, a slider of 0.02 a stalk) is on screen
// in level `level` and its goal is not met; after that the stalks get their crop colour back.
// Presentation only: no tag, collider or slider changes, and a stalk a rule has worked is
// never written. The map finds the tinted stalks by their material's name ("Left...").
//
// Scene fields: `Counter`, `level`, `goal`, `Left`, `Last` and `last` (40 unless set).
#include <vector>

#include "platform/platform.hpp"

class WheatLeft : public hb::Behaviour {
public:
    static void describe(hb::Describe<WheatLeft>& d);

    void on_first_frame() override;
    void on_update() override;

    // The stalks still needed for `goal`, from a counter slider's value (0.02 a stalk, added
    // in single precision, so rounded to the stalk).
    static int still_needed(float counter, int goal);

    hb::SceneObject Counter;
    int level = 0;
    int goal = 0;
    hb::Material Left;
    hb::Material Last;
    int last = 40;

private:
    void paint(hb::Material from, hb::Material to);

    std::vector<hb::SceneObject> standing_; // unworked stalks, as far as the last frame saw
    hb::Material crop_;                      // the stalks' own colour, put back when the tint goes
    hb::Material shown_;                     // what the standing stalks wear now: crop_, Left or Last
    bool counts_ = false;                    // this is the block's level (fixed until the next load)
};
