/*
 * Applies a field's tables to one patch: restore() shows the surfaces due at the stored level
 * number, and work() changes them when a matching implement enters. Both read the level afresh on
 * each call.
 */
#include "fieldwork/field_patches.hpp"

#include <algorithm>

#include "outcome/level_complete_manager.hpp"
#include "state/keys.hpp"

namespace field_patches {
namespace {

hb::SceneObject surface(const Planes& planes, Plane p) {
    switch (p) {
    case Plane::Row:
        return planes.PlaneRow;
    case Plane::Straight:
        return planes.PlaneStraight;
    case Plane::Seed:
        return planes.PlaneSeed;
    }
    return {};
}

} // namespace

void restore(const Field& field, const Planes& planes) {
    int level = hb::prefs().get_int(key::LevelNumber);
    // Ranges include both ends, and every matching row activates its plane; nothing is hidden
    // here.
    for (const StartRow& row : field.start)
        if (level >= row.first && level <= row.last) surface(planes, row.plane).activate();
}

// Returns true only when the patch was worked. Empty patch_tags accept any patch. The first row
// matching both the level and the entering tag is used; without one, nothing changes.
bool work(const Field& field, const Planes& planes, hb::SceneObject self, const hb::TriggerInfo& entering) {
    if (!field.patch_tags.empty() &&
        std::find(field.patch_tags.begin(), field.patch_tags.end(), self.tag()) == field.patch_tags.end())
        return false;
    int level = hb::prefs().get_int(key::LevelNumber);
    auto row = std::find_if(field.work.begin(), field.work.end(),
                            [&](const WorkRow& r) { return r.level == level && r.implement == entering.tag; });
    if (row == field.work.end()) return false;
    for (int k = 0; k < row->change_count; ++k)
        surface(planes, row->changes[k].plane).set_active(row->changes[k].active);
    ++LevelCompleteManager::i;
    // Counted once: the patch reports no further entries in this level.
    self.collider().set_enabled(false);
    return true;
}

} // namespace field_patches
