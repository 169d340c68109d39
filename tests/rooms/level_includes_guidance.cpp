// Allowed: the level controller points the guidance arrows at the level's target.
#include "guidance/look_at_target_controller11.hpp"
