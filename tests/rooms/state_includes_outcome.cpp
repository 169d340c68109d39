// The completion steps hide the HUD through the floor; the outcome room names which.
#include "outcome/level_complete_manager.hpp"
