// Which scene references each behaviour of field work and level outcome may leave empty: the
// ones the game tolerates empty or never reads. Every other reference is needed, so the
// scene loader reports it when a scene leaves it out.
#include <set>
#include <string>

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

bool is_reference(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::String:
    case FieldKind::Vec3:
    case FieldKind::Quat: return false;
    default: return true;
    }
}

class SceneContract : public RuntimeFixture {};

TEST_F(SceneContract, OnlyTheToleratedReferencesAreOptional) {
    struct Case {
        const char* class_name;
        std::set<std::string> optional;
    };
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
        ASSERT_NE(info, nullptr);
        std::set<std::string> optional;
        for (const FieldInfo& f : info->fields)
            if (f.scope == Scope::Scene && is_reference(f.kind) && f.need == Need::Optional) optional.insert(f.name);
        EXPECT_EQ(optional, c.optional);
    }
}

} // namespace
} // namespace hb::test
