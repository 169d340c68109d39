#pragma once
// A tyre that turns with another: every frame it takes `SetParentTyre`'s world rotation (not
// its position).
#include "platform/platform.hpp"

class ParentTyre : public hb::Behaviour {
public:
    static void describe(hb::Describe<ParentTyre>& d);

    void on_update() override;

    hb::SceneObject SetParentTyre;
};
