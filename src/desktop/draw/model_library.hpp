#pragma once
// The models the renderer draws, loaded from assets/models/ the first time a renderer names
// one (engine::ModelFile reads and checks the file) and kept for the run. A model is split
// into parts, each one vertex buffer drawn instanced: the nodes that do not move baked
// together, and each moving node (model_pose.hpp) with what hangs from it on its own; the
// primitives whose material blends go to parts of their own, drawn after the opaque scene.
// A model that cannot be loaded is told once (a line in the runtime's log) and its renderers
// draw their mesh instead.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/draw/model_pose.hpp"
#include "engine/scene/model_file.hpp"

namespace hb::engine {
class Runtime;
}

namespace hb::desktop {

struct MeshVertexColored {
    float position[3];
    float normal[3];
    float color[4]; // the material's colour; for paint, a factor on the renderer's colour
    float paint;    // 1: takes the renderer's colour
    float sway = 0; // 0 at the model's foot to 1 at its top on a sway* node; 0 elsewhere
    float beam = 0; // 1: a light beam, which fades out near the eye
};

// True when the triangles close round what they hold: every edge is crossed once each way
// (positions compared exactly, so the flat-shaded copies of a corner count as one). The
// shadow pass draws only the far side of such a surface, half the depth to write; an open
// one (a plane, a crossed-quad tuft) needs both sides.
bool encloses_volume(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices);

struct DrawNode {
    int parent = -1;
    engine::Affine local; // at rest
    NodeMotion motion = NodeMotion::None;
    float radius = 0; // a wheel's or a reel's, in the model's units
};

struct DrawPart {
    int node = -1; // the moving node it hangs from; -1: baked into the model's frame
    bool blended = false;
    std::vector<MeshVertexColored> vertices;
    std::vector<std::uint32_t> indices;
    int gpu = -1; // the renderer's mesh slot
};

struct DrawModel {
    std::string name;
    Vec3 lo, hi; // bounds at rest
    std::vector<DrawNode> nodes;
    std::vector<DrawPart> parts;
    bool moves = false; // has a wheel, steer, reel or pipe node
    bool sways = false; // has a sway node
    bool told_still = false;
    std::size_t triangles = 0;
};

class ModelLibrary {
public:
    void set_directory(std::filesystem::path dir) { dir_ = std::move(dir); }
    // The model, or null when it cannot be loaded; the first time, the reason goes to the
    // runtime's log.
    DrawModel* get(const std::string& name, engine::Runtime& rt);
    const std::map<std::string, std::unique_ptr<DrawModel>>& loaded() const { return models_; }

    // Builds the parts of a model file (exposed for the tests).
    static DrawModel build(const engine::ModelFile& file, const std::string& name);

private:
    std::filesystem::path dir_ = "assets/models";
    std::map<std::string, std::unique_ptr<DrawModel>> models_; // null: could not be loaded
};

} // namespace hb::desktop
