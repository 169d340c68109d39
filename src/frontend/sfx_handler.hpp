#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/platform.hpp"

// Plays short sound effects by name through the audio source on its own object. It also
// sets the listener volume once, from the stored "sound", when its scene opens. It is not
// kept across loads: each scene that plays effects holds its own (the level's "pickup").
class SFXHandler : public hb::Behaviour {
public:
    static void describe(hb::Describe<SFXHandler>& d);

    void on_create() override;
    void on_first_frame() override;

    // Plays the named clip once, now; one-shot plays overlap. An unknown name plays nothing.
    void PlayByName(std::string clipName);
    // Plays the named clip once after 1.8 s of game time, replacing a play still waiting.
    void PlayByName_Delay(std::string clipName);

    std::vector<hb::AudioClip> allClips; // every effect, played by its clip's name

    // The handler created last.
    static hb::Ref<SFXHandler> ins;

private:
    hb::Routine PlayDelay_cor(std::string clipName);

    std::map<std::string, hb::AudioClip, std::less<>> Clips;
    bool isMusicPlaying = true;
    hb::RoutineHandle delayCor;
};
