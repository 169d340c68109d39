/*
 * Keeps three things in step: the listener's pause flag, the two icons and the stored choice. The
 * first frame applies what was stored, and the two operations change the state and store it again.
 */
#include "frontend/soundd.hpp"

#include "state/keys.hpp"

bool soundd::checkaudio = false;

void soundd::describe(hb::Describe<soundd>& d) {
    d.field("soundON", &soundd::soundON);
    d.field("soundOFF", &soundd::soundOFF);
    d.field("audio1", &soundd::audio1);
    d.field("audio2", &soundd::audio2);
    d.field("on_off", &soundd::on_off);
    d.global("checkaudio", &soundd::checkaudio, false);
    d.op("audiolistenerMUTe", &soundd::audiolistenerMUTe);
    d.op("audiolistenerON", &soundd::audiolistenerON);
}

void soundd::on_first_frame() {
    audio2 = hb::prefs().get_string(key::audio1);
    // Only the exact text "off" pauses the audio; anything else counts as on.
    if (audio2 == "off") {
        hb::audio_listener().paused = true;
        checkaudio = true;
        soundON.deactivate();
        soundOFF.activate();
    } else {
        hb::audio_listener().paused = false;
        soundON.activate();
        checkaudio = false;
        soundOFF.deactivate();
    }
}

// Leaves checkaudio and audio2 alone, so both still hold what the first frame found.
void soundd::audiolistenerMUTe() {
    hb::audio_listener().paused = true;
    soundON.deactivate();
    soundOFF.activate();
    hb::prefs().set_string(key::audio1, "off");
}

void soundd::audiolistenerON() {
    hb::audio_listener().paused = false;
    soundON.activate();
    soundOFF.deactivate();
    hb::prefs().set_string(key::audio1, "on");
}
