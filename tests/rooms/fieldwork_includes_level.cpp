// The field work stops the countdown through the floor, not through the level controller.
#include "level/cutter.hpp"
