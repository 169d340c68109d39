#pragma once
#include <string>

#include "platform/platform.hpp"

// Small menu conveniences the rules leave to the screens: closing a panel that the rules
// only open (the rate panel), and going to another scene (the level selection's Back).
class PanelCloser : public hb::Behaviour {
public:
    static void describe(hb::Describe<PanelCloser>& d);

    void Close();
    void OpenScene(std::string name);

    hb::SceneObject Panel;
};
