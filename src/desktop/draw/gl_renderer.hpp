#pragma once
// Draws the 3D scene: every renderer that is enabled on an object active in the hierarchy,
// as its model (assets/models/<model>.gltf fitted to the renderer's size) or else its unit
// mesh scaled by the renderer's size, times the object's world scale, placed by its world
// transform and coloured by its material's colour (a renderer with no material is light
// grey; colours with alpha below 1 are blended after the opaque ones; a model's own
// materials keep their colours except "paint"). Models' moving parts follow their vehicle
// (model_pose.hpp), and their sway nodes bend in the wind in game time. One directional
// sun with a shadow map, a sky gradient, distance fog, particles and rain. Instanced: one
// draw call per mesh kind or model part and pass, whatever the number of objects.
#include <string>
#include <vector>

#include "desktop/draw/cull_volumes.hpp"
#include "desktop/draw/gl_program.hpp"
#include "desktop/draw/model_library.hpp"
#include "desktop/draw/model_pose.hpp"
#include "desktop/draw/particle_field.hpp"
#include "desktop/draw/view_camera.hpp"
#include "engine/core/runtime.hpp"

namespace hb::desktop {

struct RenderSettings {
    bool shadows = true;
    int shadow_size = 2048;
    int shadow_taps = 4;      // filtered lookups per pixel: 4 for soft edges, 1 where pixels are dear
    float shadow_radius = 45; // metres around the view's focus that receive shadows
    float fog_density = 0.0065f;
};

struct RenderStats {
    int objects = 0;
    int draw_calls = 0;
    int particles = 0;
    long long triangles = 0; // drawn in the view's passes (the shadow pass not counted)
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    bool init(std::string& error);
    void shutdown();
    // Into the current framebuffer, `width` x `height` pixels.
    void draw(engine::Runtime& rt, const View& view, const ParticleField& particles, int width, int height);

    RenderSettings settings;
    const RenderStats& stats() const { return stats_; }
    // Where models are loaded from (default assets/models); before the first draw.
    void set_models_directory(const std::string& dir) { models_.set_directory(dir); }

private:
    struct Instance {
        float rows[12]; // the affine transform from the mesh to the world, row by row
        float color[4];
    };
    struct Mesh {
        unsigned vao = 0, vertices = 0, indices = 0, instances = 0;
        int index_count = 0;
        std::size_t capacity = 0; // instances the buffer holds
        bool casts_shadow = true;
        bool closed = false; // encloses_volume: the shadow pass draws its far side only
        bool paint = true;   // some vertices take the instance's colour
        Vec3 centre;         // the bounding sphere of its vertices
        float radius = 0;
        // Seen by the view, casting into the shadow map, blended: uploaded in that order.
        std::vector<Instance> opaque, shadow, blended;
    };
    static constexpr int mesh_kinds = 5; // the first meshes, indexed by engine::MeshKind

    int make_mesh(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices);
    void collect(engine::Runtime& rt);
    void place(Mesh& m, const Instance& inst, bool blended, bool shadows);
    void add_model(engine::Runtime& rt, std::uint32_t index, DrawModel& model, const engine::RendererData& r,
                   const engine::Affine& object, Vec3 object_scale, Color c);
    void upload(Mesh& m);
    void draw_range(Mesh& m, std::size_t first, std::size_t count);
    void shadow_pass(const Mat4& light_view_proj);
    LightBox light_box(const View& view) const;
    static Mat4 light_view_proj(const LightBox& box);
    void draw_sky(const View& view, float aspect);
    void draw_particles(const View& view, const Mat4& view_proj, const ParticleField& field);
    bool make_shadow_map(int size);

    std::vector<Mesh> meshes_;
    ModelLibrary models_;
    ModelPose pose_;
    std::vector<engine::Affine> node_scratch_;
    CullVolumes cull_;
    GlProgram lit_, depth_, sky_, particle_, rain_;
    unsigned empty_vao_ = 0;
    unsigned shadow_fbo_ = 0, shadow_texture_ = 0;
    int shadow_size_ = 0;
    unsigned quad_vao_ = 0, quad_vertices_ = 0, particle_instances_ = 0;
    std::size_t particle_capacity_ = 0;
    unsigned rain_vao_ = 0, rain_vertices_ = 0;
    std::vector<float> scratch_;
    RenderStats stats_;
    bool counting_ = true; // the view's passes count their triangles
    bool ready_ = false;
};

} // namespace hb::desktop
