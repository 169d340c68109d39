// The engine's rooms never include the desktop player.
#include "desktop/ui/ad_overlay.hpp"
