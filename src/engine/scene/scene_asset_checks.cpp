/*
 * Holds a plan's clips and models against the files on disk and logs each failure at the place in
 * the scene that caused it. Failing clips are erased from the plan, while models are only reported
 * and the plan keeps them. Model results and the budget left live in the object, so one object
 * serves one scene.
 */
#include "engine/scene/scene_asset_checks.hpp"

#include <algorithm>

#include "engine/scene/asset_files.hpp"
#include "engine/scene/sound_file.hpp"
#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

void SceneAssetChecks::check_clips(ScenePlan& plan) {
    if (assets_.empty()) return;
    auto playable = [&](ScenePlan::ClipAsset& clip) {
        std::string what = "clip " + in_quotes(clip.name);
        std::filesystem::path relative = std::filesystem::path("audio") / clip.file;
        std::string why;
        std::filesystem::path real = inside_assets(assets_, relative, why);
        if (real.empty()) {
            log_.error(clip.pos, what + ": " + in_quotes(clip.file) + " " + why);
            return false;
        }
        std::error_code ec;
        if (!std::filesystem::exists(real, ec)) {
            log_.error(clip.pos,
                       what + ": there is no file " + in_quotes(clip.file) + " in " + (assets_ / "audio").string());
            return false;
        }
        // Read and checked as the sound device reads it: a file it would refuse, or one past
        // the bounds of a sound, is an error here, at the clip's place.
        if (!SoundFile::open(assets_, relative, why)) {
            log_.error(clip.pos, what + ": " + in_quotes(clip.file) + " " + why);
            return false;
        }
        // From here the name includes the directory (click.wav is now audio/click.wav), so a
        // second pass over the same plan would look under audio/audio.
        clip.file = relative.generic_string();
        return true;
    };
    std::erase_if(plan.clips, [&](ScenePlan::ClipAsset& clip) { return !playable(clip); });
}

void SceneAssetChecks::check_models(const ScenePlan& plan) {
    if (assets_.empty()) return;
    std::uint32_t outer_copy = log_.copy();
    for (const ScenePlan::ModelUse& use : plan.models) {
        // A model named by three renderers is loaded and charged to the budget once; the later
        // uses find the stored reason and report it at their own places.
        auto [it, fresh] = model_checks_.try_emplace(use.name);
        if (fresh) {
            std::string error;
            // Empty text stands for a usable model, so a failure without a reason must still store
            // something.
            if (!ModelFile::load_counted(assets_ / "models", use.name, models_left_, error))
                it->second = error.empty() ? "unusable" : error;
        }
        if (it->second.empty()) continue;
        log_.set_copy(use.copy);
        log_.error(use.pos, "renderer model " + in_quotes(use.name) + ": " + it->second);
    }
    log_.set_copy(outer_copy);
}

} // namespace hb::engine
