#pragma once
#include "platform/platform.hpp"

// Shows a control only while what it acts on is on screen: the arrow button while the
// direction arrow is drawn (a route that ended, or the field's first patch, puts it away).
class ShownWith : public hb::Behaviour {
public:
    static void describe(hb::Describe<ShownWith>& d);

    void on_update() override;

    hb::SceneObject Watched; // shown while active in the hierarchy with its renderer on
    hb::SceneObject Control;
};
