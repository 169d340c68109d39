#pragma once
// A model of assets/models/: a glTF 2.0 file read with its buffers, checked and turned into
// the scenes' frame (+X right, +Y up, +Z forward; glTF keeps +X to the left, so x is
// mirrored). The scene reader loads each model a scene names to check it, headless too;
// the desktop renderer loads the same to draw it.
//
// A model is refused when its file is missing or not glTF, when its JSON nests too deep,
// when a buffer lies outside the models directory (through "..", an absolute path or a
// symbolic link), when an accessor reaches past its buffer, when a position or a node's
// transform is not finite or absurd, when it has no triangles, when its bounds are flat in
// every direction or over a kilometre, or when it passes its budget (ModelBudget).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace hb::engine {

// An affine transform, row-major: the 3x3 linear part and the translation in column 3.
struct Affine {
    std::array<float, 12> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    Vec3 apply(Vec3 p) const;
    Vec3 apply_direction(Vec3 d) const;
    friend Affine operator*(const Affine& a, const Affine& b);
    static Affine from_trs(Vec3 t, Quat r, Vec3 s);
    static Affine rotation_x(float radians);
    static Affine rotation_y(float radians);
};

struct ModelPrimitive {
    std::vector<Vec3> positions, normals; // in the node's own frame
    std::vector<std::uint32_t> indices;   // triangles, counter-clockwise seen from outside
    Color color{1, 1, 1, 1};
    bool paint = false;   // takes the renderer's material colour (its glTF material's name starts with "paint")
    bool blended = false; // the material blends (alpha below 1)
    bool beam = false;    // a light beam (its material's name ends in "beam"): fades near the eye
};

struct ModelNode {
    std::string name;
    int parent = -1;
    Affine local;                // relative to the parent, at rest
    std::vector<int> primitives; // into ModelFile::primitives
};

// What models may expand to: the bytes of the files read (the .gltf and every file it names,
// each time it is named), the vertices and triangles made (a mesh counts once for each node
// that draws it), and the nodes. One budget holds for each model, one for all the models a
// scene file names together; docs/scene-format.md gives both and why.
struct ModelBudget {
    std::uint64_t bytes = 0, vertices = 0, triangles = 0, nodes = 0;

    static ModelBudget one_model();
    static ModelBudget one_scene();
};

class ModelFile {
public:
    // `name` is the model's name (letters, digits, '_' and '-'): the file <dir>/<name>.gltf.
    // Empty with `error` set when the model cannot be used.
    static std::optional<ModelFile> load(const std::filesystem::path& dir, std::string_view name, std::string& error);
    // The same, and the model also takes its share of `scene`, what is left of the scene's
    // budget; a model that would pass it is refused and leaves `scene` as it was.
    static std::optional<ModelFile> load_counted(const std::filesystem::path& dir, std::string_view name,
                                                 ModelBudget& scene, std::string& error);

    // The node's transform from its own frame to the model's, at rest.
    Affine rest_to_model(int node) const;

    std::vector<ModelNode> nodes; // parents before their children
    std::vector<ModelPrimitive> primitives;
    Vec3 lo, hi; // the bounds of every triangle at rest, in the model's frame
    std::size_t triangles = 0;
};

// Whether `name` may name a model: letters, digits, '_' and '-', not empty.
bool valid_model_name(std::string_view name);

} // namespace hb::engine
