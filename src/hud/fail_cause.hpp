#pragma once
#include <string>

#include "platform/platform.hpp"

// Sits beside a rule that fails the level on a trigger entry (a forbidden zone, the
// tractor's sensor) and tells the level's account why, when a collider with the same
// tag the rule tests enters: "You drove into the duck pond."
class FailCause : public hb::Behaviour {
public:
    static void describe(hb::Describe<FailCause>& d);

    void on_trigger_enter(const hb::TriggerInfo& other) override;

    std::string tag;   // the entering collider's tag that fails the level here
    std::string cause; // what the fail panel says
};
