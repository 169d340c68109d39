// The autopilot knows nothing of the window it may be played in.
#include "desktop/player/desktop_player.hpp"
