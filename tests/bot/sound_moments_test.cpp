// The sounds a player hears at the moments of play, heard headless: the autopilot plays
// levels through the real scenes and the silent audio device records each clip by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bot/campaign.hpp"
#include "engine/services/recording_services.hpp"
#include "game_session.hpp"
#include "level/cutter.hpp"
#include "state/keys.hpp"
#include "support/game_start.hpp"

namespace hb::bot {
namespace {

class SoundMoments : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        session = test::start_game(why);
        ASSERT_TRUE(session) << why;
        silent = dynamic_cast<engine::SilentAudioDevice*>(session->services().audio);
        ASSERT_NE(silent, nullptr);
        std::string error;
        auto loaded = load_campaign(std::filesystem::path(HB_ASSETS) / "plans" / "campaign.yaml", error);
        ASSERT_TRUE(loaded) << error;
        plan = *loaded;
        ASSERT_TRUE(rt().load_now(session->scenes().build_list().front(), error)) << error;
    }
    engine::Runtime& rt() { return session->runtime(); }
    int count(const std::string& clip) const {
        return static_cast<int>(std::count(silent->plays.begin(), silent->plays.end(), clip));
    }
    std::string heard() const {
        std::map<std::string, int> n;
        for (const std::string& p : silent->plays)
            ++n[p];
        std::string s;
        for (const auto& [clip, k] : n)
            s += clip + " x" + std::to_string(k) + "  ";
        return s;
    }

    std::unique_ptr<GameSession> session;
    engine::SilentAudioDevice* silent = nullptr;
    CampaignPlan plan;
};

TEST_F(SoundMoments, EachLevelSoundsItsWork) {
    struct Case {
        int level;
        std::vector<std::string> clips; // each heard at least once
    };
    const Case cases[] = {
        {1, {"click", "hitch", "patch", "complete"}}, // the menus, the cultivator on, the patches, done
        {4, {"hitch", "spray", "complete"}},          // spray the green wheat
        {5, {"spray"}},                               // water the light wheat
        {6, {"hitch", "cut", "complete"}},            // the tractor's cutter
        {7, {"moo"}},                                 // the cows ride in the lorry
        {8, {"pickup", "hitch"}},                     // a stop watch on the road; the fertilizer loaded
        {9, {"patch"}},                               // seed lines in the east field
        {10, {"thresher"}},                           // threshing
        {11, {"cut"}},                                // the combine's header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        SetUp();
        if (c.level > 1) session->services().prefs->set_int(key::LevelUnlocked, c.level - 1);
        Campaign campaign(rt(), plan, c.level, c.level);
        auto results = campaign.run(nullptr);
        ASSERT_EQ(results.size(), 1u);
        ASSERT_TRUE(results[0].complete) << results[0].note;
        for (const std::string& clip : c.clips)
            EXPECT_GE(count(clip), 1) << clip << " was not heard; heard: " << heard();
        EXPECT_EQ(count("fail"), 0) << heard();
    }
}

TEST_F(SoundMoments, RunningOutOfTimeSoundsTheFailureOnce) {
    // Into level 1 through the menus as a player goes, confirm the instructions, then leave
    // the tractor be until the countdown runs out.
    PathCache paths;
    auto press_when_shown = [&](const std::string& path) {
        for (int k = 0; k < 600; ++k) {
            SceneObject b = paths.find(rt(), path);
            if (b.active_in_hierarchy() && b.button().interactable()) return rt().press(b);
            rt().frame(engine::Runtime::fixed_step);
        }
        return false;
    };
    ASSERT_TRUE(press_when_shown("/Canvas/Play"));
    ASSERT_TRUE(press_when_shown("/Canvas/LevelScreen/Buttons/Level1"));
    ASSERT_TRUE(press_when_shown("/UI/Instructions/Panel00/OK"));
    silent->plays.clear();
    SceneObject failed = paths.find(rt(), plan.failed);
    for (int k = 0; k < 60 * 200 && !failed.active_in_hierarchy(); ++k)
        rt().frame(engine::Runtime::fixed_step);
    ASSERT_TRUE(failed.active_in_hierarchy()) << "the countdown did not run out";
    for (int k = 0; k < 120; ++k)
        rt().frame(engine::Runtime::fixed_step);
    EXPECT_EQ(count("fail"), 1) << heard();
    EXPECT_EQ(count("tick"), 15) << "the countdown's last fifteen seconds: " << heard();
    EXPECT_EQ(silent->plays.size(), 16u) << "nothing else happened: " << heard();
}

} // namespace
} // namespace hb::bot
