#pragma once
// A forbidden zone: the tractor (its collider tagged "Attach") driving in shows the zone's
// own fail panel and asks for one interstitial, once per load. It changes nothing else: the
// countdown runs on and nothing is stored.
#include "platform/platform.hpp"

class FailTrigger : public hb::Behaviour {
public:
    static void describe(hb::Describe<FailTrigger>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::SceneObject LevelFailPanel;

private:
    bool once = true; // the zone has not fired yet
};
