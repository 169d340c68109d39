// The level controller points the guidance; the guidance knows nothing of the level.
#include "level/cutter.hpp"
