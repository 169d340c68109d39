// The HUD reads the countdown through the floor's level controller interface.
#include "level/cutter.hpp"
