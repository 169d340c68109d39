#pragma once
// One run of the game, put together: the game's classes, the scene files, the preference
// store and the outside services, the runtime with its physics and the simulated ad
// network. The console, the autopilot and the desktop player all play on one of these.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/android_emulation.hpp"
#include "engine/physics/bullet_physics.hpp"
#include "console/console.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_files.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::engine {
class SqlitePreferenceStore;
}

struct SessionOptions {
    std::filesystem::path assets; // empty: the project's assets
    bool strict = false;
    std::filesystem::path prefs; // empty: the store in the data directory
    bool memory_prefs = false;
    bool has_seed = false;
    std::uint64_t seed = 0;
};

class GameSession {
public:
    // Reads the scene files (nothing else is touched if they are bad).
    static std::unique_ptr<GameSession> read_scenes(const SessionOptions& o, std::ostream& err);
    // Opens the store and starts the runtime. On failure says why, naming the file, and
    // leaves the file as it was.
    bool start(std::ostream& err);
    ~GameSession();

    hb::ClassTable& classes() { return classes_; }
    // The assets directory the scenes were read from: the one given, or the project's.
    const std::filesystem::path& assets_dir() const { return assets_; }
    hb::engine::SceneFiles& scenes() { return *scenes_; }
    hb::engine::Runtime& runtime() { return *runtime_; }
    hb::engine::SimulatedAdNetwork& ads() { return *ads_; }
    const hb::engine::AndroidEmulation& android() const { return android_; }
    hb::engine::ConsoleRecords records() const;
    hb::engine::Services& services() { return services_; }
    // How many saves of this run did not reach the store's file (each was said as it failed).
    int failed_saves() const;
    // The audio device and application (the desktop player swaps in its own).
    void use_audio(hb::engine::AudioDevice* device) { services_.audio = device; }
    void use_application(hb::engine::Application* app) { services_.app = app; }

private:
    GameSession() = default;
    SessionOptions options_;
    std::filesystem::path assets_;
    hb::ClassTable classes_;
    std::unique_ptr<hb::engine::SceneFiles> scenes_;
    std::unique_ptr<hb::PreferenceStore> prefs_;
    const hb::engine::SqlitePreferenceStore* store_file_ = nullptr; // prefs_, when it is the file
    std::unique_ptr<hb::Analytics> analytics_;
    const std::vector<std::string>* events_ = nullptr;
    std::unique_ptr<hb::engine::SimulatedAdNetwork> ads_;
    std::unique_ptr<hb::engine::AudioDevice> silent_audio_;
    std::unique_ptr<hb::engine::Application> recording_app_;
    hb::engine::AndroidEmulation android_;
    hb::engine::Services services_;
    std::unique_ptr<hb::engine::Runtime> runtime_;
    std::unique_ptr<hb::engine::BulletPhysics> physics_;
    hb::engine::HookToken network_pump_, network_cover_; // the ad network's events and its cover
};
