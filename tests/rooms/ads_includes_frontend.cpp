// The menus show ads; the ad manager knows nothing of the menus.
#include "frontend/menu_manager.hpp"
