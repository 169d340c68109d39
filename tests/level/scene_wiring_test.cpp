// The scene contract of level play: the fields each behaviour declares, in the game's order,
// and scene wiring left empty, with which the level controller, the attach zones and the
// button zone still run every level, mode, operation and hitch, skipping the steps whose
// reference or list entry is missing.
#include <string>
#include <vector>

#include "level/button_activator.hpp"
#include "level/cutter.hpp"
#include "level/equipment_attach.hpp"
#include "level/tractor_attach_trigger.hpp"
#include "state/keys.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

// Checks the level behaviours from two sides. The first test reads each class's field list from
// the registry, joins it into one string to compare with a literal, and then constructs an
// instance to check its starting values. The second builds a new runtime for each level and mode,
// adds the controller and its zones without assigning any references, and drives them through zone
// entries, attach routines, operations and the countdown. It has a single direct expectation, so
// most of what it proves is that the whole run gets through.
class SceneWiring : public RuntimeFixture {};

// Field names in declared order ('=' marks the behaviour's own state, '!' a process-wide
// field) and the values the fields start with.
TEST_F(SceneWiring, EachBehaviourDeclaresTheGamesFieldsInOrder) {
    // The whole string is compared, so a renamed, moved, added or rescoped field fails. Fields of
    // any other scope carry no mark. The spelling has to match the declared names exactly, odd
    // capitals included.
    const std::pair<const char*, const char*> cases[] = {
        {"Cutter",
         "!startingLvl TractorPosition TractorTop TractorLevel8Transform TractorLevel14Transform ArrowTriggers "
         "InstructionPanels Arrows Slider AttachBtn EquipmentActivators TractorEquipments GroundEquipments "
         "LevelSackOnceTrigger DetachBtn VolumeOn Volumeoff PausePanel Trailer Rower SeedLine SeedDrop Rower2 "
         "SeedLine2 SeedDrop2 WaterTank WaterTank2 PestTank PestTank2 Lorry Lorry2 FarmStart FarmCultivated "
         "FarmSeeded FarmLined Harvester Camera Tractor WheatFulLength WheatHalfCut WheatLast Level3Trigger Farms "
         "Level5Trigger Level9Trigger Level13Trigger Level8Trigger WheatGreen WheatGreenHalfCut LevelFailPanel "
         "FarmShapes2 WheatLightYellow WheatLightYellowHalfCut TractorNewPosition LevelComplete FarmIndicator "
         "FarmIndicator2 HarvesterCam TractorCam ButtonTrigger LevelCowBackTrigger LevelLogsTrigger TRactorNewAttach "
         "TractorGround1 TractorGround2 LevelTractorTrigger LevelCompleteTractor2 TractorCutter GroundCutter "
         "WheatLevel11 Thresher LevelBaleTrigger Level11Trigger rain time TimeText level_Data isTimer showAds =i =j "
         "=level =levelNum =simul ScreenFadeObj Dummyplayer LevelNum =pausecounter !ins !runTimer"},
        {"EquipmentAttach", "Attach ReverseOnly ForwardOnly AttachObjIndex =controllerObj"},
        {"ButtonActivator", "Buttons =controllerObj"},
        {"TractorAttachTrigger", "TractorPLayer Trailer TRactorBehind AttachButtonTractor"},
        {"CheckpointController11", "CheckpointsList Arrow =CurrentCheckpoint =CheckpointId"},
        {"LookAtTargetController11", "Target smooth damping farmingSliders !ShowDirectionalArrow arrowRenderer"},
        {"CameraChange", "Arrow Position1 Position2 =i"},
        {"GoogleAdsPlugin", "isBannerShowing isMRecShowing interstitialRetryAttempt rewardedRetryAttempt "
                            "rewardedInterstitialRetryAttempt RewardedInt GamePlay !_instance"},
    };
    for (const auto& [name, fields] : cases) {
        const ClassInfo* info = classes.find(name);
        // An assertion rather than an expectation, because `info` is dereferenced just below.
        ASSERT_NE(info, nullptr) << name;
        std::string declared;
        // A space goes before each field but the first, then the scope mark, then the name:
        // `ButtonActivator` gives "Buttons =controllerObj".
        for (const FieldInfo& f : info->fields)
            declared += std::string(declared.empty() ? "" : " ") +
                        (f.scope == Scope::Private  ? "="
                         : f.scope == Scope::Global ? "!"
                                                    : "") +
                        f.name;
        EXPECT_EQ(declared, fields) << name;

        // Start values when constructed: numbers 0 and flags false, but the arrow's two.
        Behaviour* fresh = world().add_behaviour(object(std::string("Fresh") + name), *info);
        for (const FieldInfo& f : info->fields) {
            // A process-wide field may hold what earlier code left in it, so it says nothing about
            // a new instance; lists have no single starting value to compare.
            if (f.scope == Scope::Global || f.is_list) continue;
            std::string field = std::string(name) + "." + f.name;
            Value v = f.get(fresh);
            Value start;
            // The two exceptions are matched by full name before the kind is looked at; the other
            // way round, `smooth` would be expected to be false. Fields that are neither an
            // exception nor a bool, int or float are skipped.
            if (field == "LookAtTargetController11.smooth")
                start = true;
            else if (field == "LookAtTargetController11.damping")
                start = 6.0f;
            else if (f.kind == FieldKind::Bool)
                start = false;
            else if (f.kind == FieldKind::Int)
                start = 0;
            else if (f.kind == FieldKind::Float)
                start = 0.0f;
            else
                continue;
            EXPECT_EQ(v, start) << field;
        }
    }
}

// One test covers every combination, so the trace message is what tells which level and mode
// failed.
TEST_F(SceneWiring, EveryLevelBehaviourRunsWithNothingAssigned) {
    // Levels 1 to 15 plus one number on either side, in two modes: 34 runs.
    for (int level = 0; level <= 16; ++level)
        for (int simul : {0, 1}) {
            SCOPED_TRACE("level " + std::to_string(level) + (simul ? " simul" : " normal"));
            // Comes first in each pass, since the stored values and objects that follow belong to
            // the new runtime.
            make_runtime();
            prefs.set_int(key::LevelNumber, level);
            prefs.set_int(key::Simul, simul);
            Cutter::startingLvl = true;
            Cutter* cutter = add<Cutter>(object("Controller"));
            std::vector<SceneObject> zones{object("ButtonZone"), object("OldZone")};
            add<ButtonActivator>(zones[0]);
            add<TractorAttachTrigger>(zones[1]);
            for (const char* tag : {"Rower", "Lorry", "Cutter", "Untagged"}) {
                zones.push_back(object(std::string("Zone") + tag, {}, true, tag));
                // The vector holds two zones before this loop, so its size runs from 3 to 6 here
                // and the index alternates: 6 for "Rower", 9 for "Lorry", 6 for "Cutter", 9 for
                // "Untagged".
                add<EquipmentAttach>(zones.back())->AttachObjIndex = zones.size() % 2 ? 6 : 9;
            }
            start();
            frame();

            // Six zones times three tags, so each zone also meets visitors with a tag it may not
            // respond to.
            for (SceneObject zone : zones)
                for (const char* tag : {"Attach", "Player", "Untagged"})
                    enter(zone, probe(tag));
            // The routines are started together and left to run during the wait below. The indexes
            // include 0 and -1 as well as positive ones.
            for (int index : {1, 2, 6, 9, 0, 7, -1})
                cutter->start_routine(cutter->Attach(index, 0.5f));
            const ClassInfo* info = classes.find<Cutter>();
            for (const OperationInfo& op : info->operations) {
                if (op.name == "Quit") continue;
                // Operations that take an integer get 0, -1 and 99, so out-of-range indexes are
                // tried too. The others ignore `arg` and simply run three times with an empty
                // value.
                for (Value arg : {Value{0}, Value{-1}, Value{99}})
                    op.invoke(*cutter, op.arg == ArgKind::Int ? arg : Value{});
            }
            // Gives the routines and whatever the operations started time to go on while every
            // reference is still empty.
            seconds(4);
            // The countdown still runs out into the (missing) fail panel.
            cutter->time = 0.5f;
            // Called after the sweep of operations and before the wait, which at one second is
            // longer than the half second left on the clock.
            cutter->Back();
            seconds(1);
            // With no fail panel to look at, the disabled controller is the visible sign that the
            // time ran out.
            EXPECT_FALSE(cutter->enabled());
            // The zones are left only once the controller is disabled, so leaving has to work in
            // that state as well.
            for (SceneObject zone : zones)
                leave(zone, probe("Attach"));
            frame();
        }
}

} // namespace
} // namespace hb::test
