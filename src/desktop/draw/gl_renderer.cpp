/*
 * Draws a frame's DrawList with OpenGL. init builds the programs and the unit meshes; draw then
 * sorts the items into instance lists per mesh, uploads them, and renders the shadow map, the
 * opaque meshes, the sky, the blended meshes, and last the particles and rain. Each mesh keeps its
 * opaque, shadow and blended instances in one buffer, so a pass is only a range of it. The passes
 * lean on GL state left by the one before, so their order matters. Model parts are uploaded when
 * first met and remember their mesh by index.
 */
#include "desktop/draw/gl_renderer.hpp"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "desktop/draw/distant_mesh.hpp"
#include "desktop/draw/primitive_mesh.hpp"
#include "desktop/draw/shader_files.hpp"

namespace hb::desktop {

namespace {

// Where the wind blows the wheat: from the south-west, along the fields' rows at a slant.
const Vec3 wind_direction = [] {
    Vec3 w{0.6f, 0, 0.8f};
    return w * (1.0f / length(w));
}();

void set3(int location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

Vec3 mix3(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// The vector must not be zero, as its length is the divisor.
Vec3 unit(Vec3 v) {
    return v * (1.0f / length(v));
}

// Three rows of four floats, with the translation in entries 3, 7 and 11; place and the depth sort
// in draw read it from there.
void put(float* rows, const engine::Affine& a) {
    for (int k = 0; k < 12; ++k)
        rows[k] = a.m[k];
}

} // namespace

GlRenderer::~GlRenderer() {
    shutdown();
}

bool GlRenderer::build_program(GlProgram& program, const char* name, const std::string& defines, std::string& error) {
    ShaderFiles files(assets_);
    std::string base(name);
    auto vs = files.read(base + ".vert", error);
    if (!vs) return false;
    auto fs = files.read(base + ".frag", error);
    if (!fs) return false;
    return program.build(name, ShaderFiles::with_version(platform_dialect, defines, *vs).c_str(),
                         ShaderFiles::with_version(platform_dialect, defines, *fs).c_str(), error);
}

// The indices follow the order of taps in init: no shadows, one tap, four taps. A shadow_taps of 2
// already picks the four-tap program, and 0 picks the one-tap program while shadows are on.
GlProgram& GlRenderer::lit_program(bool shadows) {
    if (!shadows) return lit_[0];
    return settings.shadow_taps > 1 ? lit_[2] : lit_[1];
}

bool GlRenderer::init(std::string& error) {
    const char* taps[] = {"#define SHADOW_TAPS 0\n", "#define SHADOW_TAPS 1\n", "#define SHADOW_TAPS 4\n"};
    for (int k = 0; k < 3; ++k)
        if (!build_program(lit_[k], "lit", taps[k], error)) return false;
    if (!build_program(depth_, "shadow", "", error) || !build_program(sky_, "sky", "", error) ||
        !build_program(particle_, "particle", "", error) || !build_program(rain_, "rain", "", error))
        return false;

    meshes_.clear();
    // The unit meshes must come first and in enum order, since collect uses the MeshKind value
    // itself as the index into meshes_. Model parts are appended behind them.
    meshes_.emplace_back(); // MeshKind::None draws nothing
    for (int k = 1; k < mesh_kinds; ++k) {
        PrimitiveMesh pm = PrimitiveMesh::build(static_cast<engine::MeshKind>(k));
        std::vector<MeshVertexColored> vertices;
        for (const MeshVertex& v : pm.vertices)
            vertices.push_back({{v.position[0], v.position[1], v.position[2]},
                                {v.normal[0], v.normal[1], v.normal[2]},
                                {1, 1, 1, 1},
                                1});
        std::vector<std::uint32_t> indices(pm.indices.begin(), pm.indices.end());
        make_mesh(vertices, indices);
    }
    meshes_[static_cast<int>(engine::MeshKind::Plane)].casts_shadow = false;

    // The core profile refuses to draw without a vertex array bound, even for the sky, which reads
    // no attributes.
    glGenVertexArrays(1, &empty_vao_);

    // Ordered for a triangle strip: lower left, lower right, upper left, upper right.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vertices_);
    glGenBuffers(1, &particle_instances_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // One particle is eight floats: position and size at location 1, then colour at location 2.
    // The divisor of 1 moves to the next particle once per quad instead of once per corner.
    // draw_particles must write the same layout.
    glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &rain_vao_);
    glGenBuffers(1, &rain_vertices_);
    glBindVertexArray(rain_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, rain_vertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);

    // A driver that cannot give a complete depth target costs only the shadows: draw then picks
    // the lit program without them, and init still succeeds.
    if (!make_shadow_map(settings.shadow_size)) settings.shadows = false;
    ready_ = true;
    return true;
}

// Uploads the geometry, measures it for culling and returns its index in meshes_. The push at the
// end may move the whole vector, so callers keep indices and no Mesh reference across this call.
// Locations 0, 1 and 6 to 9 are per vertex, 2 to 5 per instance.
int GlRenderer::make_mesh(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vertices);
    glGenBuffers(1, &m.indices);
    glGenBuffers(1, &m.instances);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertexColored)), vertices.data(),
                 GL_STATIC_DRAW);
    auto attribute = [](GLuint a, int n, std::size_t offset) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, n, GL_FLOAT, GL_FALSE, sizeof(MeshVertexColored), reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(MeshVertexColored, position));
    attribute(1, 3, offsetof(MeshVertexColored, normal));
    attribute(6, 4, offsetof(MeshVertexColored, color));
    attribute(7, 1, offsetof(MeshVertexColored, paint));
    attribute(8, 1, offsetof(MeshVertexColored, sway));
    attribute(9, 1, offsetof(MeshVertexColored, beam));
    // The vertex array records this binding, so it has to be made while m.vao is bound; draw_range
    // then need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m.index_count = static_cast<int>(indices.size());
    m.closed = encloses_volume(vertices, indices);
    m.paint = std::any_of(vertices.begin(), vertices.end(), [](const MeshVertexColored& v) { return v.paint > 0; });
    // Starts inside out so that the first vertex sets both corners. Without vertices the bounds
    // stay at Mesh's defaults.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshVertexColored& v : vertices) {
        lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
        hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
    }
    if (!vertices.empty()) {
        // The bounding sphere goes round the box: a box of 2 by 4 by 4 has a diagonal of 6, so a
        // radius of 3.
        m.centre = (lo + hi) * 0.5f;
        m.radius = length(hi - lo) * 0.5f;
        // Flat means a height of at most a fiftieth of the longer horizontal side, such as 0.2 on
        // a patch 10 wide. draw puts such meshes after the upright ones.
        m.flat = hi.y - lo.y <= 0.02f * std::max(hi.x - lo.x, hi.z - lo.z);
    }
    // A swaying top leans out of its bounds: a little room so it is not culled at the view's edge.
    if (std::any_of(vertices.begin(), vertices.end(), [](const MeshVertexColored& v) { return v.sway > 0; }))
        m.radius *= 1.15f;
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Only the enabling and the once-per-instance step are fixed here. The pointers are set by
    // draw_range, because the ranges start elsewhere each frame.
    for (GLuint a = 2; a <= 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(std::move(m));
    return static_cast<int>(meshes_.size() - 1);
}

// Returns the near mesh; a thinned mesh for far off, if there is one, is reached only through the
// near mesh's distant index, and place chooses between them for each instance.
int GlRenderer::make_part_mesh(const DrawPart& part) {
    int near = make_mesh(part.vertices, part.indices);
    bool sways = std::any_of(part.vertices.begin(), part.vertices.end(), [](const MeshVertexColored& v) { return v.sway > 0; });
    if (!sways) return near;
    // A field holds hundreds of tufts, most of them far off: their thin stems are the most
    // triangles and the least picture there.
    DistantMesh far = DistantMesh::far_off(part.vertices, part.indices);
    // The thinned mesh must have at most three quarters of the indices: for 1200 the limit is 900.
    if (far.indices.size() * 4 > part.indices.size() * 3) return near; // not worth a second mesh
    int d = make_mesh(far.vertices, far.indices);
    // Taken over from the near mesh, so that shadow casting and face culling do not change when an
    // instance switches meshes.
    meshes_[d].casts_shadow = meshes_[near].casts_shadow;
    meshes_[d].closed = meshes_[near].closed;
    meshes_[near].distant = d;
    meshes_[near].detail = far.detail;
    return near;
}

bool GlRenderer::make_shadow_map(int size) {
    glGenTextures(1, &shadow_texture_);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling compares the depth looked up with the stored one and returns how far it passes, at
    // or nearer than the stored depth counting as lit. With linear filtering the results of
    // neighbouring texels may be blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture_, 0);
    GLenum no_colour = GL_NONE; // glDrawBuffers: OpenGL ES has no glDrawBuffer
    glDrawBuffers(1, &no_colour);
    // The framebuffer has no colour attachment, so both drawing to and reading from colour are
    // turned off.
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadow_size_ = size;
    return ok;
}

// Needs the GL context still current. A second call returns at once, so calling it before the
// destructor does no harm.
void GlRenderer::shutdown() {
    if (!ready_) return;
    for (Mesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        GLuint buffers[] = {m.vertices, m.indices, m.instances};
        glDeleteBuffers(3, buffers);
    }
    meshes_.clear();
    // Marks the parts as not uploaded, so that a renderer that meets them later makes new meshes
    // instead of using dead indices. The pointers are not owned: the models must still exist here.
    for (DrawModel* model : uploaded_)
        for (DrawPart& part : model->parts)
            part.gpu = -1;
    uploaded_.clear();
    GLuint vaos[] = {empty_vao_, quad_vao_, rain_vao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {quad_vertices_, particle_instances_, rain_vertices_};
    glDeleteBuffers(3, buffers);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
    shadow_fbo_ = shadow_texture_ = 0;
    for (GlProgram& p : lit_)
        p.destroy();
    depth_.destroy();
    sky_.destroy();
    particle_.destroy();
    rain_.destroy();
    ready_ = false;
}

// Sorts every item into the instance lists of its mesh. place reads cull_, eye_ and pixel_, so
// draw sets those beforehand.
void GlRenderer::collect(const DrawList& list) {
    for (Mesh& m : meshes_) {
        // Clearing keeps the vectors' storage, so a steady scene soon stops allocating here.
        m.opaque.clear();
        m.shadow.clear();
        m.blended.clear();
    }
    Instance inst;
    for (const DrawItem& item : list.items()) {
        inst.color[0] = item.color.r, inst.color[1] = item.color.g, inst.color[2] = item.color.b,
        inst.color[3] = item.color.a;
        bool see_through = item.color.a < 0.999f;
        if (!item.model) {
            put(inst.rows, item.to_world);
            place(meshes_[static_cast<int>(item.mesh)], inst, see_through, item.shadows);
            continue;
        }
        DrawModel& model = *item.model;
        // The first part stands for the whole model, since all parts are uploaded together. This
        // can grow meshes_, so the reference to a part's mesh is taken only afterwards.
        if (!model.parts.empty() && model.parts.front().gpu < 0) {
            for (DrawPart& part : model.parts)
                part.gpu = make_part_mesh(part);
            uploaded_.push_back(&model);
        }
        const engine::Affine* pose = item.pose >= 0 ? list.pose(item) : nullptr;
        for (const DrawPart& part : model.parts) {
            // A part on a moving node goes through the node's pose first and then to the world. A
            // part without a node, or a model at rest, uses the item's transform alone.
            put(inst.rows, pose && part.node >= 0 ? item.to_world * pose[part.node] : item.to_world);
            Mesh& m = meshes_[part.gpu];
            // A see-through item colour blends only the parts that have paint; the model's other
            // parts stay opaque unless they are blended in themselves.
            place(m, inst, part.blended || (m.paint && see_through), item.shadows);
        }
    }
}

// Picks the near or distant mesh for one instance and files it under the passes that can see it.
// An instance outside both the view and the light's box is dropped.
void GlRenderer::place(Mesh& near, const Instance& inst, bool blended, bool shadows) {
    const float* a = inst.rows;
    Mesh* pm = &near;
    Vec3 o = near.centre;
    Vec3 c{a[0] * o.x + a[1] * o.y + a[2] * o.z + a[3], a[4] * o.x + a[5] * o.y + a[6] * o.z + a[7],
           a[8] * o.x + a[9] * o.y + a[10] * o.z + a[11]};
    float s0 = a[0] * a[0] + a[4] * a[4] + a[8] * a[8], s1 = a[1] * a[1] + a[5] * a[5] + a[9] * a[9],
          s2 = a[2] * a[2] + a[6] * a[6] + a[10] * a[10];
    // The longest column is the largest stretch along any of the mesh's axes. With scales 1, 2 and
    // 1 a radius of 0.5 becomes 1, which still encloses the mesh if the axes stay at right angles.
    float scale = std::sqrt(std::max({s0, s1, s2}));
    // Distance times pixel_ is the width one pixel covers out there. With pixel_ at 0.001, a
    // detail of 0.05 at scale 1 gives way to the distant mesh beyond 50 units, and at scale 2
    // beyond 100.
    if (near.distant >= 0 && length(c - eye_) * pixel_ > near.detail * scale) pm = &meshes_[near.distant];
    Mesh& m = *pm;
    float r = m.radius * scale;
    bool seen = cull_.in_view(c, r);
    // Blended instances go only to the view's list and cast no shadow.
    if (blended) {
        if (seen) m.blended.push_back(inst);
        return;
    }
    if (seen) m.opaque.push_back(inst);
    // Tested apart from seen, because something outside the view can still throw its shadow into
    // it.
    if (shadows && m.casts_shadow && cull_.in_light(c, r)) m.shadow.push_back(inst);
}

// Lays the three lists end to end: opaque, shadow, blended. The draw calls work out their starts
// from the same sizes, so the lists must not change between here and the last pass.
void GlRenderer::upload(Mesh& m) {
    std::size_t n = m.opaque.size() + m.shadow.size() + m.blended.size();
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    if (n > m.capacity) {
        // Half as much again to spare, and never under 64: 100 instances reserve 150, 10 reserve
        // 64. Reallocating drops the old contents, which is fine as all three ranges are written
        // anew.
        m.capacity = std::max<std::size_t>(n + n / 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    if (!m.opaque.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m.opaque.size() * sizeof(Instance)),
                        m.opaque.data());
    if (!m.shadow.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m.opaque.size() * sizeof(Instance)),
                        static_cast<GLsizeiptr>(m.shadow.size() * sizeof(Instance)), m.shadow.data());
    if (!m.blended.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>((m.opaque.size() + m.shadow.size()) * sizeof(Instance)),
                        static_cast<GLsizeiptr>(m.blended.size() * sizeof(Instance)), m.blended.data());
}

void GlRenderer::draw_range(Mesh& m, std::size_t first, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // GL 3.3 and ES 3.0 have no base instance for a draw call, so the start of the range goes into
    // the attribute pointers: with 10 opaque instances, the shadow range starts 10 instances into
    // the buffer.
    auto at = [&](std::size_t field) { return reinterpret_cast<void*>(first * sizeof(Instance) + field); };
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows) + 4 * sizeof(float)));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows) + 8 * sizeof(float)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats_.draw_calls;
    // counting_ is off in the shadow pass, so triangles holds only what the picture itself draws,
    // while draw_calls takes in both.
    if (counting_) stats_.triangles += static_cast<long long>(m.index_count / 3) * static_cast<long long>(count);
}

// Places the square the shadow map covers. It is centred ahead of the eye, as ground behind the
// viewer needs few shadows: with a radius of 50 the centre lies 30 units forward.
LightBox GlRenderer::light_box(const View& view, Vec3 sun) const {
    float r = settings.shadow_radius;
    Vec3 ahead{view.forward.x, 0, view.forward.z};
    float l = length(ahead);
    // Looking straight up or down leaves no level direction, and the box then stays centred on the
    // eye.
    ahead = l > 1e-4f ? ahead * (1.0f / l) : Vec3{};
    Vec3 focus = view.eye + ahead * (r * 0.6f);
    focus.y = std::min(focus.y, view.eye.y);
    Vec3 f = sun * -1.0f;
    // The sun must not stand exactly overhead: the cross product with the up axis would be zero
    // and could not be scaled to length 1.
    Vec3 right = cross(Vec3{0, 1, 0}, f);
    right = right * (1.0f / length(right));
    Vec3 up = cross(f, right);
    // Whole shadow-map texels from one frame to the next, so edges do not crawl as the view moves.
    float texel = 2 * r / static_cast<float>(shadow_size_ > 0 ? shadow_size_ : 1);
    float a = dot(focus, right), b = dot(focus, up);
    // Rounds the centre down to the texel grid along both axes of the map. With a radius of 64 and
    // 1024 texels, a texel is 0.125 wide, so a centre at 10.3 moves back to 10.25.
    focus = focus + right * (std::floor(a / texel) * texel - a) + up * (std::floor(b / texel) * texel - b);
    LightBox box;
    // Backs off towards the sun, so that things standing between it and the focus fall within the
    // light's depth range.
    box.eye = focus - f * 120.0f;
    box.right = right;
    box.up = up;
    box.f = f;
    box.half_width = r;
    return box;
}

// The light's rays are parallel, hence the orthographic box. The same matrix must go to the shadow
// pass and to the lit program, or the lookups would miss their texels.
Mat4 GlRenderer::light_view_proj(const LightBox& b) {
    return orthographic(-b.half_width, b.half_width, -b.half_width, b.half_width, b.near_plane, b.far_plane) *
           view_from(b.eye, b.right, b.up, b.f);
}

void GlRenderer::shadow_pass(const Mat4& lvp) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW); // the light's view flips handedness as the eye's does
    // Closed meshes write the faces turned away from the light, and the polygon offset pushes the
    // depths back a little more; both keep lit surfaces from shadowing themselves.
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("u_light_view_proj"), 1, GL_FALSE, lvp.m);
    for (Mesh& m : meshes_) {
        // An open sheet has no far side to stand in for it, so it is drawn without culling or its
        // shadow could vanish.
        if (m.closed)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        draw_range(m, m.opaque.size(), m.shadow.size());
    }
    // Back to the usual culling side and to the window's framebuffer. The viewport still has the
    // map's size until draw sets it.
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Expects sky_ in use with its colours already set.
void GlRenderer::draw_sky(const View& view, float aspect) {
    glDisable(GL_CULL_FACE);
    // The sky lies at the same depth as the cleared buffer, so a strict less-than test would
    // reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // Pi over 360 turns the full angle in degrees into half of it in radians: for 60 degrees ty is
    // tan 30, about 0.577.
    float ty = std::tan(view.fov_y_degrees * 3.14159265f / 360.0f);
    set3(sky_.uniform("u_right"), view.right);
    set3(sky_.uniform("u_up"), view.up);
    set3(sky_.uniform("u_forward"), view.forward);
    glUniform2f(sky_.uniform("u_half_extent"), ty * aspect, ty);
    glBindVertexArray(empty_vao_);
#ifdef GL_CLIP_DISTANCE0
    glEnable(GL_CLIP_DISTANCE0); // sky.vert clips it to above the horizon
#endif
    // No vertex data is bound; the vertex shader has to place the three corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
#ifdef GL_CLIP_DISTANCE0
    glDisable(GL_CLIP_DISTANCE0);
#endif
    ++stats_.draw_calls;
    // Depth writes and culling come back on here; the blended pass that follows relies on the
    // culling.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

// A zero-sized window, such as a minimised one, returns before the aspect and pixel_ would divide
// by its height.
void GlRenderer::draw(const DrawList& list, const View& view, const ParticleField& field, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    stats_.draw_calls = 0;
    stats_.triangles = 0;
    Vec3 sun = unit(list.lighting.sun_direction);
    LightBox light = light_box(view, sun);
    cull_ = CullVolumes(view, static_cast<float>(width) / static_cast<float>(height), light);
    eye_ = view.eye;
    // The height a pixel covers at distance 1: about 0.00107 for a 60 degree view 1080 pixels
    // high. place multiplies it by the distance.
    pixel_ = 2.0f * std::tan(view.fov_y_degrees * 3.14159265f / 360.0f) / static_cast<float>(height);
    collect(list);
    stats_.objects = list.objects;
    // Nearest first: on software GL the depth test then turns away most of what lies behind
    // before it is shaded, which on a crowded field is most of the frame's work.
    auto nearer = [&view](const Instance& a, const Instance& b) {
        auto d2 = [&view](const Instance& i) {
            // Squared distances order the same way as real ones and save the square root. The
            // instance's origin is used, not the centre of its mesh.
            float x = i.rows[3] - view.eye.x, y = i.rows[7] - view.eye.y, z = i.rows[11] - view.eye.z;
            return x * x + y * y + z * z;
        };
        return d2(a) < d2(b);
    };
    for (Mesh& m : meshes_) {
        // Must come before upload, which copies the lists in their order at that moment.
        std::sort(m.opaque.begin(), m.opaque.end(), nearer);
        upload(m);
    }

    // Rain greys the sky and dims the sun.
    float wet = field.raining() ? 1.0f : 0.0f;
    const engine::SkyLight& dry = list.lighting.clear;
    const engine::SkyLight& rain = list.lighting.rain;
    Vec3 horizon = mix3(dry.horizon, rain.horizon, wet);
    Vec3 zenith = mix3(dry.zenith, rain.zenith, wet);
    Vec3 sun_color = mix3(dry.sun_color, rain.sun_color, wet);
    float fog_density = settings.fog_density * (1.0f + wet);

    Mat4 lvp = light_view_proj(light);
    bool shadows = settings.shadows && shadow_fbo_;
    counting_ = false;
    if (shadows) shadow_pass(lvp);
    counting_ = true;

    glViewport(0, 0, width, height);
    // Cleared to the fog's colour, so that distant things fade into whatever part of the
    // background the sky leaves uncovered.
    glClearColor(horizon.x, horizon.y, horizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float aspect = static_cast<float>(width) / static_cast<float>(height);

    Mat4 vp = view.projection(aspect) * view.view_matrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // the view flips handedness (see view_from)
    GlProgram& lit = lit_program(shadows);
    lit.use();
    glUniformMatrix4fv(lit.uniform("u_view_proj"), 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(lit.uniform("u_light_view_proj"), 1, GL_FALSE, lvp.m);
    set3(lit.uniform("u_sun"), sun);
    set3(lit.uniform("u_sun_color"), sun_color);
    set3(lit.uniform("u_sky_ambient"), mix3(dry.sky_ambient, rain.sky_ambient, wet));
    set3(lit.uniform("u_ground_ambient"), mix3(dry.ground_ambient, rain.ground_ambient, wet));
    set3(lit.uniform("u_eye"), view.eye);
    glUniform1f(lit.uniform("u_time"), list.time);
    glUniform2f(lit.uniform("u_wind"), wind_direction.x, wind_direction.z);
    set3(lit.uniform("u_fog_color"), horizon);
    glUniform1f(lit.uniform("u_fog_density"), fog_density);
    glUniform1f(lit.uniform("u_texel"), 1.0f / static_cast<float>(shadow_size_ > 0 ? shadow_size_ : 1));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glUniform1i(lit.uniform("u_shadow_map"), 0);
    // What stands up first, then the layers on the ground, the ground plane last: the depth
    // test then turns away most of the ground under the wheat and the stubble before it is
    // shaded. Only pixels at exactly the same depth could tell the order.
    opaque_order_.clear();
    const int ground = static_cast<int>(engine::MeshKind::Plane);
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < static_cast<int>(meshes_.size()); ++k) {
            // Takes three passes over the indices: upright meshes, flat ones, then the plane.
            // Within a pass the meshes keep their index order.
            int kind = k == ground ? 2 : meshes_[k].flat ? 1 : 0;
            if (kind == pass) opaque_order_.push_back(k);
        }
    for (int k : opaque_order_)
        draw_range(meshes_[k], 0, meshes_[k].opaque.size());
    // The sky only where nothing opaque was drawn: it lies at the far plane.
    sky_.use();
    set3(sky_.uniform("u_horizon"), horizon);
    set3(sky_.uniform("u_zenith"), zenith);
    draw_sky(view, aspect);

    // The uniforms set above stay with the program, so only the binding has to be renewed after
    // the sky.
    lit.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones but leave no depth, so they cannot cut out
    // one another or the particles behind them.
    glDepthMask(GL_FALSE);
    for (Mesh& m : meshes_)
        draw_range(m, m.opaque.size() + m.shadow.size(), m.blended.size());
    glDisable(GL_CULL_FACE);
    // glUniform calls act on the program in use, so it is bound before its fog is set.
    glUseProgram(particle_.id());
    set3(particle_.uniform("u_fog_color"), horizon);
    glUniform1f(particle_.uniform("u_fog_density"), fog_density);
    draw_particles(view, vp, field);
    // Needed before the next frame too: clearing the depth buffer does nothing while depth writes
    // are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws particles as instanced quads and rain as lines. Both fill scratch_ in turn, which works
// because GL copies the data out during the upload.
void GlRenderer::draw_particles(const View& view, const Mat4& vp, const ParticleField& field) {
    const auto& ps = field.particles();
    stats_.particles = static_cast<int>(ps.size());
    if (!ps.empty()) {
        scratch_.clear();
        scratch_.reserve(ps.size() * 8);
        for (const Particle& p : ps) {
            // Falls from 1 at birth to 0 at the end of life. Alpha stays full until the last
            // third: at 80 percent of its life fade is 0.2, so alpha is at 0.6 of its colour's. A
            // particle without a life is invisible.
            float fade = p.life > 0 ? 1.0f - p.age / p.life : 0.0f;
            scratch_.insert(scratch_.end(), {p.position.x, p.position.y, p.position.z, std::max(p.size, 0.01f),
                                             p.color.r, p.color.g, p.color.b, p.color.a * std::min(1.0f, fade * 3.0f)});
        }
        particle_.use();
        glUniformMatrix4fv(particle_.uniform("u_view_proj"), 1, GL_FALSE, vp.m);
        set3(particle_.uniform("u_right"), view.right);
        set3(particle_.uniform("u_up"), view.up);
        set3(particle_.uniform("u_eye"), view.eye);
        glBindVertexArray(quad_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, particle_instances_);
        if (ps.size() > particle_capacity_) {
            // Room for twice the present count, so a growing cloud does not reallocate every
            // frame.
            particle_capacity_ = ps.size() * 2;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_capacity_ * 8 * sizeof(float)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(ps.size()));
        ++stats_.draw_calls;
    }

    const auto& rain = field.rain();
    if (rain.empty()) return;
    // The tail trails against the fall: a drop falling at 20 gets a streak reaching 0.9 above it.
    Vec3 streak = field.rain_velocity() * -0.045f;
    scratch_.clear();
    scratch_.reserve(rain.size() * 6);
    for (const RainDrop& d : rain) {
        Vec3 tail = d.position + streak;
        scratch_.insert(scratch_.end(), {d.position.x, d.position.y, d.position.z, tail.x, tail.y, tail.z});
    }
    rain_.use();
    glUniformMatrix4fv(rain_.uniform("u_view_proj"), 1, GL_FALSE, vp.m);
    glUniform4f(rain_.uniform("u_color"), 0.78f, 0.82f, 0.90f, 0.45f);
    glBindVertexArray(rain_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, rain_vertices_);
    // The storage is replaced at its exact size each time, so rain needs no capacity count as the
    // particles do.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    // Two vertices a drop, head and tail, as they were pushed above.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(rain.size() * 2));
    ++stats_.draw_calls;
}

} // namespace hb::desktop
