#pragma once
// The keys of the preference store. All progress and all settings live under these.
#include <string_view>

namespace key {
// int: the level to play, 1 to 15; any other value sets up no level content.
inline constexpr std::string_view LevelNumber = "LevelNumber";
// int: the highest level completed so far; 0 means none.
inline constexpr std::string_view LevelUnlocked = "LevelUnlocked";
// int: 1 selects Simul mode of the level controller.
inline constexpr std::string_view Simul = "Simul";
// int: 1 mutes the listener when play resumes from pause and when leaving for the menu.
inline constexpr std::string_view Sound = "Sound";
// int: 1 makes the effects player start with volume 0.
inline constexpr std::string_view sound = "sound";
// int: 1 after the main menu's sound-on button, 2 after its sound-off button.
inline constexpr std::string_view SoundOn = "SoundOn";
// string: "off" pauses the audio listener.
inline constexpr std::string_view audio1 = "audio1";
// int: 1 makes the level selection's rate button unusable.
inline constexpr std::string_view one = "one";
// int: 2 once the combine harvester has unloaded its grain.
inline constexpr std::string_view Truck = "Truck";
} // namespace key
