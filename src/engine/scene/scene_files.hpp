#pragma once
// The scene files of a game's assets: <assets>/build.yaml, the ordered build list (splash
// first), and one <assets>/scenes/<Name>.yaml per scene. A scene is read, expanded and
// validated completely before anything is created; a file with any error builds nothing.
// The format is described in docs/scene-format.md.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/scene_load_options.hpp"
#include "engine/scene/scene_plan.hpp"

namespace hb::engine {

class SceneFiles : public SceneSource {
public:
    // The most bytes a scene file or the build list may have. The largest scene of the game
    // is under 100 KB; a file is read whole before it is looked at, so one of gigabytes
    // (even one with nothing on disk) is refused by its size.
    static constexpr std::size_t max_file_bytes = 64u << 20;
    // The most scenes and tags a build list may name (the game has 5 and 22), and the most
    // of its errors told one by one: the rest are counted in one line.
    static constexpr std::size_t max_build_scenes = 1000, max_tags = 1000;
    static constexpr std::size_t max_build_list_errors = 20;

    // Reads the build list. Null, with the reasons in `diagnostics`, when it is unusable or
    // names a scene without a file. The audio directory and the project's tags (from the
    // build list) fill in what `options` leaves empty.
    static std::unique_ptr<SceneFiles> open(const std::filesystem::path& assets, const ClassTable& classes,
                                            SceneLoadOptions options, std::vector<Diagnostic>& diagnostics);

    std::vector<std::string> build_list() const override { return scenes_; }
    // Null on any error; `error` then holds every diagnostic, one per line.
    std::unique_ptr<PreparedScene> prepare(std::string_view name, std::string& error) override;
    // Validates without building: every diagnostic, warnings included.
    std::vector<Diagnostic> check(std::string_view name);
    // The diagnostics of the last prepare (its warnings, when it succeeded).
    const std::vector<Diagnostic>& last_diagnostics() const { return last_; }
    // How many prepares reused the plan of an unchanged file.
    std::size_t reused() const { return reused_; }

    const std::filesystem::path& assets() const { return assets_; }
    std::filesystem::path scene_file(std::string_view name) const;
    const SceneLoadOptions& options() const { return options_; }

    // For tests and tools: a scene from text. Diagnostics are appended.
    static std::unique_ptr<PreparedScene> prepare_text(std::string_view file, std::string_view yaml,
                                                       const ClassTable& classes, SceneLoadOptions options,
                                                       std::vector<Diagnostic>& diagnostics);
    // The same, keeping the plan's type (to look into it).
    static std::unique_ptr<ScenePlan> read_text(std::string_view file, std::string_view yaml, const ClassTable& classes,
                                                const SceneLoadOptions& options, std::vector<Diagnostic>& diagnostics);

private:
    SceneFiles(std::filesystem::path assets, const ClassTable& classes, SceneLoadOptions options,
               std::vector<std::string> scenes);
    std::optional<std::string> read_scene_text(std::string_view name, std::vector<Diagnostic>& diagnostics) const;

    std::filesystem::path assets_;
    const ClassTable& classes_;
    SceneLoadOptions options_;
    std::vector<std::string> scenes_;
    std::vector<Diagnostic> last_;
    // The last good plan of each scene with the text it was read from: a level reloads its
    // scene on every restart, and an unchanged file needs no second reading.
    struct Cached {
        std::string text;
        std::shared_ptr<const ScenePlan> plan;
        std::vector<Diagnostic> diagnostics;
    };
    std::unordered_map<std::string, Cached> cache_;
    std::size_t reused_ = 0;
};

} // namespace hb::engine
