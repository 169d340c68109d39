#pragma once
// What one frame shows of the world: each thing to draw (a unit mesh, or a model's parts at
// the pose of its moving nodes), where it stands, its colour, and the scene's light.
// DrawExtract fills it from the world; GlRenderer only draws it, so what the picture holds
// can be checked without a GPU and the renderer never reads the world.
#include <cstdint>
#include <span>
#include <vector>

#include "desktop/draw/model_library.hpp"
#include "engine/core/components.hpp"
#include "engine/core/lighting.hpp"

namespace hb::desktop {

struct DrawItem {
    engine::MeshKind mesh = engine::MeshKind::None; // the unit mesh, when there is no model
    DrawModel* model = nullptr;                       // the renderer uploads its parts once
    engine::Affine to_world;                          // from the mesh or the fitted model to the world
    std::int32_t pose = -1; // the first of the model's node transforms in the list; -1: at rest
    Color color;
    bool shadows = true;
};

class DrawList {
public:
    void clear();
    void add_mesh(engine::MeshKind mesh, const engine::Affine& to_world, Color color, bool shadows);
    // `pose`: the model's node transforms (one per node, from the model's frame), or empty
    // for a model at rest.
    void add_model(DrawModel& model, const engine::Affine& to_world, std::span<const engine::Affine> pose, Color color,
                   bool shadows);

    std::span<const DrawItem> items() const { return items_; }
    // The node transforms of a model item drawn in a pose.
    const engine::Affine* pose(const DrawItem& item) const { return poses_.data() + item.pose; }

    engine::Lighting lighting;
    float time = 0;  // game seconds within the hour: the wind's sway, the same frame alike
    int objects = 0; // the objects the items stand for (a model's parts count once)

private:
    std::vector<DrawItem> items_;
    std::vector<engine::Affine> poses_;
};

} // namespace hb::desktop
