#pragma once
// A placeholder behaviour of the level scene's carriage; it does nothing.
#include "platform/platform.hpp"

class Level3carriageFill : public hb::Behaviour {
public:
    static void describe(hb::Describe<Level3carriageFill>&) {}
};
