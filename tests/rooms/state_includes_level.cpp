// The floor never names the rooms that stand on it: the level controller is its interface.
#include "level/cutter.hpp"
