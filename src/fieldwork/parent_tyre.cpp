#include "fieldwork/parent_tyre.hpp"

void ParentTyre::describe(hb::Describe<ParentTyre>& d) {
    d.field("SetParentTyre", &ParentTyre::SetParentTyre);
}

void ParentTyre::on_update() {
    // With no tyre to follow, keep the rotation the scene gave.
    if (!SetParentTyre) return;
    object().set_rotation(SetParentTyre.rotation());
}
