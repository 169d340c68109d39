#pragma once
// The game as the program starts it for a test: the project's own scenes read strictly, a
// store in memory, the session started. Null, with the reason in `why`, when it cannot start.
#include <memory>
#include <sstream>
#include <string>

#include "game_session.hpp"

namespace hb::test {

inline std::unique_ptr<GameSession> start_game(std::string& why) {
    SessionOptions o;
    o.assets = HB_ASSETS;
    o.strict = true;
    o.memory_prefs = true;
    std::ostringstream err;
    std::unique_ptr<GameSession> session = GameSession::read_scenes(o, err);
    if (!session || !session->start(err)) {
        why = err.str();
        return nullptr;
    }
    return session;
}

} // namespace hb::test
