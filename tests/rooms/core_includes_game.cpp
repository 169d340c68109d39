// The engine runs the game's classes through the class table and never includes them.
#include "state/keys.hpp"
