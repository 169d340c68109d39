#pragma once
// Draws a frame's draw list (draw_list.hpp; DrawExtract makes it from the world) and the
// particles: each item's unit mesh or model parts, coloured by its colour (colours with
// alpha below 1 are blended after the opaque ones; a model's own materials keep their
// colours except "paint"), sway nodes bent in the wind at the list's game time. One
// directional sun with a shadow map, a sky gradient and distance fog in the list's light,
// particles and rain. Instanced: one draw call per mesh kind or model part and pass, whatever
// the number of objects. Its GLSL is read from assets/shaders/ (shader_files.hpp) at init.
#include <string>
#include <vector>

#include "desktop/draw/cull_volumes.hpp"
#include "desktop/draw/draw_list.hpp"
#include "desktop/draw/gl_program.hpp"
#include "desktop/draw/particle_field.hpp"
#include "desktop/draw/view_camera.hpp"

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

    // Where the shaders are read from (default assets, the files in assets/shaders/); before init.
    void set_assets_directory(const std::string& dir) { assets_ = dir; }
    // False with what failed: a shader file that cannot be read, or GLSL that does not build.
    bool init(std::string& error);
    void shutdown();
    // Into the current framebuffer, `width` x `height` pixels. The models the list names
    // must outlive this renderer's shutdown (their parts hold its mesh slots).
    void draw(const DrawList& list, const View& view, const ParticleField& particles, int width, int height);

    RenderSettings settings;
    const RenderStats& stats() const { return stats_; }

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
        bool flat = false;   // a layer on the ground (a plane, stubble, a patch): its height next to nothing
        Vec3 centre;         // the bounding sphere of its vertices
        float radius = 0;
        int distant = -1;    // the mesh drawn instead where `detail` is under a pixel (DistantMesh)
        float detail = 0;    // the distant form's weld, in the mesh's units
        // Seen by the view, casting into the shadow map, blended: uploaded in that order.
        std::vector<Instance> opaque, shadow, blended;
    };
    static constexpr int mesh_kinds = 5; // the first meshes, indexed by engine::MeshKind

    int make_mesh(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices);
    // A model part's mesh, and for swaying parts (the wheat) its distant form.
    int make_part_mesh(const DrawPart& part);
    // `defines`: lines put in front of both stages' source, after the version line.
    bool build_program(GlProgram& program, const char* name, const std::string& defines, std::string& error);
    // The lit pass's program for this frame: without shadows, one tap or four.
    GlProgram& lit_program(bool shadows);
    void collect(const DrawList& list);
    void place(Mesh& m, const Instance& inst, bool blended, bool shadows);
    void upload(Mesh& m);
    void draw_range(Mesh& m, std::size_t first, std::size_t count);
    void shadow_pass(const Mat4& light_view_proj);
    LightBox light_box(const View& view, Vec3 sun) const;
    static Mat4 light_view_proj(const LightBox& box);
    void draw_sky(const View& view, float aspect);
    void draw_particles(const View& view, const Mat4& view_proj, const ParticleField& field);
    bool make_shadow_map(int size);

    std::string assets_ = "assets";
    std::vector<Mesh> meshes_;
    std::vector<DrawModel*> uploaded_; // whose parts hold mesh slots of ours
    std::vector<int> opaque_order_;    // the lit pass's order of meshes (see draw)
    Vec3 eye_;
    float pixel_ = 0; // the view's angle over one pixel (radians, near the centre)
    CullVolumes cull_;
    GlProgram lit_[3]; // no shadows, one shadow tap, four (SHADOW_TAPS in lit.frag)
    GlProgram depth_, sky_, particle_, rain_;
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
