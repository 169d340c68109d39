// Scene files as a player's or a modder's editor could leave them: the loader reads,
// expands and validates any text, and a scene it accepts is built and runs its first
// frames with the game's behaviours. Nothing may crash, hang or touch memory it should not.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/android_emulation.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/services/recording_ad_sdk.hpp"
#include "engine/services/recording_services.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/scene_files.hpp"
#include "game_classes.hpp"

namespace {

using namespace hb::engine;

// Hands the one scene under test to the runtime, as the build list would.
class OneScene : public SceneSource {
public:
    explicit OneScene(std::unique_ptr<PreparedScene> scene) : scene_(std::move(scene)) {}
    std::vector<std::string> build_list() const override { return {"Fuzz"}; }
    std::unique_ptr<PreparedScene> prepare(std::string_view, std::string& error) override {
        if (!scene_) error = "already built";
        return std::move(scene_);
    }

private:
    std::unique_ptr<PreparedScene> scene_;
};

const hb::ClassTable& game_classes() {
    static hb::ClassTable* table = [] {
        auto* t = new hb::ClassTable;
        add_game_classes(*t);
        return t;
    }();
    return *table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view yaml(reinterpret_cast<const char*>(data), size);
    SceneLoadOptions options;
    options.assets_directory = HB_FUZZ_ASSETS;
    std::vector<Diagnostic> diagnostics;
    auto prepared = SceneFiles::prepare_text("fuzz.yaml", yaml, game_classes(), options, diagnostics);
    if (!prepared) return 0;

    MemoryPreferenceStore prefs;
    RecordingAdSdk ads;
    RecordingAnalytics analytics;
    SilentAudioDevice audio;
    RecordingApplication app;
    AndroidEmulation android;
    Services s{&prefs, &ads, &analytics, &audio, &app, &android};
    // Levels read their number from the store: play one of them.
    prefs.set_int("LevelNumber", 1 + static_cast<int>(size % 15));
    Runtime rt(game_classes(), s);
    OneScene source(std::move(prepared));
    rt.set_scene_source(&source);
    std::string error;
    if (!rt.load_now("Fuzz", error)) return 0;
    for (int k = 0; k < 3; ++k)
        rt.frame(Runtime::fixed_step);
    return 0;
}
