/*
 * Ties one patch's scene objects to the shared field code. The first frame and each trigger entry
 * pass the same three planes with kFirstField, so the tables there decide what changes.
 * AnimTriggers stands apart from that path and touches no plane.
 */
#include "fieldwork/farm_shapes.hpp"

#include "fieldwork/field_patches.hpp"

bool FarmShapes::RowerDown = false;

void FarmShapes::describe(hb::Describe<FarmShapes>& d) {
    using hb::Need;
    d.field("PlaneRow", &FarmShapes::PlaneRow);
    d.field("PlaneStraight", &FarmShapes::PlaneStraight);
    d.field("PlaneSeed", &FarmShapes::PlaneSeed);
    d.field("LevelCompletePanel", &FarmShapes::LevelCompletePanel, Need::Optional);
    d.list("Anim", &FarmShapes::Anim, 1);
    d.global("RowerDown", &FarmShapes::RowerDown, false);
    d.op_int("AnimTriggers", &FarmShapes::AnimTriggers);
}

void FarmShapes::on_first_frame() {
    field_patches::restore(field_patches::kFirstField, {PlaneRow, PlaneStraight, PlaneSeed});
}

void FarmShapes::on_trigger_enter(const hb::TriggerInfo& other) {
    field_patches::work(field_patches::kFirstField, {PlaneRow, PlaneStraight, PlaneSeed}, object(), other);
}

void FarmShapes::AnimTriggers(int i) {
    if (i != 1) return;
    // With an empty list no trigger is fired, yet the flag below is still set.
    if (!Anim.empty()) Anim[0].set_trigger("RowerDown");
    RowerDown = true;
}
