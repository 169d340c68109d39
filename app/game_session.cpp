/*
 * Sets up one run of the game in two stages, so that bad scene files are found before any store is
 * opened. read_scenes fills the class table and opens the scenes against it; start then opens the
 * preferences and analytics, fills in the services, and builds the runtime with its physics and ad
 * network on top. The session owns all of these, and the services hold plain pointers into it.
 * Accessors such as records need a start that succeeded, since they follow pointers set there.
 */
#include "game_session.hpp"

#include <ostream>

#include "engine/store/data_directory.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/store/sqlite_analytics.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "game_classes.hpp"

using namespace hb::engine;

std::unique_ptr<GameSession> GameSession::read_scenes(const SessionOptions& o, std::ostream& err) {
    // The constructor is private, which std::make_unique can't reach, so the object is made with
    // new here.
    std::unique_ptr<GameSession> s(new GameSession());
    s->options_ = o;
    add_game_classes(s->classes_);
    s->assets_ = o.assets.empty() ? std::filesystem::path(default_assets_dir()) : o.assets;
    SceneLoadOptions load_options;
    load_options.strict = o.strict;
    std::vector<Diagnostic> diagnostics;
    s->scenes_ = SceneFiles::open(s->assets_, s->classes_, load_options, diagnostics);
    if (!s->scenes_) {
        // Only errors are printed; diagnostics that aren't errors are dropped.
        for (const Diagnostic& d : diagnostics)
            if (d.error) err << d.text() << "\n";
        return nullptr;
    }
    return s;
}

bool GameSession::start(std::ostream& err) {
    if (options_.memory_prefs) {
        prefs_ = std::make_unique<MemoryPreferenceStore>();
        auto recording = std::make_unique<RecordingAnalytics>();
        // Taken before the move: that hands over ownership but leaves the object where it is, so
        // the pointer stays good.
        events_ = &recording->events;
        analytics_ = std::move(recording);
    } else {
        std::filesystem::path path = options_.prefs.empty() ? default_store_path() : options_.prefs;
        if (path.empty()) {
            err << "haybrook: there is no data directory for the preference store (HOME is not set); give its "
                   "file with --prefs PATH\n";
            return false;
        }
        std::string error;
        StoreProblem problem = StoreProblem::None;
        auto store = SqlitePreferenceStore::open(path, error, &problem);
        if (!store) {
            err << "haybrook: " << error << "; " << store_problem_advice(problem) << "\n";
            return false;
        }
        // The analytics go into the same file as the preferences.
        auto sink = SqliteAnalytics::open(path, error, &problem);
        if (!sink) {
            err << "haybrook: " << error << "; " << store_problem_advice(problem) << "\n";
            return false;
        }
        // The members are set only once both have opened; an earlier return lets the local `store`
        // close itself.
        events_ = &sink->events;
        store_file_ = store.get();
        prefs_ = std::move(store);
        analytics_ = std::move(sink);
    }
    AdNetworkSettings ad_settings;
    if (options_.has_seed) ad_settings.seed = options_.seed;
    ads_ = std::make_unique<SimulatedAdNetwork>(ad_settings);
    silent_audio_ = std::make_unique<SilentAudioDevice>();
    recording_app_ = std::make_unique<RecordingApplication>();

    services_.prefs = prefs_.get();
    services_.ads = ads_.get();
    services_.analytics = analytics_.get();
    // A device or application given through use_audio or use_application before start is kept; the
    // silent and recording ones only fill the gaps.
    if (!services_.audio) services_.audio = silent_audio_.get();
    if (!services_.app) services_.app = recording_app_.get();
    services_.android = &android_;
    runtime_ = std::make_unique<Runtime>(classes_, services_);
    runtime_->set_scene_source(scenes_.get());
    physics_ = attach_physics(*runtime_);
    SimulatedAdNetwork& network = *ads_;
    Runtime& rt = *runtime_;
    network_pump_ = rt.add_event_pump([&network, &rt] { network.pump(rt.clock().real_time); });
    network_cover_ = rt.add_cover([&network] { return network.covering(); });
    return true;
}

GameSession::~GameSession() {
    // The physics goes before the runtime whose world it listens to.
    physics_.reset();
    runtime_.reset();
}

int GameSession::failed_saves() const {
    return store_file_ ? store_file_->failed_saves() : 0;
}

ConsoleRecords GameSession::records() const {
    // The cast gives null when another kind of device was swapped in, and its record is then null
    // too.
    auto* silent = dynamic_cast<SilentAudioDevice*>(services_.audio);
    auto* app = dynamic_cast<RecordingApplication*>(services_.app);
    return ConsoleRecords{events_, &ads_->calls, silent ? &silent->plays : nullptr, &android_.intents,
                          app ? &app->opened : nullptr};
}
