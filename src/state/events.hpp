#pragma once
// Analytics event names: the word followed directly by the level's decimal digits.
#include <string>

namespace event {
inline std::string start(int level) {
    return "Start" + std::to_string(level);
}
inline std::string complete(int level) {
    return "Complete" + std::to_string(level);
}
} // namespace event
