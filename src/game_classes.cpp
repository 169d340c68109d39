#include "game_classes.hpp"
