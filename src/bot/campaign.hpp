#pragma once
// Plays levels in order from the splash, as a player would: through the main menu and the
// level selection to the first level, then each level's plan, then the completion panel's
// next button to the following level. One result line per level.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/autopilot.hpp"

namespace hb::engine {
class Runtime;
}

namespace hb::bot {

// assets/plans/campaign.yaml: the menu route and the widgets that tell how a level went.
struct CampaignPlan {
    std::filesystem::path directory;
    std::string to_first_level;        // plan file of the route from the splash into level {n}
    std::string level_start;           // plan file run at the start of every level (the instruction OK)
    std::string countdown;             // label that shows the time left ("mm:ss")
    std::vector<std::string> complete; // widgets, any of which is visible when the level is complete
    std::string failed;                // widget visible when the level has failed
    std::string next;                  // button that goes on to the next level
};
// Read with the plans' open rules (plan.hpp); the plans it names must be plan names.
std::optional<CampaignPlan> load_campaign(const std::filesystem::path& file, std::string& error);
// Reads every plan a run of levels `first` to `last` will drive, before it starts: a plan
// that cannot be used stops the run there, with its error, and not halfway through.
bool check_campaign_plans(const CampaignPlan& plan, int first, int last, std::string& error);

struct LevelResult {
    int level = 0;
    bool complete = false;
    double game_s = 0;
    double limit_s = 0;
    double wall_ms = 0;
    std::string note; // why it failed, if the autopilot knows
};

class Campaign {
public:
    // Headless: hands that act at once, frames at the fixed 60 Hz.
    Campaign(engine::Runtime& rt, CampaignPlan plan, int first, int last);
    // Through other hands (the window's keys and mouse), which also run the frames.
    Campaign(engine::Runtime& rt, CampaignPlan plan, int first, int last, Hands& hands);
    // Runs to the end; `progress` (if given) gets a line now and then.
    std::vector<LevelResult> run(std::FILE* progress);
    static std::string line(const LevelResult& r);
    // The plan file of a level: level01.yaml and on.
    static std::string level_plan(int level);

private:
    bool drive_plan(const std::string& file, int level, double limit_game_s, std::string& note);
    std::optional<double> read_countdown();
    bool completed();
    void frame();

    bool shows(const std::string& path);

    engine::Runtime& rt_;
    std::unique_ptr<DirectHands> own_hands_;
    Hands* hands_;
    PathCache paths_;
    CampaignPlan plan_;
    int first_, last_;
    bool ended_ = false; // the hands can go on no more (the window was closed)
};

} // namespace hb::bot
