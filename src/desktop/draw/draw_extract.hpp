#pragma once
// Turns the world into the frame's draw list: every renderer that is enabled on an object
// active in the hierarchy, as its model (assets/models/<model>.gltf fitted to the renderer's
// size) or else its unit mesh scaled by the renderer's size, times the object's world scale,
// placed by its world transform and coloured by its material's colour (a renderer with no
// material is light grey). Models' moving parts are posed from their vehicle
// (model_pose.hpp); the poses advance by the frame's game time, so extract once a frame
// drawn. The list takes the loaded scene's light.
#include <string>
#include <vector>

#include "desktop/draw/draw_list.hpp"
#include "desktop/draw/model_library.hpp"
#include "desktop/draw/model_pose.hpp"
#include "engine/core/runtime.hpp"

namespace hb::desktop {

class DrawExtract {
public:
    // Where models are loaded from (default assets/models); before the first extract.
    void set_models_directory(const std::string& dir) { models_.set_directory(dir); }
    void extract(engine::Runtime& rt, DrawList& out);

private:
    void add_model(engine::Runtime& rt, std::uint32_t index, DrawModel& model, const engine::RendererData& r,
                   const engine::Affine& object, Vec3 object_scale, Color c, DrawList& out);

    ModelLibrary models_;
    ModelPose pose_;
    std::vector<engine::Affine> node_scratch_;
};

} // namespace hb::desktop
