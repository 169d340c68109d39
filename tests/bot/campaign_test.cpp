// The whole season played by the autopilot, as CI runs it: from the splash of a fresh
// install through the menus, every level in order, each finished with time to spare.
#include "bot/campaign.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game_session.hpp"
#include "state/keys.hpp"

namespace hb::bot {
namespace {

int env_level(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(Campaign, TheAutopilotFinishesTheSeasonWithTimeToSpare) {
    // HB_FIRST / HB_LAST play part of the season (while working on a level's plan).
    int first = env_level("HB_FIRST", 1), last = env_level("HB_LAST", 15);
    SessionOptions options;
    options.assets = HB_ASSETS;
    options.strict = true;
    options.memory_prefs = true;
    std::ostringstream err;
    auto session = GameSession::read_scenes(options, err);
    ASSERT_TRUE(session) << err.str();
    ASSERT_TRUE(session->start(err)) << err.str();
    PreferenceStore& prefs = *session->services().prefs;
    if (first > 1) prefs.set_int(key::LevelUnlocked, first - 1);
    std::string error;
    auto plan = load_campaign(std::filesystem::path(HB_ASSETS) / "plans" / "campaign.yaml", error);
    ASSERT_TRUE(plan) << error;
    engine::Runtime& rt = session->runtime();
    ASSERT_TRUE(rt.load_now(session->scenes().build_list().front(), error)) << error;

    Campaign campaign(rt, *plan, first, last);
    auto results = campaign.run(nullptr);
    for (const LevelResult& r : results)
        std::printf("%s\n", Campaign::line(r).c_str());
    ASSERT_EQ(results.size(), static_cast<std::size_t>(last - first + 1)) << results.back().note;
    for (const LevelResult& r : results) {
        SCOPED_TRACE("level " + std::to_string(r.level));
        EXPECT_TRUE(r.complete) << r.note;
        EXPECT_GT(r.limit_s, 0);
        // At least 15 % of the limit to spare.
        EXPECT_LE(r.game_s, 0.85 * r.limit_s);
    }
    EXPECT_EQ(prefs.get_int(key::LevelUnlocked), last);
}

} // namespace
} // namespace hb::bot
