/*
 * Takes a run of consecutive levels from the menus to the last completion panel, one plan at a
 * time. The campaign file is read and checked first; then each level waits for its countdown,
 * drives its start plan and its own plan, and presses on to the next level. Every plan gets a
 * fresh autopilot, while the hands, the object cache and the ended flag last for the whole run.
 * The first level that does not complete ends the run, so the results can be shorter than the
 * range asked for.
 */
#include "bot/campaign.hpp"

#include <yaml-cpp/yaml.h>

#include <chrono>

#include "engine/core/runtime.hpp"

namespace hb::bot {

std::optional<CampaignPlan> load_campaign(const std::filesystem::path& file, std::string& error) {
    // The wording "the campaign" also picks the prefix that read_plan_file puts on its error.
    auto text = read_plan_file(file.parent_path(), file.filename().string(), "the campaign", error);
    if (!text) return std::nullopt;
    try {
        YAML::Node n = YAML::Load(*text);
        CampaignPlan p;
        p.directory = file.parent_path();
        // Each key is paired with the field it fills, so a new required entry needs only one more
        // pair here.
        for (auto [key, out] : {std::pair<const char*, std::string*>{"to_first_level", &p.to_first_level},
                                {"level_start", &p.level_start},
                                {"countdown", &p.countdown},
                                {"failed", &p.failed},
                                {"next", &p.next}}) {
            if (!n[key]) {
                error = file.string() + ": the campaign needs \"" + key + "\"";
                return std::nullopt;
            }
            *out = n[key].as<std::string>();
        }
        // The plans it names are files of its own directory: nothing outside is opened.
        for (auto [key, name] : {std::pair<const char*, const std::string*>{"to_first_level", &p.to_first_level},
                                 {"level_start", &p.level_start}}) {
            if (!is_plan_name(*name)) {
                // YAML marks count lines from zero, hence the + 1 here and below.
                error = file.string() + ":" + std::to_string(n[key].Mark().line + 1) + ": " + key + " \"" + *name +
                        "\" is not a file name inside the plans directory (no \"..\", no absolute path)";
                return std::nullopt;
            }
        }
        // One completion panel, or several (the last level may end on its own panel).
        const YAML::Node complete = n["complete"];
        // An empty list is refused too: completed() would have nothing to look for, and no level
        // could ever count as complete.
        if (!complete || (complete.IsSequence() && complete.size() == 0)) {
            error = file.string() + ": the campaign needs \"complete\"";
            return std::nullopt;
        }
        if (complete.IsSequence())
            for (const auto& c : complete)
                p.complete.push_back(c.as<std::string>());
        else
            p.complete.push_back(complete.as<std::string>());
        return p;
    } catch (const YAML::Exception& e) {
        error = file.string() + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
        return std::nullopt;
    }
}

// Pads to two digits: level 7 gives level07.yaml, level 12 gives level12.yaml.
std::string Campaign::level_plan(int level) {
    return "level" + std::string(level < 10 ? "0" : "") + std::to_string(level) + ".yaml";
}

// The loaded plans are thrown away; drive_plan reads each one again when its turn comes. Each is
// loaded with its own level number, because that number is put into the plan's texts.
bool check_campaign_plans(const CampaignPlan& plan, int first, int last, std::string& error) {
    if (!load_plan_in(plan.directory, plan.to_first_level, first, error)) return false;
    for (int level = first; level <= last; ++level)
        if (!load_plan_in(plan.directory, plan.level_start, level, error) ||
            !load_plan_in(plan.directory, Campaign::level_plan(level), level, error))
            return false;
    return true;
}

// own_hands_ is declared before hands_, so it already exists when hands_ takes its address.
Campaign::Campaign(engine::Runtime& rt, CampaignPlan plan, int first, int last)
    : rt_(rt), own_hands_(std::make_unique<DirectHands>(rt)), hands_(own_hands_.get()), plan_(std::move(plan)),
      first_(first), last_(last) {}

// The hands stay the caller's and must outlive the campaign; own_hands_ remains null.
Campaign::Campaign(engine::Runtime& rt, CampaignPlan plan, int first, int last, Hands& hands)
    : rt_(rt), hands_(&hands), plan_(std::move(plan)), first_(first), last_(last) {}

// Once the hands refuse a frame, no more are asked for, so any loop that waits on the game must
// also test ended_.
void Campaign::frame() {
    if (!ended_ && !hands_->frame()) ended_ = true;
}

// Seconds left on the label: "02:30" reads as 150. Nothing is returned while the label is hidden
// or its text is not two numbers around a colon, so a reading also proves that the countdown is on
// screen.
std::optional<double> Campaign::read_countdown() {
    SceneObject label = paths_.find(rt_, plan_.countdown);
    if (!label.active_in_hierarchy()) return std::nullopt;
    std::string t = label.text_label().text();
    int minutes = 0, seconds = 0;
    if (std::sscanf(t.c_str(), "%d:%d", &minutes, &seconds) != 2) return std::nullopt;
    return minutes * 60.0 + seconds;
}

bool Campaign::shows(const std::string& path) {
    return paths_.find(rt_, path).active_in_hierarchy();
}

bool Campaign::completed() {
    for (const std::string& path : plan_.complete)
        if (shows(path)) return true;
    return false;
}

// Runs one plan to its end, one tick before each frame. False leaves the reason in `note`. The
// limit counts game time from the start of this plan, not wall time.
bool Campaign::drive_plan(const std::string& file, int level, double limit_game_s, std::string& note) {
    std::string error;
    auto plan = load_plan_in(plan_.directory, file, level, error);
    if (!plan) {
        note = error;
        return false;
    }
    Autopilot pilot(rt_, std::move(*plan), *hands_);
    double start = rt_.clock().game_time;
    for (;;) {
        // A clock that shows no frame time yet would give a step of zero, so the fixed step stands
        // in.
        auto status = pilot.tick(rt_.clock().delta > 0 ? rt_.clock().delta : engine::Runtime::fixed_step);
        // The level may be done before its plan is (the last patch falls mid-lane).
        if (status == Autopilot::Status::Done || completed()) return true;
        if (status == Autopilot::Status::Failed) {
            note = pilot.failure();
            return false;
        }
        // Looked at only after completion, so a level that shows both panels counts as done. Step
        // numbers in the notes count from 1.
        if (shows(plan_.failed)) {
            note = "the fail panel showed at step " + std::to_string(pilot.step() + 1);
            return false;
        }
        if (ended_) {
            note = "the game ended at step " + std::to_string(pilot.step() + 1) + " of " + pilot.plan().file;
            return false;
        }
        if (rt_.clock().game_time - start > limit_game_s) {
            note = "gave up at step " + std::to_string(pilot.step() + 1) + " of " + pilot.plan().file;
            return false;
        }
        frame();
    }
}

std::vector<LevelResult> Campaign::run(std::FILE* progress) {
    std::vector<LevelResult> results;
    std::string note;
    // Without a way into the first level there is nothing to play: the run returns a single failed
    // result with zero times.
    if (!drive_plan(plan_.to_first_level, first_, 600, note)) {
        LevelResult r{first_, false, 0, 0, 0, "could not reach the level: " + note};
        results.push_back(r);
        if (progress) std::fprintf(progress, "autoplay: level %d %s\n", first_, r.note.c_str());
        return results;
    }
    for (int level = first_; level <= last_; ++level) {
        auto wall0 = std::chrono::steady_clock::now();
        LevelResult r;
        r.level = level;
        // The level is up when its countdown shows; its first reading is the time limit.
        for (int k = 0; k < 600 && !ended_ && !read_countdown(); ++k)
            frame();
        r.limit_s = read_countdown().value_or(0);
        double start = rt_.clock().game_time;
        // The level's plan runs only if the start plan succeeded, so the note is from the first
        // one that failed. It gets 30 s more than the countdown: a limit of 150 s lets it run for
        // 180 s, leaving the game time to show its own fail panel first.
        bool ok = drive_plan(plan_.level_start, level, 60, r.note) &&
                  drive_plan(level_plan(level), level, r.limit_s + 30, r.note);
        // The plan ends when the task is done; the panel may take a few seconds to show.
        for (int k = 0; ok && !ended_ && k < 60 * 30 && !completed(); ++k) {
            if (shows(plan_.failed)) break;
            frame();
        }
        // Finishing the plan is not enough; a completion panel must be on screen at this moment.
        r.complete = ok && completed();
        if (ok && !r.complete && r.note.empty()) r.note = "the completion panel did not show";
        r.game_s = rt_.clock().game_time - start;
        r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        results.push_back(r);
        if (progress)
            std::fprintf(progress, "autoplay: level %d %s in %.1f s of game time%s%s\n", level,
                         r.complete ? "complete" : "failed", r.game_s, r.note.empty() ? "" : ": ", r.note.c_str());
        // The next level is reached through this one's panel, so a failed level leaves no way on.
        if (!r.complete || level == last_) break;
        // On to the next level through the completion panel, as a player does.
        // Hands that take time to reach it are asked again each frame about the button they
        // set out for, which is gone once the press has loaded the next level.
        bool pressed = false;
        // Keeps the last usable button seen, so that the press can still be confirmed after the
        // button has left the screen.
        std::optional<SceneObject> pressing;
        for (int k = 0; k < 600 && !ended_; ++k) {
            SceneObject next = paths_.find(rt_, plan_.next);
            if (next.active_in_hierarchy() && next.button().interactable()) pressing = next;
            if (pressing && (pressed = hands_->press(*pressing))) break;
            frame();
        }
        // The level stays marked complete; the note tells why the run stops here.
        if (!pressed) {
            results.back().note = "the next button could not be pressed";
            break;
        }
        // The wait at the top of the loop takes the first countdown it sees, so two frames pass
        // before it looks.
        frame();
        frame();
    }
    return results;
}

// The note is left out, which keeps the line a fixed set of key=value fields.
std::string Campaign::line(const LevelResult& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "level=%d result=%s game_s=%.1f limit_s=%.0f wall_ms=%.0f", r.level,
                  r.complete ? "complete" : "failed", r.game_s, r.limit_s, r.wall_ms);
    return buf;
}

} // namespace hb::bot
