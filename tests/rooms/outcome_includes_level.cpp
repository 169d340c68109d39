// The endings reach the level controller through its interface on the floor.
#include "level/cutter.hpp"
