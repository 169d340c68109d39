// The field's marks read which patches count in a level; the field work knows nothing of them.
#include "hud/left_mark.hpp"
