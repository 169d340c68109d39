#pragma once
#include <vector>

#include "platform/platform.hpp"

// A sound the player hears at a moment of play, found by watching the scene: it plays
// `Clip` through the audio source on its own object and changes nothing it watches, so the
// rules of the game never depend on it. The scene says what it listens for:
//
// - `Shown` / `Hidden`: one of these objects comes into view / goes out of view (a panel
//   opening, an implement on or off the tractor). An object destroyed is not "hidden".
// - `Running`: while one of these is in view (and, when it has particles, they play), the
//   clip repeats every `Every` seconds (at least 0.05), from the moment it starts or, if it
//   already runs when play starts, from then (spray, thresher).
// - `Rising`: one of these sliders goes up (a patch worked, a stalk cut), at most once
//   every `Every` seconds.
// - `Buttons`: every button on or under these objects plays the clip when pressed.
// - `Only`: when given, the cue is heard only while one of these objects is in view.
//
// What is on view when play starts (the first update, after the level is set up) is the
// starting point, not a change: a level that opens with a panel up does not announce it.
// It watches after each frame's updates, so it hears what that frame did before anything
// (a full-screen ad) holds the game. Repeats and spacing run in game time, so a paused game
// holds them.
class SoundCue : public hb::Behaviour {
public:
    static void describe(hb::Describe<SoundCue>& d);

    void on_first_frame() override;
    void on_late_update() override;

    hb::AudioClip Clip;
    std::vector<hb::SceneObject> Shown;
    std::vector<hb::SceneObject> Hidden;
    std::vector<hb::SceneObject> Running;
    std::vector<hb::Slider> Rising;
    std::vector<hb::SceneObject> Buttons;
    std::vector<hb::SceneObject> Only;
    float Every = 0.25f;

private:
    void play();
    void listen_to_buttons(hb::SceneObject root);
    bool allowed() const;
    static bool running(hb::SceneObject o);

    bool watching = false;
    std::vector<char> wasShown, wasHidden; // in view at the last update, per entry
    std::vector<float> lastValue;          // each rising slider's value at the last update
    bool wasRunning = false;
    float sinceLast = 1e6f; // game seconds since the clip last played for Running or Rising
};
