#pragma once
// A patch of the first field, worked in level 1 (ploughed by the cultivator, "Rower"), 2
// (seed lines, "SeedLine") and 3 (seed drop, "SeedDrop"); only patches tagged "Part1",
// "Part2" or "Part3" react. A worked patch changes its surface, adds one to the field-patch
// counter and switches its trigger volume off. On its first frame a patch shows what the
// field's earlier levels left behind. The tables are in field_patches.hpp.
#include <vector>

#include "platform/platform.hpp"

class FarmShapes : public hb::Behaviour {
public:
    static void describe(hb::Describe<FarmShapes>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    // Bound in the scene. 1 fires "RowerDown" on `Anim` element 0; any other value does nothing.
    void AnimTriggers(int i);

    hb::SceneObject PlaneRow;
    hb::SceneObject PlaneStraight;
    hb::SceneObject PlaneSeed;
    hb::SceneObject LevelCompletePanel;
    std::vector<hb::Animator> Anim;

    // "RowerDown" has been fired in this process; nothing clears it.
    static bool RowerDown;
};
