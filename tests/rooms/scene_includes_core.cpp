// Allowed: the scene reader builds on the core.
#include "engine/core/runtime.hpp"
