// The engine's rooms never include the game.
#include "level/cutter.hpp"
