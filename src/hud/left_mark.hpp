#pragma once
// Shows a field patch's "still to work" mark (`Mark`, a child tagged "Left" with a bright
// frame and pin) while the patch counts for the level being played: the field's work table
// has a row for the level and the patch's tag, the patch's work trigger is still on (a worked
// patch switches it off) and the level's patch counter (`Counter`) is on screen. The
// window's map and its edge pointer find the marks by their tag. Presentation only: it
// reads the patch and writes only its own mark.
//
// Scene fields: `Mark`, `Counter`, `field` (1 the west field, 2 the east field).
#include "platform/platform.hpp"

class LeftMark : public hb::Behaviour {
public:
    static void describe(hb::Describe<LeftMark>& d);

    void on_first_frame() override;
    void on_update() override;

    // Whether a patch of `field` tagged `patch_tag` is worked in `level` at all.
    static bool worked_in(int field, int level, const std::string& patch_tag);

    hb::SceneObject Mark;
    hb::SceneObject Counter;
    int field = 1;

private:
    bool counts = false; // this level works this patch (decided once: the level is fixed until the next load)
};
