// The level controller knows the endings only by the completion steps of the floor.
#include "outcome/level_complete_manager.hpp"
