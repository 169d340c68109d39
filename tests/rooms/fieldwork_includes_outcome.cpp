// Allowed: the field patches count towards the completion manager's ending.
#include "outcome/level_complete_manager.hpp"
