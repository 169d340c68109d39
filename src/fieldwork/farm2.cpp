/*
 * Ties a patch's three planes to the second field's tables: the shared field_patches functions
 * restore them on the first frame and work them on trigger entry.
 */
#include "fieldwork/farm2.hpp"

#include "fieldwork/field_patches.hpp"

void Farm2::describe(hb::Describe<Farm2>& d) {
    d.field("PlaneRow", &Farm2::PlaneRow);
    d.field("PlaneStraight", &Farm2::PlaneStraight);
    d.field("PlaneSeed", &Farm2::PlaneSeed);
}

void Farm2::on_first_frame() {
    field_patches::restore(field_patches::kSecondField, {PlaneRow, PlaneStraight, PlaneSeed});
}

void Farm2::on_trigger_enter(const hb::TriggerInfo& other) {
    field_patches::work(field_patches::kSecondField, {PlaneRow, PlaneStraight, PlaneSeed}, object(), other);
}
