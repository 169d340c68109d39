// Drawing knows nothing of the widgets drawn with it.
#include "desktop/ui/ui_drawer.hpp"
