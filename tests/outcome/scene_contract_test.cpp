// Which scene references each behaviour of field work and level outcome may leave empty: the
// ones the game tolerates empty or never reads. Every other reference is needed, so the
// scene loader reports it when a scene leaves it out.
#include <set>
#include <string>

#include "outcome/level_complete_manager.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

class SceneContract : public RuntimeFixture {};

// Compares the field table of each listed class with a hand-kept list. The sets must be equal, so
// a reference that becomes optional fails the test just as one that stops being optional does.
TEST_F(SceneContract, OnlyTheToleratedReferencesAreOptional) {
    struct Case {
        const char* class_name;
        std::set<std::string> optional;
    };
    // An empty set means that every scene reference of the class is required. A class not listed
    // here is not checked, so a new behaviour needs its own entry.
    const std::vector<Case> cases{
        {"FarmShapes", {"LevelCompletePanel"}},
        {"Farm2", {}},
        {"ColorManager", {"Mat"}},
        {"WheatColorChange", {}},
        {"ParticleSystemCutter", {"ArrowIndicator"}},
        {"TractorCutterAnim", {}},
        {"ThresherControl", {"Shaft", "UpperShaft"}},
        {"OutsideFieldTrigger", {"Anim", "Wheat", "GrainDropBtn", "TractorWheat2"}},
        {"Level10Trig", {}},
        {"ParentTyre", {}},
        {"Level3carriageFill", {}},
        {"LevelCompleteManager",
         {"Harvester", "Tractor", "HarvesterCam", "TractorCam", "ratebtn", "ratePanal", "thanksForUrRating", "rating"}},
        {"LevelCompleteTriggers", {"TractorTransform", "Cam", "Anim"}},
        {"FailTrigger", {}},
        {"fail", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.class_name);
        const ClassInfo* info = classes.find(c.class_name);
        // A class that is not registered ends the whole test here, because the loop below reads
        // through the pointer.
        ASSERT_NE(info, nullptr);
        std::set<std::string> optional;
        // Only references that a scene assigns count; plain values and fields of another scope are
        // passed over, whatever their need.
        for (const FieldInfo& f : info->fields)
            if (f.scope == Scope::Scene && is_reference_kind(f.kind) && f.need == Need::Optional)
                optional.insert(f.name);
        EXPECT_EQ(optional, c.optional);
    }
}

// Nothing assigned at all: every operation, every tag and every level still runs, and the
// steps that need a missing reference are skipped.
TEST_F(SceneContract, EveryBehaviourRunsWithNothingAssigned) {
    // The same fifteen classes as in the table above; keep the two lists in step.
    const std::vector<std::string> names{"FarmShapes",
                                         "Farm2",
                                         "ColorManager",
                                         "WheatColorChange",
                                         "ParticleSystemCutter",
                                         "TractorCutterAnim",
                                         "ThresherControl",
                                         "OutsideFieldTrigger",
                                         "Level10Trig",
                                         "ParentTyre",
                                         "Level3carriageFill",
                                         "LevelCompleteManager",
                                         "LevelCompleteTriggers",
                                         "FailTrigger",
                                         "fail"};
    const std::vector<std::string> tags{"Wheat",     "Attach",  "FillTrigger", "TriggerChange", "Front",   "fail",
                                        "StopWatch", "Level10", "Rower",       "SeedLine",      "SeedDrop"};
    // 13 levels times 15 classes gives 195 runs. Apart from the class lookup nothing is asserted:
    // a run passes by reaching its end.
    for (int level : {1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        for (const std::string& name : names) {
            SCOPED_TRACE(name + ", level " + std::to_string(level));
            // A fresh runtime per run clears objects, timers and process-wide fields, so one
            // behaviour's leftovers cannot affect the next.
            make_runtime();
            prefs.set_int("LevelNumber", level);
            // The object's own tag alternates with the level: odd levels use Part1, even ones
            // TractorChange, so both are tried on each class.
            SceneObject self = object(name, {}, true, level % 2 ? "Part1" : "TractorChange");
            collider(self);
            const ClassInfo* info = classes.find(name);
            ASSERT_NE(info, nullptr);
            // The id is kept instead of the pointer because a trigger or an operation may destroy
            // the behaviour. It is resolved again before each call below, and a dead one is
            // skipped.
            BehaviourId id = world().add_behaviour(self, *info)->id();
            start();
            frame();
            for (const std::string& tag : tags)
                enter(self, probe(tag));
            for (const OperationInfo& op : info->operations)
                for (int k = 0; k < 4; ++k)
                    if (Behaviour* live = resolve(id)) op.invoke(*live, op.arg == ArgKind::Int ? Value{1} : Value{});
            // 44 is the count that completes a level. The 20 s that follow are 1200 frames, more
            // than the 906 of the grain ending, the longest timed sequence in these outcome tests,
            // so its delayed steps run too.
            LevelCompleteManager::i = 44;
            seconds(20);
            // These are new probes that never entered, so exit handling must also cope with an
            // object it has not seen.
            for (const std::string& tag : tags)
                leave(self, probe(tag));
            frame();
        }
    }
}

} // namespace
} // namespace hb::test
