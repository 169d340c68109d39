#pragma once
// The files a scene names, checked as the game will open them: each clip's sound and each
// model a renderer draws, read from the assets with the player's own checks. A pass over
// the plan: the clips once the tables are read (the objects name only clips that can be
// played), the models once the objects are. Without an assets directory (a scene text
// checked on its own) it checks nothing.
#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/model_file.hpp"
#include "engine/scene/scene_plan.hpp"

namespace hb::engine {

class SceneAssetChecks {
public:
    SceneAssetChecks(std::filesystem::path assets, DiagnosticLog& log) : assets_(std::move(assets)), log_(log) {}

    // A clip whose file is missing, outside the assets or no sound the game plays is an
    // error at its place and leaves the plan's table; the others are kept by their path in
    // the assets (audio/click.wav), where the sound device opens them.
    void check_clips(ScenePlan& plan);
    // A model that cannot be loaded, or that takes the scene past what its models may
    // take together, is an error at each place that names it; each is loaded once.
    void check_models(const ScenePlan& plan);

private:
    std::filesystem::path assets_;
    DiagnosticLog& log_;
    // Each model's name -> why it cannot be used (empty when it can).
    std::unordered_map<std::string, std::string> model_checks_;
    ModelBudget models_left_ = ModelBudget::one_scene();
};

} // namespace hb::engine
