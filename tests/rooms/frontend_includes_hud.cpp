// The HUD plays the menus' sounds; the menus know nothing of the HUD.
#include "hud/level_clock.hpp"
