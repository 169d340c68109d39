// Allowed: the countdown's warning ticks through the effects player.
#include "frontend/sfx_handler.hpp"
