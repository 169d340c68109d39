// Allowed: a stop watch picked up plays the effects player's sound.
#include "frontend/sfx_handler.hpp"
