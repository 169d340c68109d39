#include "desktop/draw/gl_renderer.hpp"

#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "desktop/draw/primitive_mesh.hpp"

namespace hb::desktop {

namespace {

// Towards the sun: high in the sky, behind the usual view's left shoulder.
const Vec3 sun_direction = [] {
    Vec3 s{-0.45f, 0.8f, -0.4f};
    return s * (1.0f / length(s));
}();

const char* lit_vs = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec3 i_position;
layout(location = 3) in vec4 i_rotation;
layout(location = 4) in vec3 i_scale;
layout(location = 5) in vec4 i_color;
uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out vec4 v_light;
vec3 qrot(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    vec3 world = i_position + qrot(i_rotation, a_position * i_scale);
    v_world = world;
    v_normal = qrot(i_rotation, a_normal / i_scale);
    v_color = i_color;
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
layout(location = 2) in vec3 i_position;
layout(location = 3) in vec4 i_rotation;
layout(location = 4) in vec3 i_scale;
uniform mat4 u_light_view_proj;
vec3 qrot(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    gl_Position = u_light_view_proj * vec4(i_position + qrot(i_rotation, a_position * i_scale), 1.0);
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

    for (int k = 1; k < mesh_kinds; ++k) {
        PrimitiveMesh pm = PrimitiveMesh::build(static_cast<engine::MeshKind>(k));
        Mesh& m = meshes_[k];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glGenBuffers(1, &m.instances);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pm.vertices.size() * sizeof(MeshVertex)),
                     pm.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pm.indices.size() * sizeof(std::uint16_t)),
                     pm.indices.data(), GL_STATIC_DRAW);
        m.index_count = static_cast<int>(pm.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, m.instances);
        for (GLuint a = 2; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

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
    glDrawBuffer(GL_NONE);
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
        m = Mesh{};
    }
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

void GlRenderer::collect(engine::Runtime& rt) {
    for (Mesh& m : meshes_) {
        m.opaque.clear();
        m.blended.clear();
    }
    engine::World& world = rt.world();
    const auto& colors = rt.assets().material_colors;
    stats_.objects = 0;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !o.renderer || !o.renderer->enabled || o.renderer->mesh == engine::MeshKind::None) continue;
        if (!world.active_in_hierarchy(i)) continue;
        Vec3 ws = world.world_scale(i);
        Vec3 s{ws.x * o.renderer->size.x, ws.y * o.renderer->size.y, ws.z * o.renderer->size.z};
        if (std::fabs(s.x) < 1e-6f || std::fabs(s.y) < 1e-6f || std::fabs(s.z) < 1e-6f) continue;
        std::uint32_t mat = o.renderer->material.id;
        Color c = mat != 0 && mat < colors.size() ? colors[mat] : Color{0.8f, 0.8f, 0.8f, 1};
        Vec3 p = world.world_position(i);
        Quat q = world.world_rotation(i);
        Instance inst{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}, {s.x, s.y, s.z}, {c.r, c.g, c.b, c.a}};
        Mesh& m = meshes_[static_cast<int>(o.renderer->mesh)];
        (c.a < 0.999f ? m.blended : m.opaque).push_back(inst);
        ++stats_.objects;
    }
}

void GlRenderer::upload(Mesh& m) {
    std::size_t n = m.opaque.size() + m.blended.size();
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    if (n > m.capacity) {
        m.capacity = std::max<std::size_t>(n + n / 2, 64);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    if (!m.opaque.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m.opaque.size() * sizeof(Instance)),
                        m.opaque.data());
    if (!m.blended.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m.opaque.size() * sizeof(Instance)),
                        static_cast<GLsizeiptr>(m.blended.size() * sizeof(Instance)), m.blended.data());
}

void GlRenderer::draw_range(Mesh& m, std::size_t first, std::size_t count) {
    if (count == 0) return;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    auto at = [&](std::size_t field) { return reinterpret_cast<void*>(first * sizeof(Instance) + field); };
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, position)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, rotation)));
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, scale)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, m.index_count, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++stats_.draw_calls;
}

Mat4 GlRenderer::light_view_proj(const View& view) const {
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
    Vec3 eye = focus - f * 120.0f;
    return orthographic(-r, r, -r, r, 1.0f, 260.0f) * view_from(eye, right, up, f);
}

void GlRenderer::shadow_pass(const Mat4& lvp) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    depth_.use();
    glUniformMatrix4fv(depth_.uniform("u_light_view_proj"), 1, GL_FALSE, lvp.m);
    for (int k = 1; k < mesh_kinds; ++k)
        if (k != static_cast<int>(engine::MeshKind::Plane)) draw_range(meshes_[k], 0, meshes_[k].opaque.size());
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
    collect(rt);
    for (int k = 1; k < mesh_kinds; ++k)
        upload(meshes_[k]);

    // Rain greys the sky and dims the sun.
    float wet = field.raining() ? 1.0f : 0.0f;
    Vec3 horizon = mix3({0.78f, 0.86f, 0.93f}, {0.58f, 0.62f, 0.66f}, wet);
    Vec3 zenith = mix3({0.36f, 0.58f, 0.86f}, {0.42f, 0.46f, 0.52f}, wet);
    Vec3 sun_color = mix3({0.92f, 0.88f, 0.78f}, {0.45f, 0.46f, 0.48f}, wet);
    float fog_density = settings.fog_density * (1.0f + wet);

    Mat4 lvp = light_view_proj(view);
    bool shadows = settings.shadows && shadow_fbo_;
    if (shadows) shadow_pass(lvp);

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
    set3(lit_.uniform("u_fog_color"), horizon);
    glUniform1f(lit_.uniform("u_fog_density"), fog_density);
    glUniform1i(lit_.uniform("u_shadows"), shadows ? (settings.shadow_taps > 1 ? 4 : 1) : 0);
    glUniform1f(lit_.uniform("u_texel"), 1.0f / static_cast<float>(shadow_size_ > 0 ? shadow_size_ : 1));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_texture_);
    glUniform1i(lit_.uniform("u_shadow_map"), 0);
    for (int k = 1; k < mesh_kinds; ++k)
        draw_range(meshes_[k], 0, meshes_[k].opaque.size());
    // The sky only where nothing opaque was drawn: it lies at the far plane.
    sky_.use();
    set3(sky_.uniform("u_horizon"), horizon);
    set3(sky_.uniform("u_zenith"), zenith);
    draw_sky(view, aspect);

    lit_.use();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (int k = 1; k < mesh_kinds; ++k)
        draw_range(meshes_[k], meshes_[k].opaque.size(), meshes_[k].blended.size());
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
