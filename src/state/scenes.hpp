#pragma once
// The scenes the game loads by name. The splash comes first in the build and is never named.
#include <string_view>

namespace scene {
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view LevelSelection = "LevelSelection";
// The single level scene that hosts all fifteen levels.
inline constexpr std::string_view Level1 = "Level1";
} // namespace scene
