#pragma once
// Shows the grain-drop button for as long as a collider tagged "Level10" is inside the zone.
#include "platform/platform.hpp"

class Level10Trig : public hb::Behaviour {
public:
    static void describe(hb::Describe<Level10Trig>& d);

    void on_trigger_enter(const hb::TriggerInfo& other) override;
    void on_trigger_exit(const hb::TriggerInfo& other) override;

    hb::SceneObject GrainDropBtn;
};
