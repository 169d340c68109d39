#pragma once
#include "platform/platform.hpp"

// The diagnostic overlay. Exactly one lives in the process: the first survives every
// scene load with everything under its object, and each later copy removes its own
// object as it is created.
class DebugCanvas : public hb::Behaviour {
public:
    static void describe(hb::Describe<DebugCanvas>& d);

    void on_create() override;

    static hb::Ref<DebugCanvas> debugCanvas;
};
