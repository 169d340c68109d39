// The engine's rooms never include the desktop player.
#include "desktop/draw/gl_renderer.hpp"
