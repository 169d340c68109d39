#pragma once
#include "platform/platform.hpp"

// The main menu: play, the two sound icons and the quit panel. The icons only show which
// button was pressed last ("SoundOn"); the main menu never changes the audio itself.
class MainMenu : public hb::Behaviour {
public:
    static void describe(hb::Describe<MainMenu>& d);

    void on_first_frame() override;

    void Play();
    void Exit();
    void Yes();
    void No();
    void SoundOn();
    void SoundOff();

    hb::SceneObject VolumeOn;  // one of the two sound icons
    hb::SceneObject Volumeoff; // the other one
    hb::SceneObject QuitPanel; // asks whether to quit, with yes and no buttons

private:
    int i = 0;
};
