// Scene wiring left empty: the level controller, the attach zones and the button zone with
// nothing assigned still run every level, mode, operation and hitch, skipping the steps
// whose reference or list entry is missing.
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

class SceneWiring : public RuntimeFixture {};

TEST_F(SceneWiring, EveryLevelBehaviourRunsWithNothingAssigned) {
    for (int level = 0; level <= 16; ++level)
        for (int simul : {0, 1}) {
            SCOPED_TRACE("level " + std::to_string(level) + (simul ? " simul" : " normal"));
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
                add<EquipmentAttach>(zones.back())->AttachObjIndex = zones.size() % 2 ? 6 : 9;
            }
            start();
            frame();

            for (SceneObject zone : zones)
                for (const char* tag : {"Attach", "Player", "Untagged"})
                    enter(zone, probe(tag));
            for (int index : {1, 2, 6, 9, 0, 7, -1})
                cutter->start_routine(cutter->Attach(index, 0.5f));
            const ClassInfo* info = classes.find<Cutter>();
            for (const OperationInfo& op : info->operations) {
                if (op.name == "Quit") continue;
                for (Value arg : {Value{0}, Value{-1}, Value{99}})
                    op.invoke(*cutter, op.arg == ArgKind::Int ? arg : Value{});
            }
            seconds(4);
            // The countdown still runs out into the (missing) fail panel.
            cutter->time = 0.5f;
            cutter->Back();
            seconds(1);
            EXPECT_FALSE(cutter->enabled());
            for (SceneObject zone : zones)
                leave(zone, probe("Attach"));
            frame();
        }
}

} // namespace
} // namespace hb::test
