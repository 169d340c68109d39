#pragma once
// A patch of the second field, worked in level 5 (ploughed, "Rower"), 9 (seed lines,
// "SeedLine") and 13 (seed drop, "SeedDrop"), whatever the patch's own tag. It shows furrows
// from the first frame of levels 6 to 9 and seed lines in levels 10 to 13. Otherwise as
// `FarmShapes`; the tables are in field_patches.hpp.
#include "platform/platform.hpp"

class Farm2 : public hb::Behaviour {
public:
    static void describe(hb::Describe<Farm2>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::SceneObject PlaneRow;
    hb::SceneObject PlaneStraight;
    hb::SceneObject PlaneSeed;
};
