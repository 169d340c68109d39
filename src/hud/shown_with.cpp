/*
 * Copies one object's visibility to another each frame.
 */
#include "hud/shown_with.hpp"

void ShownWith::describe(hb::Describe<ShownWith>& d) {
    d.field("Watched", &ShownWith::Watched);
    d.field("Control", &ShownWith::Control);
}

void ShownWith::on_update() {
    // An object without a renderer counts as shown whenever it is active.
    bool on = Watched.active_in_hierarchy() && (!Watched.renderer() || Watched.renderer().enabled());
    if (Control.active_self() != on) Control.set_active(on);
}
