#pragma once
// The level's fail collider and stop-watch collector, on a trigger volume the tractor carries.
// A collider tagged "fail" shows the level controller's fail panel (once per load, without
// an ad). Each stop watch (tagged "StopWatch") adds 30 seconds to the countdown, vanishes,
// leaves a copy of the pickup effect `collet` for 2 seconds and plays "pickup"; there is no
// limit to how many are collected, also after the fail panel.
#include "platform/platform.hpp"

class fail : public hb::Behaviour {
public:
    static void describe(hb::Describe<fail>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    bool showAds = false;   // the fail panel has not been shown yet by this behaviour
    hb::SceneObject collet; // the pickup effect, copied at each stop watch
};
