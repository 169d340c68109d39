// Allowed: the player loop draws the widgets.
#include "desktop/ui/ui_drawer.hpp"
