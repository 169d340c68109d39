#pragma once
// The HUD's pointer to the nearest patch still to work once only a few are left: where it
// sits on the screen and which way it points. A mark in view gets the pointer over it,
// pointing down at it; a mark out of view gets it at the screen's edge (inside `inset`),
// pointing the way to turn. Drawn by the window over the 3-D view; it is not the route's
// direction arrow and it leaves that arrow alone.
#include "desktop/draw/view_camera.hpp"
#include "desktop/ui/canvas_layout.hpp"

namespace hb::desktop {

struct EdgePointer {
    float x = 0, y = 0; // window points
    float angle = 0;    // radians, on screen: 0 points right, pi/2 points down
    bool in_view = false;
};

class EdgePointerPlacer {
public:
    // `screen` is the window; the pointer stays inside `inset` (the screen less the HUD's rows).
    static EdgePointer place(const View& view, const Rect& screen, const Rect& inset, Vec3 target);
};

} // namespace hb::desktop
