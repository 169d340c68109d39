/*
 * Decides on the first frame whether the level works this patch, then combines that with the
 * counter's and the trigger's state each frame to switch the mark.
 */
#include "hud/left_mark.hpp"

#include <algorithm>

#include "fieldwork/field_patches.hpp"
#include "state/keys.hpp"

void LeftMark::describe(hb::Describe<LeftMark>& d) {
    d.field("Mark", &LeftMark::Mark);
    d.field("Counter", &LeftMark::Counter);
    d.field("field", &LeftMark::field);
    d.hidden("counts", &LeftMark::counts);
}

bool LeftMark::worked_in(int field, int level, const std::string& patch_tag) {
    const field_patches::Field* f = field == 1   ? &field_patches::kFirstField
                                    : field == 2 ? &field_patches::kSecondField
                                                 : nullptr;
    if (!f) return false;
    // An empty tag list lets any patch of the field through, leaving the decision to the work
    // rows.
    if (!f->patch_tags.empty() && std::find(f->patch_tags.begin(), f->patch_tags.end(), patch_tag) == f->patch_tags.end())
        return false;
    return std::any_of(f->work.begin(), f->work.end(), [&](const field_patches::WorkRow& r) { return r.level == level; });
}

void LeftMark::on_first_frame() {
    counts = worked_in(field, hb::prefs().get_int(key::LevelNumber), object().tag());
}

void LeftMark::on_update() {
    bool on = counts && Counter.active_in_hierarchy() && object().collider().enabled();
    // Writing only on a difference avoids setting the same state every frame.
    if (Mark.active_self() != on) Mark.set_active(on);
}
