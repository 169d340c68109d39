#pragma once
// The runtime's context: the world, the scheduler, time, scenes, services and the frame.
// One Runtime is current at a time; the platform's free functions reach it. Making a new
// Runtime resets every process-wide field of the game, as a new application does.
// The outside services are the interfaces declared here; the services room implements
// them and the program wires them in, so the core never depends on any of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/animation_system.hpp"
#include "engine/core/lighting.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/world.hpp"
#include "platform/describe.hpp"
#include "platform/runtime.hpp"
#include "platform/services.hpp"

namespace hb::engine {

class Runtime;

// A scene that has been read and validated, ready to be built.
class PreparedScene {
public:
    virtual ~PreparedScene() = default;
    // Creates the scene's objects (creation moments are run by the runtime afterwards).
    virtual void build(Runtime& rt) = 0;
};

// Where scenes come from: the scene-file loader, or a test's own builder.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // The scene names in build order.
    virtual std::vector<std::string> build_list() const = 0;
    // Reads and validates a scene; on failure returns null and says why in `error`.
    virtual std::unique_ptr<PreparedScene> prepare(std::string_view name, std::string& error) = 0;
};

// Physics and whatever else steps at the fixed rate.
class PhysicsSystem : public WorldListener {
public:
    virtual void step(float seconds) = 0;
};

// Plays clips; the silent device records them.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void play(AudioClip clip, SceneObject source) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void quit() = 0;
    // Hands a checked http(s) address to the system's opener.
    virtual bool open(std::string_view address) = 0;
};

// The assets named by scene files.
struct AssetTable {
    std::vector<std::string> materials{""}, clips{""}, sprites{""};
    std::vector<Color> material_colors{Color{}};
    std::vector<std::string> clip_files{""};
    Lighting lighting; // the loaded scene's, not kept across scenes as the named assets are
    std::uint32_t find(FieldKind kind, std::string_view name) const;
    std::uint32_t add(FieldKind kind, std::string name);
    const std::string& name(FieldKind kind, std::uint32_t id) const;
};

// The Android bridge the share screen talks to: Java objects by id, their calls, static
// fields and the current activity. The services room emulates it on the desktop.
class AndroidBridge {
public:
    virtual ~AndroidBridge() = default;
    virtual std::uint32_t create(std::string_view class_name) = 0;
    virtual void call(std::uint32_t object, std::string_view method, const std::vector<android::JavaArg>& args) = 0;
    virtual std::string static_string(std::string_view class_name, std::string_view field) = 0;
    virtual std::uint32_t activity() = 0;
};

struct Services {
    PreferenceStore* prefs = nullptr;
    AdSdk* ads = nullptr;
    Analytics* analytics = nullptr;
    AudioDevice* audio = nullptr;
    Application* app = nullptr;
    AndroidBridge* android = nullptr;
};

// A registration of an observer with the runtime. The observer is called until its token is
// ended or destroyed (or the runtime goes); tokens move, never copy.
class HookToken {
public:
    HookToken() = default;
    HookToken(HookToken&& other) noexcept;
    HookToken& operator=(HookToken&& other) noexcept;
    HookToken(const HookToken&) = delete;
    HookToken& operator=(const HookToken&) = delete;
    ~HookToken() { end(); }
    void end();

private:
    friend class Runtime;
    struct Entry;
    explicit HookToken(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

// The time of the current frame. Readers get it read-only; the runtime moves it on each
// frame, and the time scale changes only through the runtime's calls.
struct Clock {
    float delta = 0, unscaled_delta = 0;
    float scale = 1; // 0 to max_time_scale (time_scale.hpp)
    double game_time = 0; // scaled seconds since start
    double real_time = 0;
    std::uint64_t frame_number = 0;
};

class Runtime {
public:
    Runtime(const ClassTable& classes, Services services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    // One frame of `unscaled_seconds` real time, in the documented order.
    void frame(float unscaled_seconds);
    // Headless frames run at a fixed 60 Hz.
    static constexpr float fixed_step = 1.0f / 60.0f;

    // Scenes.
    void set_scene_source(SceneSource* source) { scenes_ = source; }
    SceneSource* scene_source() const { return scenes_; }
    // Asks for a load at the start of the next frame. False (and logged) for an unknown name.
    bool request_load(std::string_view name);
    bool request_load_at(int build_index);
    // Loads at once (between frames): the console's `load` and start-up.
    bool load_now(std::string_view name, std::string& error);
    int active_build_index() const { return active_index_; }
    const std::string& active_scene() const { return active_name_; }

    void set_physics(PhysicsSystem* p);
    PhysicsSystem* physics() const { return physics_; }

    World& world() { return world_; }
    Scheduler& scheduler() { return scheduler_; }
    AnimationSystem& animations() { return animations_; }
    const ClassTable& classes() const { return classes_; }
    AssetTable& assets() { return assets_; }
    const Services& services() const { return services_; }
    // Swapping a service in gives back the one it replaces, for putting back later.
    AdSdk* swap_ads(AdSdk* ads) { return std::exchange(services_.ads, ads); }
    AudioDevice* swap_audio(AudioDevice* audio) { return std::exchange(services_.audio, audio); }
    Application* swap_app(Application* app) { return std::exchange(services_.app, app); }

    const Clock& clock() const { return clock_; }
    // A scale the caller has checked (the console refuses the rest with its position).
    void set_time_scale(float scale) { clock_.scale = scale; }
    // What game code asks for: the nearest scale the game can keep, logged once when that is
    // not the one asked for.
    void keep_time_scale(float scale);
    // Draws a moment again (the draw tests): game time as it was then.
    void rewind_game_time(double game_time) { clock_.game_time = game_time; }

    AudioListener listener;
    VehicleInputSettings vehicle_settings;

    // The debug log, kept for the console; with echo on, each line is also printed.
    void log(std::string_view line);
    const std::vector<std::string>& log_lines() const { return log_lines_; }
    void clear_log() { log_lines_.clear(); }
    void set_echo_log(bool on) { echo_log_ = on; }
    bool quit_requested = false;

    // Observers, each called in the order registered:
    // - event pumps run at step 2 of each frame: the services' deliveries of outside events;
    // - covers: while any says so (a full-screen ad covers the screen, the window is in the
    //   background), a frame only advances real time and delivers outside events: the game
    //   waits, as it does on a phone while an ad's own screen is in front;
    // - after-frame observers run after the frame's destruction (the desktop draws here).
    HookToken add_event_pump(std::function<void()> pump);
    HookToken add_cover(std::function<bool()> covered);
    HookToken add_after_frame(std::function<void()> after);
    bool game_covered() const;
    std::size_t covers() const;
    std::size_t after_frame_observers() const;

    // Calls a bound operation, as a button or slider does.
    void invoke(const Binding& b);
    // Clicks a button as a player does: its listeners, then its scene bindings. False
    // (nothing called) when the object has no button, is inactive or not interactable.
    bool press(SceneObject button);

private:
    void apply_load();
    void run_first_frames();

    const ClassTable& classes_;
    Clock clock_;
    bool time_scale_kept_logged_ = false; // game code asked for a scale out of range
    std::vector<std::string> log_lines_;
    bool echo_log_ = false;
    // Kept alive by the runtime; a token holds a weak reference and clears its entry.
    std::vector<std::shared_ptr<HookToken::Entry>> pumps_, covers_, after_frame_;
    bool hooks_ended_ = false; // some entry was cleared: drop it after the current walk
    void run_hooks(std::vector<std::shared_ptr<HookToken::Entry>>& list);
    void drop_ended_hooks();
    HookToken add_hook(std::vector<std::shared_ptr<HookToken::Entry>>& list, std::function<void()> run,
                       std::function<bool()> ask);
    Services services_;
    World world_;
    Scheduler scheduler_;
    AnimationSystem animations_;
    AssetTable assets_;
    SceneSource* scenes_ = nullptr;
    PhysicsSystem* physics_ = nullptr;
    float physics_accumulator_ = 0;
    std::string pending_load_;
    bool has_pending_load_ = false;
    int active_index_ = -1;
    std::string active_name_;
    Runtime* previous_ = nullptr;
};

} // namespace hb::engine
