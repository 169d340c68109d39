#pragma once
#include <string>

#include "platform/platform.hpp"

// The sound on/off switch: pauses or resumes all audio (the listener's pause flag, never
// its volume) and remembers the choice in the stored "audio1" for the next scene and run.
class soundd : public hb::Behaviour {
public:
    static void describe(hb::Describe<soundd>& d);

    void on_first_frame() override;

    void audiolistenerMUTe();
    void audiolistenerON();

    hb::SceneObject soundON;  // the icon shown while sound is on
    hb::SceneObject soundOFF; // the icon shown while sound is off
    std::string audio1 = "on";
    std::string audio2 = "on"; // the stored "audio1" as the first frame found it
    bool on_off = true;

    // Whether sound was off at the last switch's first frame.
    static bool checkaudio;
};
