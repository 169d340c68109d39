// The soak: the game played for a long simulated time, headless, on the real SQLite store.
// It alternates the autopilot's campaign (from the splash through the menus and the levels
// that have a plan) with spells of random play (RandomPlayer), and now and then quits and
// starts the game again as a new process would. Resident memory is sampled every simulated
// minute; the run fails on a crash, a sanitizer report, a scene that fails to load, a store
// failure or memory that keeps growing. tools/soak runs it.
//
//   haybrook_soak --prefs FILE [--minutes M] [--wall S] [--seed N] [--every M]
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../app/game_session.hpp"
#include "bot/campaign.hpp"
#include "engine/core/world.hpp"
#include "platform/services.hpp"
#include "random_player.hpp"

namespace {

using namespace hb;
using Clock = std::chrono::steady_clock;

struct SoakOptions {
    std::filesystem::path prefs;
    double minutes = 10000;  // simulated minutes to play
    double wall_seconds = 0; // stop earlier after this much real time (0: no limit)
    std::uint64_t seed = 1;
    double report_every = 100; // simulated minutes between memory lines
};

bool parse(int argc, char** argv, SoakOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (i + 1 >= argc) {
            error = "option " + std::string(a) + " needs a value";
            return false;
        }
        std::string_view v = argv[++i];
        double number = 0;
        bool numeric = std::from_chars(v.data(), v.data() + v.size(), number).ptr == v.data() + v.size();
        if (a == "--prefs") {
            o.prefs = std::string(v);
            continue;
        }
        if (!numeric || number < 0) {
            error = "option " + std::string(a) + " needs a number from 0, not \"" + std::string(v) + "\"";
            return false;
        }
        if (a == "--minutes")
            o.minutes = number;
        else if (a == "--wall")
            o.wall_seconds = number;
        else if (a == "--seed")
            o.seed = static_cast<std::uint64_t>(number);
        else if (a == "--every")
            o.report_every = number > 0 ? number : 1;
        else {
            error = "unknown option \"" + std::string(a) + "\"";
            return false;
        }
    }
    if (o.prefs.empty()) {
        error = "--prefs FILE is needed (the soak plays on a real store file)";
        return false;
    }
    return true;
}

// Resident set size in MiB, from /proc.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

#if defined(__SANITIZE_ADDRESS__)
// ASan's allocator count (its interface header is not installed with g++).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the program holds on the heap, in MiB (malloc's own count; under ASan, its
// allocator's): unlike the resident size it does not move with fragmentation.
double heap_mb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#endif
}

struct Sample {
    double minute, rss_mb, heap_mb;
    std::size_t objects, log_lines;
};

// The levels that have an autopilot plan, in order.
std::vector<int> planned_levels(const std::filesystem::path& plans) {
    std::vector<int> levels;
    for (int n = 1; n <= 15; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "level%02d.yaml", n);
        if (std::filesystem::exists(plans / name)) levels.push_back(n);
    }
    return levels;
}

class Soak {
public:
    explicit Soak(SoakOptions o) : o_(std::move(o)), rng_(o_.seed) {}

    int run() {
        std::string error;
        campaign_ =
            bot::load_campaign(std::filesystem::path(engine::default_assets_dir()) / "plans" / "campaign.yaml", error);
        if (campaign_) levels_ = planned_levels(campaign_->directory);
        std::printf("soak: %.0f simulated minutes (wall limit %s), seed %llu, store %s, autopilot plans for %zu "
                    "levels\n",
                    o_.minutes, o_.wall_seconds > 0 ? (std::to_string(o_.wall_seconds) + " s").c_str() : "none",
                    static_cast<unsigned long long>(o_.seed), o_.prefs.c_str(), levels_.size());
        if (!campaign_) std::printf("soak: no campaign (%s): random play only\n", error.c_str());
        start_ = Clock::now();
        while (minutes() < o_.minutes && !out_of_time()) {
            if (!session_ && !start_session()) return 2;
            if (failed_) break;
            if (campaign_ && !levels_.empty() && pick(4) == 0)
                play_campaign();
            else
                play_randomly(uniform(30, 600));
        }
        end_session();
        return report();
    }

private:
    double minutes() const { return frames_ * engine::Runtime::fixed_step / 60.0; }
    bool out_of_time() const {
        return o_.wall_seconds > 0 && std::chrono::duration<double>(Clock::now() - start_).count() >= o_.wall_seconds;
    }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // A new process of the game: fresh process-wide state (the runtime resets it), the same
    // store file.
    bool start_session() {
        SessionOptions so;
        so.prefs = o_.prefs;
        so.has_seed = true;
        so.seed = rng_();
        session_ = GameSession::read_scenes(so, std::cerr);
        if (!session_ || !session_->start(std::cerr)) {
            session_.reset();
            failed_ = true;
            return false;
        }
        ++sessions_;
        std::string error;
        if (!session_->runtime().load_now(session_->scenes().build_list().front(), error)) {
            std::fprintf(stderr, "soak: the first scene failed to load: %s\n", error.c_str());
            failed_ = true;
        }
        player_ = std::make_unique<soak::RandomPlayer>(session_->runtime(), session_->ads(), rng_());
        return true;
    }
    void end_session() {
        if (!session_) return;
        check_log();
        if (player_) counts_.add(player_->counts());
        player_.reset();
        session_.reset();
        log_checked_ = 0;
    }

    // One frame, with the soak's bookkeeping: the memory sample each simulated minute, the
    // debug log checked for failures, a quit ending the session.
    void frame() {
        engine::Runtime& rt = session_->runtime();
        rt.frame(engine::Runtime::fixed_step);
        ++frames_;
        if (frames_ >= next_sample_) sample();
    }
    void sample() {
        next_sample_ = frames_ + 60 * 60;
        engine::Runtime& rt = session_->runtime();
        Sample s{minutes(), resident_mb(), heap_mb(), rt.world().live_objects(), rt.log_lines().size()};
        samples_.push_back(s);
        peak_mb_ = std::max(peak_mb_, s.rss_mb);
        peak_heap_mb_ = std::max(peak_heap_mb_, s.heap_mb);
        bool report = s.minute >= next_report_;
        if (report) next_report_ = (std::floor(s.minute / o_.report_every) + 1) * o_.report_every;
        if (report) {
            engine::ConsoleRecords r = session_->records();
            auto size = [](const std::vector<std::string>* v) { return v ? v->size() : 0; };
            std::printf("soak: minute %.0f: rss %.1f MiB, heap %.1f MiB, %zu objects, %zu log lines, records %zu "
                        "events %zu ad calls %zu plays, session %d, %.0f s wall\n",
                        s.minute, s.rss_mb, s.heap_mb, s.objects, s.log_lines, size(r.events), size(r.ads),
                        size(r.plays), sessions_, std::chrono::duration<double>(Clock::now() - start_).count());
        }
        std::fflush(stdout);
        check_log();
    }
    // Lines the game's runtime and store write when something went wrong.
    void check_log() {
        engine::Runtime& rt = session_->runtime();
        for (; log_checked_ < rt.log_lines().size(); ++log_checked_) {
            const std::string& l = rt.log_lines()[log_checked_];
            if (l.find("couldn't be loaded") != std::string::npos || l.find("could not save") != std::string::npos ||
                l.find("could not read") != std::string::npos || l.find("could not record") != std::string::npos) {
                std::fprintf(stderr, "soak: minute %.1f: %s\n", minutes(), l.c_str());
                failed_ = true;
            }
        }
    }
    // The game asked to quit. Headless, a quit only raises the flag and play goes on (as in
    // the console); now and then the soak takes it as the player closing the game, and
    // starts it again.
    bool quit_requested() {
        engine::Runtime& rt = session_->runtime();
        if (!rt.quit_requested) return false;
        rt.quit_requested = false;
        if (pick(5) != 0) return false;
        ++quits_;
        end_session();
        return true;
    }

    void play_randomly(double seconds) {
        long frames = static_cast<long>(seconds * 60);
        for (long k = 0; k < frames && !failed_ && minutes() < o_.minutes; ++k) {
            player_->tick(engine::Runtime::fixed_step);
            frame();
            if (quit_requested()) return;
            if (k % 600 == 0 && out_of_time()) return;
        }
    }

    void play_campaign() {
        // As a player who starts the game again and plays on from a level: a new process,
        // so nothing of the random play before (a pause, a scene change) carries over.
        end_session();
        if (!start_session() || failed_) return;
        engine::Runtime& rt = session_->runtime();
        std::size_t k = static_cast<std::size_t>(pick(static_cast<int>(levels_.size())));
        int first = levels_[k], last = first;
        while (k + 1 < levels_.size() && levels_[k + 1] == last + 1 && pick(2) == 0)
            last = levels_[++k];
        PreferenceStore* prefs = rt.services().prefs;
        if (prefs->get_int("LevelUnlocked") < first - 1) prefs->set_int("LevelUnlocked", first - 1);
        // A bad day on the ad network: the completions' interstitials fail or come late.
        engine::SimulatedAdNetwork& ads = session_->ads();
        switch (pick(4)) {
        case 0:
            ads.fail_next(1 + pick(3), pick(2) ? AdErrorCode::NoFill : AdErrorCode::NetworkTimeout);
            break;
        case 1:
            ads.set_fill(false);
            break;
        case 2:
            ads.set_latency(static_cast<float>(uniform(0, 3)));
            break;
        default:
            break;
        }
        std::uint64_t before = rt.clock().frame_number;
        bot::Campaign campaign(rt, *campaign_, first, last);
        auto results = campaign.run(nullptr);
        frames_ += static_cast<long>(rt.clock().frame_number - before);
        for (const auto& r : results) {
            (r.complete ? levels_complete_ : levels_failed_) += 1;
            if (!r.complete) ++campaign_notes_["level " + std::to_string(r.level) + ": " + r.note];
        }
        ++campaigns_;
        // The campaign's frames are not sampled one by one: sample once it is over.
        sample();
        if (quit_requested()) return;
    }

    // Memory that keeps growing: the highest sample of the last fifth of the run above the
    // highest of the second fifth (once the scenes, caches and store have all been used),
    // for the resident size and for the heap in use.
    int report() {
        double wall = std::chrono::duration<double>(Clock::now() - start_).count();
        std::printf("soak: played %.0f simulated minutes (%ld frames) in %.0f s wall, %d sessions, %d quits\n",
                    minutes(), frames_, wall, sessions_, quits_);
        std::printf("soak: campaigns %d: levels complete %d, failed %d\n", campaigns_, levels_complete_,
                    levels_failed_);
        for (const auto& [note, count] : campaign_notes_)
            std::printf("soak:   %dx %s\n", count, note.c_str());
        std::printf("soak: random play: %s\n", counts_.line().c_str());
        if (samples_.empty()) {
            std::printf("soak: no memory sample (shorter than a simulated minute)\n");
            return failed_ ? 1 : 0;
        }
        std::size_t n = samples_.size();
        auto highest = [&](double Sample::*field, std::size_t from, std::size_t to) {
            double m = 0;
            for (std::size_t i = from; i < to && i < n; ++i)
                m = std::max(m, samples_[i].*field);
            return m;
        };
        // Allocator noise, a level's worth of objects and a longer debug log stay well under
        // these; a leak of even a few bytes a frame does not.
        bool grew = false;
        auto check = [&](const char* what, double Sample::*field, double peak, double slack_mb, double slack) {
            double settled = highest(field, n / 5, std::max(n / 5 + 1, 2 * n / 5));
            double growth = highest(field, 4 * n / 5, n) - settled;
            std::printf("soak: %s: first %.1f MiB, settled %.1f MiB, peak %.1f MiB, final %.1f MiB; growth after "
                        "settling %+.1f MiB\n",
                        what, samples_.front().*field, settled, peak, samples_.back().*field, growth);
            double allowed = slack_mb + settled * slack;
            if (n >= 10 && growth > allowed) {
                std::printf("soak: FAILED: %s grew by %.1f MiB (allowed %.1f)\n", what, growth, allowed);
                grew = true;
            }
        };
        check("resident memory", &Sample::rss_mb, peak_mb_, 8, 0.10);
        check("heap in use", &Sample::heap_mb, peak_heap_mb_, 4, 0.05);
        if (failed_) std::printf("soak: FAILED: the game reported a failure (above)\n");
        return failed_ || grew ? 1 : 0;
    }

    SoakOptions o_;
    std::mt19937_64 rng_;
    std::optional<bot::CampaignPlan> campaign_;
    std::vector<int> levels_;
    std::map<std::string, int> campaign_notes_; // why the autopilot's levels failed
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<soak::RandomPlayer> player_;
    soak::PlayCounts counts_;
    Clock::time_point start_;
    long frames_ = 0;
    long next_sample_ = 60 * 60; // the frame of the next memory sample: every simulated minute
    std::size_t log_checked_ = 0;
    std::vector<Sample> samples_;
    double peak_mb_ = 0, peak_heap_mb_ = 0;
    double next_report_ = 0;
    int sessions_ = 0, quits_ = 0, campaigns_ = 0, levels_complete_ = 0, levels_failed_ = 0;
    bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
    SoakOptions o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "haybrook_soak: %s\n", error.c_str());
        return 2;
    }
    return Soak(o).run();
}
