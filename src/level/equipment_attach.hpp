#pragma once
// The attach zone of one implement. The tractor's hitch point (a collider tagged "Attach")
// entering it fades the screen and starts the level controller's hitching routine for
// `AttachObjIndex`, as a routine of this zone. The zone's own tag names the implement.
#include "level/cutter.hpp"
#include "platform/platform.hpp"

class EquipmentAttach : public hb::Behaviour {
public:
    static void describe(hb::Describe<EquipmentAttach>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;
    void on_trigger_exit(const hb::TriggerInfo& other) override;

    hb::SceneObject Attach;
    hb::SceneObject ReverseOnly;
    hb::SceneObject ForwardOnly;
    int AttachObjIndex = 0; // the implement index handed to `Cutter.Attach`

private:
    hb::Ref<Cutter> controllerObj;
};
