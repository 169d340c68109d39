/*
 * Walks a route in list order with one checkpoint active at a time. The controller subscribes to
 * the current checkpoint, and its event advances the index and moves the subscription and the
 * arrow's target to the next one.
 */
#include "guidance/checkpoint_controller11.hpp"

void CheckpointController11::describe(hb::Describe<CheckpointController11>& d) {
    d.list("CheckpointsList", &CheckpointController11::CheckpointsList, 0);
    d.field("Arrow", &CheckpointController11::Arrow);
    d.hidden("CurrentCheckpoint", &CheckpointController11::CurrentCheckpoint);
    d.hidden("CheckpointId", &CheckpointController11::CheckpointId);
}

void CheckpointController11::on_first_frame() {
    // An empty route leaves the arrow on whatever target the scene gave it.
    if (CheckpointsList.empty()) return;
    for (const hb::Ref<Checkpoint11>& c : CheckpointsList)
        if (c) c->object().deactivate();
    CheckpointId = 0;
    SetCurrentCheckpoint(CheckpointsList[0]);
}

void CheckpointController11::SetCurrentCheckpoint(hb::Ref<Checkpoint11> checkpoint) {
    // The old checkpoint is hidden and unsubscribed before the switch, so it cannot advance the
    // route again.
    if (CurrentCheckpoint) {
        CurrentCheckpoint->object().deactivate();
        CurrentCheckpoint->CheckpointActivated.remove_all(*this);
    }
    CurrentCheckpoint = checkpoint;
    if (!checkpoint) return;
    checkpoint->CheckpointActivated.add(*this, [this] { CheckpointActivated(); });
    if (Arrow) Arrow->Target = checkpoint->object();
    checkpoint->object().activate();
}

void CheckpointController11::CheckpointActivated() {
    // With three checkpoints the index goes 0, 1, 2; the third hit makes it 3, which is not below
    // the size, so the route ends.
    ++CheckpointId;
    if (CheckpointId < static_cast<int>(CheckpointsList.size())) {
        SetCurrentCheckpoint(CheckpointsList[static_cast<std::size_t>(CheckpointId)]);
        return;
    }
    // The route is done; the last checkpoint stays current.
    if (CurrentCheckpoint) {
        CurrentCheckpoint->object().deactivate();
        CurrentCheckpoint->CheckpointActivated.remove_all(*this);
    }
    if (Arrow) Arrow->object().deactivate();
}
