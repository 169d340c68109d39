#pragma once
// What the two fields' patches do, level by level: the surfaces a patch shows when the level
// starts (what the field's earlier levels left behind) and the work each level asks for.
// `FarmShapes` (the first field) and `Farm2` (the second) differ only in these tables.
#include <array>
#include <span>
#include <string_view>

#include "platform/platform.hpp"

namespace field_patches {

// The three surfaces stacked on a bare patch.
enum class Plane { Row, Straight, Seed };

struct Planes {
    hb::SceneObject PlaneRow;      // furrows
    hb::SceneObject PlaneStraight; // straight seed lines
    hb::SceneObject PlaneSeed;     // seeded
};

struct PlaneChange {
    Plane plane;
    bool active;
};

// A patch of the field shows `plane` from the first frame of levels `first` to `last`.
struct StartRow {
    int first;
    int last;
    Plane plane;
};

// In `level`, the implement tagged `implement` works the patch: its surfaces change in order.
struct WorkRow {
    int level;
    std::string_view implement;
    std::array<PlaneChange, 3> changes;
    int change_count;
};

struct Field {
    std::span<const StartRow> start;
    std::span<const WorkRow> work;
    // A patch reacts only when its own tag is one of these; empty: whatever its tag.
    std::span<const std::string_view> patch_tags;
};

// clang-format off
inline constexpr StartRow kFirstFieldStart[] = {
    {2, 2, Plane::Row},
    {3, 3, Plane::Straight},
};
inline constexpr WorkRow kFirstFieldWork[] = {
    {1, "Rower",    {{{Plane::Row, true}}},                                               1},
    {2, "SeedLine", {{{Plane::Row, false}, {Plane::Straight, true}}},                     2},
    {3, "SeedDrop", {{{Plane::Row, false}, {Plane::Straight, true}, {Plane::Seed, true}}}, 3},
};
inline constexpr std::string_view kFirstFieldPatchTags[] = {"Part1", "Part2", "Part3"};

inline constexpr StartRow kSecondFieldStart[] = {
    {6, 9, Plane::Row},
    {10, 13, Plane::Straight},
};
inline constexpr WorkRow kSecondFieldWork[] = {
    {5,  "Rower",    {{{Plane::Row, true}}},                                               1},
    {9,  "SeedLine", {{{Plane::Row, false}, {Plane::Straight, true}}},                     2},
    {13, "SeedDrop", {{{Plane::Row, false}, {Plane::Straight, true}, {Plane::Seed, true}}}, 3},
};
// clang-format on

inline constexpr Field kFirstField{kFirstFieldStart, kFirstFieldWork, kFirstFieldPatchTags};
inline constexpr Field kSecondField{kSecondFieldStart, kSecondFieldWork, {}};

// First frame: shows what the stored level's predecessors left on the patch.
void restore(const Field& field, const Planes& planes);
// A collider entered the patch `self`: when a row matches, changes the surfaces, adds one to
// the field-patch counter and switches the patch's trigger volume off. Returns whether it did.
bool work(const Field& field, const Planes& planes, hb::SceneObject self, const hb::TriggerInfo& entering);

} // namespace field_patches
