/*
 * Creation tests the static reference first: an empty one is claimed, a set one makes the newcomer
 * destroy its object.
 */
#include "frontend/debug_canvas.hpp"

hb::Ref<DebugCanvas> DebugCanvas::debugCanvas;

void DebugCanvas::describe(hb::Describe<DebugCanvas>& d) {
    d.global("debugCanvas", &DebugCanvas::debugCanvas, hb::Ref<DebugCanvas>{});
}

void DebugCanvas::on_create() {
    if (debugCanvas) {
        object().destroy();
        return;
    }
    debugCanvas = this;
    object().keep_across_loads();
}
