#include "engine/scene/model_file.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/asset_files.hpp"

namespace hb::engine {

Vec3 Affine::apply(Vec3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vec3 Affine::apply_direction(Vec3 d) const {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v =
                a.m[i * 4 + 0] * b.m[0 * 4 + j] + a.m[i * 4 + 1] * b.m[1 * 4 + j] + a.m[i * 4 + 2] * b.m[2 * 4 + j];
            if (j == 3) v += a.m[i * 4 + 3];
            r.m[i * 4 + j] = v;
        }
    }
    return r;
}

Affine Affine::from_trs(Vec3 t, Quat q, Vec3 s) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                  2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                  2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    Affine a;
    a.m = {r[0] * s.x, r[1] * s.y, r[2] * s.z, t.x,        r[3] * s.x, r[4] * s.y,
           r[5] * s.z, t.y,        r[6] * s.x, r[7] * s.y, r[8] * s.z, t.z};
    return a;
}

Affine Affine::rotation_x(float a) {
    float c = std::cos(a), s = std::sin(a);
    Affine r;
    r.m = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
    return r;
}

Affine Affine::rotation_y(float a) {
    float c = std::cos(a), s = std::sin(a);
    Affine r;
    r.m = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
    return r;
}

bool valid_model_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

namespace {

constexpr float max_extent = 1000;           // metres: nothing on the farm is bigger
constexpr std::size_t max_file = 256u << 20; // bytes of one file of a model

// "it is larger than 256 MiB ...": a file past max_file is refused, not read in part. One
// byte more than the bound is read to tell the two apart.
std::string too_large() {
    const std::string mib = std::to_string(max_file >> 20) + " MiB";
    return "it is larger than " + mib + "; a file of a model is at most " + mib;
}
std::optional<std::string> read_model_file(const std::filesystem::path& path, std::string& why) {
    auto bytes = read_regular_file(path, why, max_file + 1);
    if (bytes && bytes->size() > max_file) {
        why = too_large();
        return std::nullopt;
    }
    return bytes;
}

// Whether a file the glTF reader asks for stays inside the models directory (symbolic links
// followed): the one check of the assets, on the path relative to the directory.
bool inside(const std::filesystem::path& dir, const std::string& path) {
    std::string error;
    std::filesystem::path rel = std::filesystem::path(path).lexically_relative(dir);
    return !rel.empty() && !inside_assets(dir, rel, error).empty();
}

// What the glTF reader may open: files inside the models directory, nothing else.
struct Guard {
    std::filesystem::path dir;
    std::string refused;   // a file outside the directory it asked for
    std::string too_large; // a file past max_file
};

bool guarded_exists(const std::string& path, void* user) {
    auto* g = static_cast<Guard*>(user);
    std::error_code ec;
    if (!inside(g->dir, path)) {
        g->refused = path;
        return false;
    }
    return std::filesystem::is_regular_file(path, ec);
}

std::string guarded_expand(const std::string& path, void*) {
    return path; // no ~ or $VAR expansion: a buffer is a plain file name
}

bool guarded_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* g = static_cast<Guard*>(user);
    if (!inside(g->dir, path)) {
        g->refused = path;
        if (err) *err += "outside the models directory";
        return false;
    }
    std::string why;
    auto bytes = read_model_file(path, why);
    if (!bytes) {
        if (why == too_large()) g->too_large = path;
        if (err) *err += path + ": " + why;
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool guarded_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

bool no_images(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true; // the renderer draws materials' colours; textures are not read
}

// Mirrors x: the scenes' +X is glTF's -X.
Affine mirrored(const Affine& a) {
    Affine r = a;
    const float s[3] = {-1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = a.m[i * 4 + j] * s[i] * s[j];
        r.m[i * 4 + 3] = a.m[i * 4 + 3] * s[i];
    }
    return r;
}

Affine node_transform(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Affine a; // glTF matrices are column-major
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                a.m[i * 4 + j] = static_cast<float>(n.matrix[j * 4 + i]);
        return a;
    }
    Vec3 t, s{1, 1, 1};
    Quat q;
    if (n.translation.size() == 3)
        t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
             static_cast<float>(n.translation[2])};
    if (n.rotation.size() == 4)
        q = normalized({static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                        static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])});
    if (n.scale.size() == 3)
        s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    return Affine::from_trs(t, q, s);
}

// The bytes of an accessor's elements, or nullptr with `error` set when they do not fit
// their buffer.
const unsigned char* accessor_data(const tinygltf::Model& g, int index, int& stride, std::string& error) {
    if (index < 0 || index >= static_cast<int>(g.accessors.size())) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return nullptr;
    }
    const tinygltf::Accessor& a = g.accessors[index];
    if (a.sparse.isSparse || a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) {
        error = "accessor " + std::to_string(index) + " has no buffer view";
        return nullptr;
    }
    const tinygltf::BufferView& v = g.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(g.buffers.size())) {
        error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
        return nullptr;
    }
    const auto& data = g.buffers[v.buffer].data;
    int element = tinygltf::GetComponentSizeInBytes(a.componentType) * tinygltf::GetNumComponentsInType(a.type);
    if (element <= 0) {
        error = "accessor " + std::to_string(index) + " has an unknown type";
        return nullptr;
    }
    stride = v.byteStride ? static_cast<int>(v.byteStride) : element;
    std::size_t begin = v.byteOffset + a.byteOffset;
    std::size_t end = a.count == 0 ? begin : begin + (a.count - 1) * static_cast<std::size_t>(stride) + element;
    if (end > v.byteOffset + v.byteLength || end > data.size()) {
        error = "accessor " + std::to_string(index) + " reaches past its buffer";
        return nullptr;
    }
    return data.data() + begin;
}

bool read_vec3s(const tinygltf::Model& g, int index, std::vector<Vec3>& out, std::string& error) {
    const tinygltf::Accessor* a =
        index >= 0 && index < static_cast<int>(g.accessors.size()) ? &g.accessors[index] : nullptr;
    if (a && (a->componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a->type != TINYGLTF_TYPE_VEC3)) {
        error = "accessor " + std::to_string(index) + " is not a list of float triples";
        return false;
    }
    int stride = 0;
    const unsigned char* p = accessor_data(g, index, stride, error);
    if (!p) return false;
    out.resize(a->count);
    for (std::size_t k = 0; k < a->count; ++k) {
        float f[3];
        std::memcpy(f, p + k * stride, sizeof f);
        out[k] = {-f[0], f[1], f[2]};
    }
    return true;
}

bool read_indices(const tinygltf::Model& g, int index, std::size_t vertices, std::vector<std::uint32_t>& out,
                  std::string& error) {
    if (index < 0) {
        out.resize(vertices);
        for (std::size_t k = 0; k < vertices; ++k)
            out[k] = static_cast<std::uint32_t>(k);
        return true;
    }
    int stride = 0;
    const unsigned char* p = accessor_data(g, index, stride, error);
    if (!p) return false;
    const tinygltf::Accessor& a = g.accessors[index];
    out.resize(a.count);
    for (std::size_t k = 0; k < a.count; ++k) {
        const unsigned char* e = p + k * stride;
        std::uint32_t v = 0;
        switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            v = *e;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, e, 2);
            v = s;
            break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            std::memcpy(&v, e, 4);
            break;
        default:
            error = "accessor " + std::to_string(index) + " is not a list of vertex numbers";
            return false;
        }
        if (v >= vertices) {
            error = "a triangle names vertex " + std::to_string(v) + " of " + std::to_string(vertices);
            return false;
        }
        out[k] = v;
    }
    return true;
}

} // namespace

Affine ModelFile::rest_to_model(int node) const {
    Affine a;
    for (int n = node; n >= 0; n = nodes[n].parent)
        a = nodes[n].local * a;
    return a;
}

std::optional<ModelFile> ModelFile::load(const std::filesystem::path& dir, std::string_view name, std::string& error) {
    if (!valid_model_name(name)) {
        error = "a model name is letters, digits, '_' and '-'";
        return std::nullopt;
    }
    std::string file_name = std::string(name) + ".gltf";
    std::filesystem::path file = inside_assets(dir, file_name, error);
    if (file.empty()) {
        error = file_name + " " + error;
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "there is no file " + file_name + " in " + dir.string();
        return std::nullopt;
    }
    auto text = read_model_file(file, error);
    if (!text) {
        error = file_name + ": " + error;
        return std::nullopt;
    }

    Guard guard{dir, {}, {}};
    tinygltf::TinyGLTF reader;
    reader.SetFsCallbacks({guarded_exists, guarded_expand, guarded_read, guarded_write, &guard});
    reader.SetImageLoader(no_images, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    if (!reader.LoadASCIIFromString(&g, &err, &warn, text->data(), static_cast<unsigned>(text->size()),
                                    file.parent_path().string())) {
        if (!guard.refused.empty())
            error = "its buffer " + std::filesystem::path(guard.refused).filename().string() + " lies outside " +
                    dir.string();
        else if (!guard.too_large.empty())
            error = "its buffer " + std::filesystem::path(guard.too_large).filename().string() + ": " + too_large();
        else
            error = "not a glTF 2.0 file: " + (err.empty() ? std::string("unreadable") : err);
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        std::replace(error.begin(), error.end(), '\n', ' ');
        return std::nullopt;
    }

    ModelFile m;
    // The scene's nodes, parents first: a stack walk from the scene's roots.
    int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
    std::vector<std::pair<int, int>> todo; // (glTF node, parent index in m.nodes)
    if (scene < static_cast<int>(g.scenes.size()))
        for (auto it = g.scenes[scene].nodes.rbegin(); it != g.scenes[scene].nodes.rend(); ++it)
            todo.push_back({*it, -1});
    std::vector<bool> seen(g.nodes.size(), false);
    while (!todo.empty()) {
        auto [gi, parent] = todo.back();
        todo.pop_back();
        if (gi < 0 || gi >= static_cast<int>(g.nodes.size()) || seen[gi]) {
            error = "its node tree is broken (node " + std::to_string(gi) + ")";
            return std::nullopt;
        }
        seen[gi] = true;
        const tinygltf::Node& gn = g.nodes[gi];
        ModelNode node{gn.name, parent, mirrored(node_transform(gn)), {}};
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(g.meshes.size())) {
            for (const tinygltf::Primitive& gp : g.meshes[gn.mesh].primitives) {
                if (gp.mode != TINYGLTF_MODE_TRIANGLES && gp.mode != -1) continue;
                auto pos = gp.attributes.find("POSITION");
                if (pos == gp.attributes.end()) continue;
                ModelPrimitive p;
                if (!read_vec3s(g, pos->second, p.positions, error) ||
                    !read_indices(g, gp.indices, p.positions.size(), p.indices, error))
                    return std::nullopt;
                p.indices.resize(p.indices.size() / 3 * 3);
                // Mirrored, so each triangle turns round to face outward again.
                for (std::size_t k = 0; k < p.indices.size(); k += 3)
                    std::swap(p.indices[k + 1], p.indices[k + 2]);
                auto nrm = gp.attributes.find("NORMAL");
                if (nrm == gp.attributes.end() || !read_vec3s(g, nrm->second, p.normals, error) ||
                    p.normals.size() != p.positions.size()) {
                    // Without normals each vertex takes its last triangle's face normal.
                    error.clear();
                    p.normals.assign(p.positions.size(), Vec3{0, 1, 0});
                    for (std::size_t k = 0; k < p.indices.size(); k += 3) {
                        Vec3 a = p.positions[p.indices[k]], b = p.positions[p.indices[k + 1]],
                             c = p.positions[p.indices[k + 2]];
                        Vec3 n = cross(b - a, c - a);
                        float l = length(n);
                        if (l > 0)
                            for (int j = 0; j < 3; ++j)
                                p.normals[p.indices[k + j]] = n * (1 / l);
                    }
                }
                if (gp.material >= 0 && gp.material < static_cast<int>(g.materials.size())) {
                    const tinygltf::Material& gm = g.materials[gp.material];
                    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
                    if (f.size() == 4)
                        p.color = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                   static_cast<float>(f[3])};
                    p.paint = gm.name.rfind("paint", 0) == 0;
                    p.beam = gm.name.size() >= 4 && gm.name.compare(gm.name.size() - 4, 4, "beam") == 0;
                    p.blended = gm.alphaMode == "BLEND" && p.color.a < 0.999f;
                }
                m.triangles += p.indices.size() / 3;
                node.primitives.push_back(static_cast<int>(m.primitives.size()));
                m.primitives.push_back(std::move(p));
            }
        }
        int index = static_cast<int>(m.nodes.size());
        m.nodes.push_back(std::move(node));
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it)
            todo.push_back({*it, index});
    }
    if (m.triangles == 0) {
        error = "it has no triangles";
        return std::nullopt;
    }

    float inf = std::numeric_limits<float>::infinity();
    m.lo = {inf, inf, inf};
    m.hi = {-inf, -inf, -inf};
    for (std::size_t n = 0; n < m.nodes.size(); ++n) {
        Affine to_model = m.rest_to_model(static_cast<int>(n));
        for (int pi : m.nodes[n].primitives)
            for (std::uint32_t i : m.primitives[pi].indices) {
                Vec3 v = to_model.apply(m.primitives[pi].positions[i]);
                m.lo = {std::min(m.lo.x, v.x), std::min(m.lo.y, v.y), std::min(m.lo.z, v.z)};
                m.hi = {std::max(m.hi.x, v.x), std::max(m.hi.y, v.y), std::max(m.hi.z, v.z)};
            }
    }
    Vec3 e = m.hi - m.lo;
    bool finite = std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z) && std::isfinite(m.lo.x) &&
                  std::isfinite(m.lo.y) && std::isfinite(m.lo.z);
    if (!finite || std::max({e.x, e.y, e.z}) > max_extent || std::max({e.x, e.y, e.z}) < 1e-4f) {
        char text[160];
        std::snprintf(text, sizeof text, "its bounds (%g x %g x %g m) are not those of a thing on a farm", e.x, e.y,
                      e.z);
        error = text;
        return std::nullopt;
    }
    return m;
}

} // namespace hb::engine
