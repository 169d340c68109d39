#pragma once
// A route of checkpoints driven in list order: only the current one is shown and the
// direction arrow points at it; passing it moves on to the next. After the last one the
// checkpoint and the arrow go away.
#include <vector>

#include "guidance/checkpoint11.hpp"
#include "guidance/look_at_target_controller11.hpp"
#include "platform/platform.hpp"

class CheckpointController11 : public hb::Behaviour {
public:
    static void describe(hb::Describe<CheckpointController11>& d);

    void on_first_frame() override;

    std::vector<hb::Ref<Checkpoint11>> CheckpointsList;
    hb::Ref<LookAtTargetController11> Arrow;

private:
    void SetCurrentCheckpoint(hb::Ref<Checkpoint11> checkpoint);
    void CheckpointActivated();

    hb::Ref<Checkpoint11> CurrentCheckpoint;
    int CheckpointId = 0;
};
