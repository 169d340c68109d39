/*
 * Builds patches for two components, FarmShapes on the first field and Farm2 on the second, and
 * checks which planes they show, when their colliders go off and how LevelCompleteManager::i
 * counts them. A test creates its objects, calls start() and frame() so that the components
 * settle, and only then sends implements in with enter(). The counter and the RowerDown flag are
 * static, so the tests that loop over cases call new_process() before building each scene.
 */
#include <array>
#include <string>

#include "fieldwork/farm2.hpp"
#include "fieldwork/farm_shapes.hpp"
#include "outcome/level_scene.hpp"

namespace hb::test {
namespace {

// Compared as a whole, so one EXPECT_EQ covers all three planes and also catches a plane that
// should have been switched off.
struct Surfaces {
    bool row, straight, seed;
    friend bool operator==(Surfaces, Surfaces) = default;
};
// GoogleTest finds this by argument-dependent lookup and prints the named planes in a failure
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, Surfaces s) {
    return os << "{row " << s.row << ", straight " << s.straight << ", seed " << s.seed << "}";
}

class FieldPatches : public LevelScene {
protected:
    // Holds handles, not a snapshot: surfaces() and armed() read the live scene at each call, so a
    // "before" value has to be taken before enter(). A patch counts as armed while its own
    // collider is enabled.
    struct Patch {
        SceneObject self, row, straight, seed;
        Surfaces surfaces() const { return {row.active_self(), straight.active_self(), seed.active_self()}; }
        bool armed() const { return self.collider().enabled(); }
    };

    // Works for a component type with the members PlaneRow, PlaneStraight and PlaneSeed. All three
    // planes start hidden, so a plane seen later was switched on by the component.
    template <class T> Patch patch(std::string tag) {
        Patch p;
        p.self = object("patch", {}, true, std::move(tag));
        collider(p.self);
        p.row = object("PlaneRow", p.self, false);
        p.straight = object("PlaneStraight", p.self, false);
        p.seed = object("PlaneSeed", p.self, false);
        T* b = add<T>(p.self);
        b->PlaneRow = p.row;
        b->PlaneStraight = p.straight;
        b->PlaneSeed = p.seed;
        return p;
    }
    // The default tags matter: the first field reacts only to some tags of its own, "Part1" among
    // them, while the second is expected to work under any tag in the tests, even "Untagged".
    Patch first_field(std::string tag = "Part1") { return patch<FarmShapes>(std::move(tag)); }
    Patch second_field(std::string tag = "Untagged") { return patch<Farm2>(std::move(tag)); }
};

// What each level finds on the two fields when it starts.
struct StartCase {
    int level;
    Surfaces first, second;
};
constexpr Surfaces kBare{false, false, false};
constexpr Surfaces kFurrows{true, false, false};
constexpr Surfaces kLines{false, true, false};
// clang-format off
constexpr std::array<StartCase, 17> kStartCases{{
    {0, kBare, kBare},     {1, kBare, kBare},     {2, kFurrows, kBare},  {3, kLines, kBare},
    {4, kBare, kBare},     {5, kBare, kBare},     {6, kBare, kFurrows},  {7, kBare, kFurrows},
    {8, kBare, kFurrows},  {9, kBare, kFurrows},  {10, kBare, kLines},   {11, kBare, kLines},
    {12, kBare, kLines},   {13, kBare, kLines},   {14, kBare, kBare},    {15, kBare, kBare},
    {16, kBare, kBare},
}};
// clang-format on

TEST_F(FieldPatches, EachLevelStartsWithWhatTheEarlierLevelsLeft) {
    for (const StartCase& c : kStartCases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Without a fresh process, static state from the previous level could reach this one. The
        // expected start follows the work done before: level 1 leaves furrows on the first field,
        // so level 2 starts with kFurrows, and level 2 leaves lines, so level 3 starts with
        // kLines.
        new_process();
        play_level(c.level);
        Patch first = first_field();
        Patch second = second_field();
        start();
        frame();
        EXPECT_EQ(first.surfaces(), c.first);
        EXPECT_EQ(second.surfaces(), c.second);
    }
}

// The one implement that works each field in a level, and what the patch shows afterwards.
struct WorkCase {
    // The "after" surfaces apply only when the entering tag equals the implement named here; for
    // other tags the test expects the surfaces the patch had before the entry.
    int level;
    const char* first_implement; // null: the first field is not worked
    Surfaces first_after;
    const char* second_implement;
    Surfaces second_after;
};
// Seeding adds to the lines and does not replace them: in level 3 the first field goes from kLines
// to this, with the straight plane still on.
constexpr Surfaces kSeeded{false, true, true};
// clang-format off
constexpr std::array<WorkCase, 17> kWorkCases{{
    {0,  nullptr,    kBare,    nullptr,    kBare},
    {1,  "Rower",    kFurrows, nullptr,    kBare},
    {2,  "SeedLine", kLines,   nullptr,    kBare},
    {3,  "SeedDrop", kSeeded,  nullptr,    kBare},
    {4,  nullptr,    kBare,    nullptr,    kBare},
    {5,  nullptr,    kBare,    "Rower",    kFurrows},
    {6,  nullptr,    kBare,    nullptr,    kFurrows},
    {7,  nullptr,    kBare,    nullptr,    kFurrows},
    {8,  nullptr,    kBare,    nullptr,    kFurrows},
    {9,  nullptr,    kBare,    "SeedLine", kLines},
    {10, nullptr,    kBare,    nullptr,    kLines},
    {11, nullptr,    kBare,    nullptr,    kLines},
    {12, nullptr,    kBare,    nullptr,    kLines},
    {13, nullptr,    kBare,    "SeedDrop", kSeeded},
    {14, nullptr,    kBare,    nullptr,    kBare},
    {15, nullptr,    kBare,    nullptr,    kBare},
    {16, nullptr,    kBare,    nullptr,    kBare},
}};
// clang-format on
constexpr std::array<const char*, 6> kEnteringTags{"Rower", "SeedLine", "SeedDrop", "WaterTank", "Attach", "Wheat"};

// Crosses 17 levels with 6 tags, so each level also meets the implements that must do nothing
// there.
TEST_F(FieldPatches, OnlyTheLevelsImplementWorksAPatchAndCountsIt) {
    for (const WorkCase& c : kWorkCases) {
        for (const char* tag : kEnteringTags) {
            SCOPED_TRACE("level " + std::to_string(c.level) + ", " + tag);
            new_process();
            play_level(c.level);
            Patch first = first_field();
            Patch second = second_field();
            SceneObject implement = probe(tag);
            start();
            frame();
            // Taken after the first frame, when the level's starting surfaces are in place, and
            // before the entry, so an unworked patch can be compared with itself.
            Surfaces first_before = first.surfaces();
            Surfaces second_before = second.surfaces();

            // The same implement enters both patches, which shows that one field's implement
            // leaves the other alone. With "Rower" in level 5 the second patch goes from bare to
            // furrows, the first stays bare and the counter reads 1.
            enter(first.self, implement);
            enter(second.self, implement);

            // The null test must come first, because comparing a std::string with a null pointer
            // is undefined.
            bool first_works = c.first_implement && std::string(tag) == c.first_implement;
            bool second_works = c.second_implement && std::string(tag) == c.second_implement;
            EXPECT_EQ(first.surfaces(), first_works ? c.first_after : first_before);
            EXPECT_EQ(second.surfaces(), second_works ? c.second_after : second_before);
            EXPECT_EQ(first.armed(), !first_works);
            EXPECT_EQ(second.armed(), !second_works);
            // No row names an implement for both fields, so the sum is 0 or 1.
            EXPECT_EQ(LevelCompleteManager::i, int(first_works) + int(second_works));
        }
    }
}

TEST_F(FieldPatches, APatchCountsOnceAndTheWrongImplementLeavesItArmed) {
    play_level(1);
    Patch p = first_field();
    SceneObject cultivator = probe("Rower");
    SceneObject seed_lines = probe("SeedLine");
    start();
    frame();

    // The wrong implement goes first, to show that it does not use up the patch for the right one.
    enter(p.self, seed_lines);
    EXPECT_EQ(LevelCompleteManager::i, 0);
    EXPECT_TRUE(p.armed());

    enter(p.self, cultivator);
    frame();
    // A repeated entry must not count again: the counter stays at 1 and the collider stays off.
    enter(p.self, cultivator);
    EXPECT_EQ(LevelCompleteManager::i, 1);
    EXPECT_FALSE(p.armed());
    EXPECT_EQ(p.surfaces(), kFurrows);
}

TEST_F(FieldPatches, OnlyTheFirstFieldLooksAtThePatchsOwnTag) {
    struct Case {
        const char* tag;
        bool first_reacts;
    };
    // The expectation differs only for the first field; the second must show furrows and count 1
    // with each of these tags. "Rower" is included to show that the patch's own tag is not taken
    // for the implement's.
    for (Case c : {Case{"Part1", true}, Case{"Part2", true}, Case{"Part3", true}, Case{"Part4", false},
                   Case{"Untagged", false}, Case{"Rower", false}}) {
        SCOPED_TRACE(c.tag);
        new_process();
        play_level(1);
        Patch first = first_field(c.tag);
        SceneObject cultivator = probe("Rower");
        start();
        frame();
        enter(first.self, cultivator);
        EXPECT_EQ(first.surfaces(), c.first_reacts ? kFurrows : kBare);
        EXPECT_EQ(LevelCompleteManager::i, int(c.first_reacts));

        // Starts again from a zero counter, so the 1 expected below belongs to the second field
        // alone.
        new_process();
        play_level(5);
        Patch second = second_field(c.tag);
        SceneObject plough = probe("Rower");
        start();
        frame();
        enter(second.self, plough);
        EXPECT_EQ(second.surfaces(), kFurrows);
        EXPECT_EQ(LevelCompleteManager::i, 1);
    }
}

TEST_F(FieldPatches, ThePatchCounterCompletesTheLevelAtTheFortyFourthPatch) {
    play_level(1);
    Hud h = hud();
    SceneObject tractor = vehicle_object("Tractor");
    h.manager->Tractor = tractor;
    std::vector<Patch> field;
    // Odd indexes get "Part2" and even ones "Part3", 22 of each, so the total shows that
    // differently tagged patches share one counter.
    for (int k = 0; k < 44; ++k)
        field.push_back(first_field(k % 2 ? "Part2" : "Part3"));
    SceneObject cultivator = probe("Rower");
    // Set by hand so that finding it false at the end proves that completion stopped it.
    Cutter::runTimer = true;
    start();
    frame();

    // Stops one short: indexes 0 to 42 give 43, and index 43 is kept to show that the level
    // completes on exactly that patch.
    for (int k = 0; k < 43; ++k)
        enter(field[static_cast<std::size_t>(k)].self, cultivator);
    frame();
    EXPECT_FLOAT_EQ(h.manager->Slider.value(), 43);
    EXPECT_TRUE(h.manager->enabled());
    EXPECT_TRUE(Cutter::runTimer);

    enter(field[43].self, cultivator);
    frame();
    EXPECT_FLOAT_EQ(h.manager->Slider.value(), 44);
    EXPECT_FALSE(h.manager->enabled());
    EXPECT_FALSE(Cutter::runTimer);
    EXPECT_TRUE(frozen(tractor));
    // The panel is looked for only after a further tenth of a second, while the stopped timer and
    // the frozen tractor are checked in the completing frame.
    after(0.1f);
    EXPECT_TRUE(h.panel.active_self());
    EXPECT_EQ(unlocked(), 1);
}

// The case {1, 0} shows that a later 0 fires nothing and does not clear the flag; {1, 1} shows
// that each call with 1 fires the trigger again.
TEST_F(FieldPatches, AnimTriggersFiresRowerDownOnlyForOne) {
    struct Case {
        std::vector<int> calls;
        std::vector<std::string> triggers;
        bool flag;
    };
    // Each case is a new process, where the flag starts false again: the cases that leave it
    // false come after ones that set it.
    for (const Case& c :
         {Case{{1}, {"RowerDown"}, true}, Case{{0}, {}, false}, Case{{1, 1}, {"RowerDown", "RowerDown"}, true},
          Case{{2}, {}, false}, Case{{1, 0}, {"RowerDown"}, true}}) {
        new_process();
        Patch p = first_field();
        SceneObject rig = object("Rig");
        Animator a = animator(rig);
        auto* shapes = p.self.behaviour<FarmShapes>().get();
        shapes->Anim = {a};
        start();
        frame();
        for (int i : c.calls)
            shapes->AnimTriggers(i);
        EXPECT_EQ(a.triggers(), c.triggers);
        EXPECT_EQ(FarmShapes::RowerDown, c.flag);
        // The flag outlives the level scene.
        world().destroy_scene_objects();
        // From here the scene's objects are gone, so shapes and the patch handles must not be
        // used; only the static flag is read.
        frame();
        EXPECT_EQ(FarmShapes::RowerDown, c.flag);
    }
}

// The planes and Anim are left unset, yet the work must still count and the flag must still be
// set.
TEST_F(FieldPatches, AnUnwiredPatchIsHarmless) {
    play_level(1);
    SceneObject self = object("patch", {}, true, "Part1");
    collider(self);
    auto* shapes = add<FarmShapes>(self);
    SceneObject cultivator = probe("Rower");
    start();
    frame();
    enter(self, cultivator);
    shapes->AnimTriggers(1);
    EXPECT_EQ(LevelCompleteManager::i, 1);
    EXPECT_TRUE(FarmShapes::RowerDown);
}

} // namespace
} // namespace hb::test
