#pragma once
// The time scales the game can keep. Game time is a double count of scaled seconds to which
// each frame adds its real duration times the scale (as a float). Past some scale a few
// frames push game time so far that a frame at scale 1 no longer moves it: at 1e20, game
// time reaches about 1e18 s, where a double steps by 128 s, and every timer, routine and
// delayed call of the rest of the run stands still. At 100 times real time, a century of
// play stays below 3.2e11 s, where a double still steps by less than a tenth of a
// millisecond, far finer than a frame.
#include <string>

namespace hb::engine {

inline constexpr float max_time_scale = 100;

// Why the time scale cannot be `scale`, or empty when it can (0 to max_time_scale).
std::string time_scale_problem(float scale);

} // namespace hb::engine
