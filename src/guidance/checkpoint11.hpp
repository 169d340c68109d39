#pragma once
// One checkpoint of a route: a trigger volume that raises `CheckpointActivated` when the
// player's vehicle (layer 8) drives through it.
#include "platform/platform.hpp"

class Checkpoint11 : public hb::Behaviour {
public:
    static void describe(hb::Describe<Checkpoint11>& d);

    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::Callbacks<> CheckpointActivated;

    // The layer the scene gives the player's vehicle.
    static constexpr int kPlayerLayer = 8;
};
