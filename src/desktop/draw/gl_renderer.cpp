#include "desktop/draw/gl_renderer.hpp"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "desktop/draw/primitive_mesh.hpp"

namespace hb::desktop {

namespace {

// Towards the sun: high in the sky, behind the usual view's left shoulder.
const Vec3 sun_direction = [] {
    Vec3 s{-0.45f, 0.8f, -0.4f};
    return s * (1.0f / length(s));
}();

// Where the wind blows the wheat: from the south-west, along the fields' rows at a slant.
const Vec3 wind_direction = [] {
    Vec3 w{0.6f, 0, 0.8f};
    return w * (1.0f / length(w));
}();

const char* lit_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_row0;
layout(location = 3) in vec4 i_row1;
layout(location = 4) in vec4 i_row2;
layout(location = 5) in vec4 i_color;
layout(location = 6) in vec4 a_color;
layout(location = 7) in float a_paint;
layout(location = 8) in float a_sway;
layout(location = 9) in float a_beam;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform float u_time;   // game seconds: the same frame sways the same
uniform vec2 u_wind;    // where the wind blows, in x and z
uniform vec3 u_eye;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out vec4 v_light;
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec3 world = vec3(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p));
    if (a_sway > 0.0) {
        // Gusts roll across the field downwind; each tuft bends as a whole, by where it stands.
        vec2 at = vec2(i_row0.w, i_row2.w);
        float phase = dot(at, u_wind) * 0.35 - u_time * 1.6 + sin(at.x * 0.13 + at.y * 0.07) * 1.5;
        float gust = 0.5 + 0.5 * sin(phase);
        float flutter = sin(u_time * 3.7 + at.x * 1.3 + at.y * 0.9);
        float bend = 0.16 * a_sway * a_sway * (0.25 + 0.75 * gust * gust + 0.2 * flutter);
        world.xz += u_wind * bend;
        world.y -= 0.4 * bend * bend;
    }
    // Normals by the cofactors of the linear part: right under any scale.
    mat3 a = transpose(mat3(i_row0.xyz, i_row1.xyz, i_row2.xyz));
    vec3 c0 = cross(a[1], a[2]), c1 = cross(a[2], a[0]), c2 = cross(a[0], a[1]);
    float det = dot(a[0], c0);
    v_normal = (c0 * a_normal.x + c1 * a_normal.y + c2 * a_normal.z) * sign(det);
    v_world = world;
    v_color = mix(a_color, a_color * i_color, a_paint);
    // A light beam marks a place from afar; close by (the zone the vehicle stands in) it would
    // only fog the view, so it is gone within 12 m of the eye and whole from 40 m.
    v_color.a *= mix(1.0, clamp((distance(world, u_eye) - 12.0) / 28.0, 0.0, 1.0), a_beam);
    v_light = u_light_view_proj * vec4(world, 1.0);
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

const char* lit_fs = R"(#version 330 core
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in vec4 v_light;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform vec3 u_sky_ambient;
uniform vec3 u_ground_ambient;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform int u_shadows; // 0: none, 1: one filtered tap, 4: four
uniform float u_texel;
uniform sampler2DShadow u_shadow_map;
out vec4 o_color;
float lit_fraction(float facing) {
    if (u_shadows == 0 || facing <= 0.0) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
    float bias = 0.0015;
    if (u_shadows == 1) return texture(u_shadow_map, vec3(p.xy, p.z - bias));
    float s = texture(u_shadow_map, vec3(p.xy + vec2(-0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, -0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(-0.75, 0.75) * u_texel, p.z - bias));
    s += texture(u_shadow_map, vec3(p.xy + vec2(0.75, 0.75) * u_texel, p.z - bias));
    return s * 0.25;
}
void main() {
    vec3 n = normalize(v_normal);
    float facing = dot(n, u_sun);
    float sun = max(facing, 0.0) * lit_fraction(facing);
    vec3 ambient = mix(u_ground_ambient, u_sky_ambient, n.y * 0.5 + 0.5);
    vec3 lit = v_color.rgb * (ambient + u_sun_color * sun);
    float d = length(v_world - u_eye) * u_fog_density;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    o_color = vec4(mix(lit, u_fog_color, fog), v_color.a);
}
)";

const char* depth_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 i_row0;
layout(location = 3) in vec4 i_row1;
layout(location = 4) in vec4 i_row2;
uniform mat4 u_light_view_proj;
void main() {
    vec4 p = vec4(a_position, 1.0);
    gl_Position = u_light_view_proj * vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
}
)";

const char* depth_fs = R"(#version 330 core
void main() {}
)";

const char* sky_vs = R"(#version 330 core
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_forward;
uniform vec2 u_half_extent;
out vec3 v_ray;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    // Unnormalised, the ray interpolates exactly across the triangle.
    v_ray = u_forward + p.x * u_half_extent.x * u_right + p.y * u_half_extent.y * u_up;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* sky_fs = R"(#version 330 core
in vec3 v_ray;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
out vec4 o_color;
void main() {
    o_color = vec4(mix(u_horizon, u_zenith, smoothstep(0.0, 0.65, normalize(v_ray).y)), 1.0);
}
)";

const char* particle_vs = R"(#version 330 core
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_position_size;
layout(location = 2) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_right;
uniform vec3 u_up;
out vec2 v_corner;
out vec4 v_color;
out vec3 v_world;
void main() {
    vec3 world = i_position_size.xyz + (u_right * a_corner.x + u_up * a_corner.y) * i_position_size.w;
    v_corner = a_corner;
    v_color = i_color;
    v_world = world;
    gl_Position = u_view_proj * vec4(world, 1.0);
}
)";

const char* particle_fs = R"(#version 330 core
in vec2 v_corner;
in vec4 v_color;
in vec3 v_world;
uniform vec3 u_eye;
uniform vec3 u_fog_color;
uniform float u_fog_density;
out vec4 o_color;
void main() {
    float r = length(v_corner) * 2.0;
    if (r > 1.0) discard;
    float d = length(v_world - u_eye) * u_fog_density;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
    o_color = vec4(mix(v_color.rgb, u_fog_color, fog), v_color.a * (1.0 - r * r));
}
)";

const char* rain_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
uniform mat4 u_view_proj;
void main() { gl_Position = u_view_proj * vec4(a_position, 1.0); }
)";

const char* rain_fs = R"(#version 330 core
uniform vec4 u_color;
out vec4 o_color;
void main() { o_color = u_color; }
)";

void set3(int location, Vec3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

Vec3 mix3(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

} // namespace

GlRenderer::~GlRenderer() {
    shutdown();
}

bool GlRenderer::init(std::string& error) {
    if (!lit_.build("scene", lit_vs, lit_fs, error) || !depth_.build("shadow", depth_vs, depth_fs, error) ||
        !sky_.build("sky", sky_vs, sky_fs, error) || !particle_.build("particle", particle_vs, particle_fs, error) ||
        !rain_.build("rain", rain_vs, rain_fs, error))
        return false;

    meshes_.clear();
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

    glGenVertexArrays(1, &empty_vao_);

    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vertices_);
    glGenBuffers(1, &particle_instances_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vertices_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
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

    if (!make_shadow_map(settings.shadow_size)) settings.shadows = false;
    ready_ = true;
    return true;
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m.index_count = static_cast<int>(indices.size());
    m.closed = encloses_volume(vertices, indices);
    m.paint = std::any_of(vertices.begin(), vertices.end(), [](const MeshVertexColored& v) { return v.paint > 0; });
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const MeshVertexColored& v : vertices) {
        lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]), std::min(lo.z, v.position[2])};
        hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]), std::max(hi.z, v.position[2])};
    }
    if (!vertices.empty()) {
        m.centre = (lo + hi) * 0.5f;
        m.radius = length(hi - lo) * 0.5f;
    }
    // A swaying top leans out of its bounds: a little room so it is not culled at the view's edge.
    if (std::any_of(vertices.begin(), vertices.end(), [](const MeshVertexColored& v) { return v.sway > 0; }))
        m.radius *= 1.15f;
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    for (GLuint a = 2; a <= 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(std::move(m));
    return static_cast<int>(meshes_.size() - 1);
}

bool GlRenderer::make_shadow_map(int size) {
    glGenTextures(1, &shadow_texture_);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texture_, 0);
    GLenum no_colour = GL_NONE; // glDrawBuffers: OpenGL ES has no glDrawBuffer
    glDrawBuffers(1, &no_colour);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    shadow_size_ = size;
    return ok;
}

void GlRenderer::shutdown() {
    if (!ready_) return;
    for (Mesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        GLuint buffers[] = {m.vertices, m.indices, m.instances};
        glDeleteBuffers(3, buffers);
    }
    meshes_.clear();
    for (auto& [name, model] : models_.loaded())
        if (model)
            for (DrawPart& part : model->parts)
                part.gpu = -1;
    GLuint vaos[] = {empty_vao_, quad_vao_, rain_vao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {quad_vertices_, particle_instances_, rain_vertices_};
    glDeleteBuffers(3, buffers);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_texture_) glDeleteTextures(1, &shadow_texture_);
    shadow_fbo_ = shadow_texture_ = 0;
    lit_.destroy();
    depth_.destroy();
    sky_.destroy();
    particle_.destroy();
    rain_.destroy();
    ready_ = false;
}

namespace {

void put(float* rows, const engine::Affine& a) {
    for (int k = 0; k < 12; ++k)
        rows[k] = a.m[k];
}

// The vehicle an object belongs to: itself or its nearest ancestor with a vehicle.
const engine::VehicleData* vehicle_of(engine::World& world, std::uint32_t index, std::uint32_t& owner) {
    for (std::uint32_t k = index; k != 0; k = world.slot(k).parent) {
        const engine::ObjectData& o = world.slot(k);
        if (o.vehicle) {
            owner = k;
            return &*o.vehicle;
        }
    }
    return nullptr;
}

bool emitting_below(engine::World& world, std::uint32_t index) {
    const engine::ObjectData& o = world.slot(index);
    if (o.particles && o.particles->playing && world.active_in_hierarchy(index)) return true;
    return std::any_of(o.children.begin(), o.children.end(), [&](std::uint32_t c) { return emitting_below(world, c); });
}

} // namespace

void GlRenderer::collect(engine::Runtime& rt) {
    for (Mesh& m : meshes_) {
        m.opaque.clear();
        m.shadow.clear();
        m.blended.clear();
    }
    engine::World& world = rt.world();
    const auto& colors = rt.assets().material_colors;
    stats_.objects = 0;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !o.renderer || !o.renderer->enabled) continue;
        const engine::RendererData& r = *o.renderer;
        if (r.mesh == engine::MeshKind::None && r.model.empty()) continue;
        if (!world.active_in_hierarchy(i)) continue;
        Vec3 ws = world.world_scale(i);
        if (std::fabs(ws.x * r.size.x) < 1e-6f || std::fabs(ws.y * r.size.y) < 1e-6f ||
            std::fabs(ws.z * r.size.z) < 1e-6f)
            continue;
        std::uint32_t mat = r.material.id;
        Color c = mat != 0 && mat < colors.size() ? colors[mat] : Color{0.8f, 0.8f, 0.8f, 1};
        Vec3 p = world.world_position(i);
        Quat q = world.world_rotation(i);
        if (r.offset.x != 0 || r.offset.y != 0 || r.offset.z != 0)
            p = p + rotate(q, {r.offset.x * ws.x, r.offset.y * ws.y, r.offset.z * ws.z});
        if (!r.model.empty()) {
            if (DrawModel* model = models_.get(r.model, rt.log_lines)) {
                add_model(rt, i, *model, r, engine::Affine::from_trs(p, q, ws), ws, c);
                ++stats_.objects;
                continue;
            }
        }
        if (r.mesh == engine::MeshKind::None) continue;
        Instance inst;
        put(inst.rows, engine::Affine::from_trs(p, q, {ws.x * r.size.x, ws.y * r.size.y, ws.z * r.size.z}));
        inst.color[0] = c.r, inst.color[1] = c.g, inst.color[2] = c.b, inst.color[3] = c.a;
        place(meshes_[static_cast<int>(r.mesh)], inst, c.a < 0.999f, r.shadows);
        ++stats_.objects;
    }
}

void GlRenderer::add_model(engine::Runtime& rt, std::uint32_t index, DrawModel& model, const engine::RendererData& r,
                           const engine::Affine& object, Vec3 object_scale, Color c) {
    engine::World& world = rt.world();
    // The fit: the model's bounds into the renderer's size (docs/scene-format.md, "Models").
    Vec3 e = model.hi - model.lo;
    auto ratio = [](float size, float extent) { return extent > 1e-4f ? size / extent : 1.0f; };
    Vec3 f{ratio(r.size.x, e.x), ratio(r.size.y, e.y), ratio(r.size.z, e.z)};
    Vec3 centre = (model.lo + model.hi) * 0.5f;
    Vec3 shift{-centre.x * f.x, -centre.y * f.y, -centre.z * f.z};
    if (r.fit == engine::ModelFit::Base) {
        f.y = (f.x + f.z) * 0.5f;
        shift.y = -model.lo.y * f.y - r.size.y * 0.5f;
    }
    engine::Affine fit;
    fit.m = {f.x, 0, 0, shift.x, 0, f.y, 0, shift.y, 0, 0, f.z, shift.z};
    engine::Affine to_world = object * fit;

    for (DrawPart& part : model.parts)
        if (part.gpu < 0) part.gpu = make_mesh(part.vertices, part.indices);

    if (model.moves) {
        std::uint32_t owner = 0;
        const engine::VehicleData* v = vehicle_of(world, index, owner);
        SceneObject h = world.handle(index);
        Vec3 forward = object.apply_direction({0, 0, 1});
        float fl = length(forward);
        forward = fl > 0 ? forward * (1 / fl) : Vec3{0, 0, 1};
        const PoseAngles& angles =
            pose_.advance(index, h.generation(), rt.delta, world.world_position(index), forward, v ? v->steer : 0,
                          v ? v->params.max_steer_degrees : 0, v && emitting_below(world, owner));
        node_scratch_.assign(model.nodes.size(), engine::Affine{});
        float drawn = std::fabs(f.y * object_scale.y);
        for (std::size_t n = 0; n < model.nodes.size(); ++n) {
            const DrawNode& d = model.nodes[n];
            engine::Affine local = d.local;
            float a = ModelPose::angle(angles, d.motion, d.radius * drawn);
            if (d.motion == NodeMotion::Wheel || d.motion == NodeMotion::Reel)
                local = local * engine::Affine::rotation_x(a);
            else if (d.motion == NodeMotion::Steer || d.motion == NodeMotion::Pipe)
                local = local * engine::Affine::rotation_y(a);
            node_scratch_[n] = d.parent >= 0 ? node_scratch_[d.parent] * local : local;
        }
    } else if (!model.told_still) {
        std::uint32_t owner = 0;
        if (vehicle_of(world, index, owner) && owner == index) {
            rt.log_lines.push_back("Model '" + model.name + "' has no wheel, steer, reel or pipe nodes; '" +
                                   world.slot(index).name + "' is drawn still");
            model.told_still = true;
        }
    }

    for (DrawPart& part : model.parts) {
        Instance inst;
        put(inst.rows, part.node >= 0 ? to_world * node_scratch_[part.node] : to_world);
        inst.color[0] = c.r, inst.color[1] = c.g, inst.color[2] = c.b, inst.color[3] = c.a;
        Mesh& m = meshes_[part.gpu];
        place(m, inst, part.blended || (m.paint && c.a < 0.999f), r.shadows);
    }
}

void GlRenderer::place(Mesh& m, const Instance& inst, bool blended, bool shadows) {
    const float* a = inst.rows;
    Vec3 c{a[0] * m.centre.x + a[1] * m.centre.y + a[2] * m.centre.z + a[3],
           a[4] * m.centre.x + a[5] * m.centre.y + a[6] * m.centre.z + a[7],
           a[8] * m.centre.x + a[9] * m.centre.y + a[10] * m.centre.z + a[11]};
    float s0 = a[0] * a[0] + a[4] * a[4] + a[8] * a[8], s1 = a[1] * a[1] + a[5] * a[5] + a[9] * a[9],
          s2 = a[2] * a[2] + a[6] * a[6] + a[10] * a[10];
    float r = m.radius * std::sqrt(std::max({s0, s1, s2}));
    bool seen = cull_.in_view(c, r);
    if (blended) {
        if (seen) m.blended.push_back(inst);
        return;
    }
    if (seen) m.opaque.push_back(inst);
    if (shadows && m.casts_shadow && cull_.in_light(c, r)) m.shadow.push_back(inst);
}

void GlRenderer::upload(Mesh& m) {
    std::size_t n = m.opaque.size() + m.shadow.size() + m.blended.size();
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    if (n > m.capacity) {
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
    auto at = [&](std::size_t field) { return reinterpret_cast<void*>(first * sizeof(Instance) + field); };
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows) + 4 * sizeof(float)));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rows) + 8 * sizeof(float)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats_.draw_calls;
    if (counting_) stats_.triangles += static_cast<long long>(m.index_count / 3) * static_cast<long long>(count);
}

LightBox GlRenderer::light_box(const View& view) const {
    float r = settings.shadow_radius;
    Vec3 ahead{view.forward.x, 0, view.forward.z};
    float l = length(ahead);
    ahead = l > 1e-4f ? ahead * (1.0f / l) : Vec3{};
    Vec3 focus = view.eye + ahead * (r * 0.6f);
    focus.y = std::min(focus.y, view.eye.y);
    Vec3 f = sun_direction * -1.0f;
    Vec3 right = cross(Vec3{0, 1, 0}, f);
    right = right * (1.0f / length(right));
    Vec3 up = cross(f, right);
    // Whole shadow-map texels from one frame to the next, so edges do not crawl as the view moves.
    float texel = 2 * r / static_cast<float>(shadow_size_ > 0 ? shadow_size_ : 1);
    float a = dot(focus, right), b = dot(focus, up);
    focus = focus + right * (std::floor(a / texel) * texel - a) + up * (std::floor(b / texel) * texel - b);
    LightBox box;
    box.eye = focus - f * 120.0f;
    box.right = right;
    box.up = up;
    box.f = f;
    box.half_width = r;
    return box;
}

Mat4 GlRenderer::light_view_proj(const LightBox& b) {
    return orthographic(-b.half_width, b.half_width, -b.half_width, b.half_width, b.near_plane, b.far_plane) *
           view_from(b.eye, b.right, b.up, b.f);
}

void GlRenderer::shadow_pass(const Mat4& lvp) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CW); // the light's view flips handedness as the eye's does
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("u_light_view_proj"), 1, GL_FALSE, lvp.m);
    for (Mesh& m : meshes_) {
        if (m.closed)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        draw_range(m, m.opaque.size(), m.shadow.size());
    }
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::draw_sky(const View& view, float aspect) {
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    float ty = std::tan(view.fov_y_degrees * 3.14159265f / 360.0f);
    set3(sky_.uniform("u_right"), view.right);
    set3(sky_.uniform("u_up"), view.up);
    set3(sky_.uniform("u_forward"), view.forward);
    glUniform2f(sky_.uniform("u_half_extent"), ty * aspect, ty);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.draw_calls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::draw(engine::Runtime& rt, const View& view, const ParticleField& field, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    stats_.draw_calls = 0;
    stats_.triangles = 0;
    LightBox light = light_box(view);
    cull_ = CullVolumes(view, static_cast<float>(width) / static_cast<float>(height), light);
    collect(rt);
    // Nearest first: on software GL the depth test then turns away most of what lies behind
    // before it is shaded, which on a crowded field is most of the frame's work.
    auto nearer = [&view](const Instance& a, const Instance& b) {
        auto d2 = [&view](const Instance& i) {
            float x = i.rows[3] - view.eye.x, y = i.rows[7] - view.eye.y, z = i.rows[11] - view.eye.z;
            return x * x + y * y + z * z;
        };
        return d2(a) < d2(b);
    };
    for (Mesh& m : meshes_) {
        std::sort(m.opaque.begin(), m.opaque.end(), nearer);
        upload(m);
    }

    // Rain greys the sky and dims the sun.
    float wet = field.raining() ? 1.0f : 0.0f;
    Vec3 horizon = mix3({0.78f, 0.86f, 0.93f}, {0.58f, 0.62f, 0.66f}, wet);
    Vec3 zenith = mix3({0.36f, 0.58f, 0.86f}, {0.42f, 0.46f, 0.52f}, wet);
    Vec3 sun_color = mix3({0.92f, 0.88f, 0.78f}, {0.45f, 0.46f, 0.48f}, wet);
    float fog_density = settings.fog_density * (1.0f + wet);

    Mat4 lvp = light_view_proj(light);
    bool shadows = settings.shadows && shadow_fbo_;
    counting_ = false;
    if (shadows) shadow_pass(lvp);
    counting_ = true;

    glViewport(0, 0, width, height);
    glClearColor(horizon.x, horizon.y, horizon.z, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    float aspect = static_cast<float>(width) / static_cast<float>(height);

    Mat4 vp = view.projection(aspect) * view.view_matrix();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // the view flips handedness (see view_from)
    lit_.use();
    glUniformMatrix4fv(lit_.uniform("u_view_proj"), 1, GL_FALSE, vp.m);
    glUniformMatrix4fv(lit_.uniform("u_light_view_proj"), 1, GL_FALSE, lvp.m);
    set3(lit_.uniform("u_sun"), sun_direction);
    set3(lit_.uniform("u_sun_color"), sun_color);
    set3(lit_.uniform("u_sky_ambient"), mix3({0.42f, 0.46f, 0.52f}, {0.40f, 0.42f, 0.45f}, wet));
    set3(lit_.uniform("u_ground_ambient"), mix3({0.26f, 0.24f, 0.20f}, {0.24f, 0.24f, 0.24f}, wet));
    set3(lit_.uniform("u_eye"), view.eye);
    glUniform1f(lit_.uniform("u_time"), static_cast<float>(std::fmod(rt.game_time, 3600.0)));
    glUniform2f(lit_.uniform("u_wind"), wind_direction.x, wind_direction.z);
    set3(lit_.uniform("u_fog_color"), horizon);
    glUniform1f(lit_.uniform("u_fog_density"), fog_density);
    glUniform1i(lit_.uniform("u_shadows"), shadows ? (settings.shadow_taps > 1 ? 4 : 1) : 0);
    glUniform1f(lit_.uniform("u_texel"), 1.0f / static_cast<float>(shadow_size_ > 0 ? shadow_size_ : 1));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glUniform1i(lit_.uniform("u_shadow_map"), 0);
    for (Mesh& m : meshes_)
        draw_range(m, 0, m.opaque.size());
    // The sky only where nothing opaque was drawn: it lies at the far plane.
    sky_.use();
    set3(sky_.uniform("u_horizon"), horizon);
    set3(sky_.uniform("u_zenith"), zenith);
    draw_sky(view, aspect);

    lit_.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (Mesh& m : meshes_)
        draw_range(m, m.opaque.size() + m.shadow.size(), m.blended.size());
    glDisable(GL_CULL_FACE);
    glUseProgram(particle_.id());
    set3(particle_.uniform("u_fog_color"), horizon);
    glUniform1f(particle_.uniform("u_fog_density"), fog_density);
    draw_particles(view, vp, field);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::draw_particles(const View& view, const Mat4& vp, const ParticleField& field) {
    const auto& ps = field.particles();
    stats_.particles = static_cast<int>(ps.size());
    if (!ps.empty()) {
        scratch_.clear();
        scratch_.reserve(ps.size() * 8);
        for (const Particle& p : ps) {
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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(rain.size() * 2));
    ++stats_.draw_calls;
}

} // namespace hb::desktop
