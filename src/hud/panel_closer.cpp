/*
 * Offers two scene operations: hiding an optional panel, which stays in the scene, and loading a
 * scene by name.
 */
#include "hud/panel_closer.hpp"

void PanelCloser::describe(hb::Describe<PanelCloser>& d) {
    d.field("Panel", &PanelCloser::Panel, hb::Need::Optional);
    d.op("Close", &PanelCloser::Close);
    d.op_string("OpenScene", &PanelCloser::OpenScene);
}

void PanelCloser::Close() {
    Panel.deactivate();
}

void PanelCloser::OpenScene(std::string name) {
    hb::load_scene(name);
}
