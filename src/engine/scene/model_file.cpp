/*
 * Loads a glTF model from a directory into nodes, primitives and bounds, treating the numbers in
 * the file as unproven until checked. load and load_counted both go through load_within, which
 * reads the text, lets tinygltf parse it with file access routed through the guarded callbacks,
 * then walks the node tree and copies the meshes. An Allowance is shared by all these steps and is
 * charged before nodes and vertices are built. Coordinates change from glTF's to the scenes' by
 * mirroring x, which has to be done alike in transforms, positions, normals and triangle order.
 */
#include "engine/scene/model_file.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/scene/asset_files.hpp"

namespace hb::engine {

// The matrix is three rows of four, row after row, with the translation in m[3], m[7] and m[11]. A
// fourth row of 0 0 0 1 is implied.
Vec3 Affine::apply(Vec3 p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

// Leaves the translation out, since moving an object does not turn a direction. The result carries
// the matrix's scale and is not brought back to length 1.
Vec3 Affine::apply_direction(Vec3 d) const {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
}

// The product applies b first and then a, so a parent's transform stands on the left of its
// child's.
Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v =
                a.m[i * 4 + 0] * b.m[0 * 4 + j] + a.m[i * 4 + 1] * b.m[1 * 4 + j] + a.m[i * 4 + 2] * b.m[2 * 4 + j];
            // Only the last column picks up a's translation, because the implied fourth row of b
            // is 0 0 0 1.
            if (j == 3) v += a.m[i * 4 + 3];
            r.m[i * 4 + j] = v;
        }
    }
    return r;
}

// Scales first, then rotates, then moves: the scale multiplies the columns of the rotation. The
// quaternion must have length 1, or the formula brings in a scale of its own; node_transform
// normalises it beforehand.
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

// A positive angle turns +Y towards +Z: a quarter turn takes (0, 1, 0) to (0, 0, 1).
Affine Affine::rotation_x(float a) {
    float c = std::cos(a), s = std::sin(a);
    Affine r;
    r.m = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0};
    return r;
}

// A positive angle turns +Z towards +X.
Affine Affine::rotation_y(float a) {
    float c = std::cos(a), s = std::sin(a);
    Affine r;
    r.m = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0};
    return r;
}

// Dots and slashes are refused, so a name cannot carry a path or an extension: "tractor_2" passes,
// "../tractor" does not. The characters are taken as unsigned because isalnum is undefined for
// negative values.
bool valid_model_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(),
                                        [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

ModelBudget ModelBudget::one_model() {
    return {64u << 20, 1'000'000, 1'000'000, 1'000};
}

ModelBudget ModelBudget::one_scene() {
    // Four times one model's bytes, vertices and triangles, but ten times its nodes.
    return {256u << 20, 4'000'000, 4'000'000, 10'000};
}

namespace {

constexpr float max_extent = 1000;  // metres: nothing on the farm is bigger
constexpr double max_value = 1e5;   // of a position or a node's transform: past it, a mistake
constexpr int max_json_depth = 64;  // lists and objects inside each other in the .gltf
constexpr int max_node_depth = 32;  // nodes below the scene's roots
// Bytes of the .gltf text itself: its JSON is held as a tree of values, many times the
// text's size (60 MB of empty lists took 1.7 GB).
constexpr std::size_t max_text = 4u << 20;

// Rounds down to whole MiB, which is exact for the limits it prints here.
std::string mib(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// On overflow a is left holding the wrapped value, so a caller has to stop at the first false, as
// the && chain in accessor_data does.
bool add_to(std::size_t& a, std::size_t b) {
    return !__builtin_add_overflow(a, b, &a);
}
bool mul_to(std::size_t& a, std::size_t b) {
    return !__builtin_mul_overflow(a, b, &a);
}

// The first line where the text's lists and objects nest past `limit`, strings skipped;
// 0 when they do not. The glTF reader's JSON goes down nested values one call inside the
// next: a text nested a hundred thousand deep overflowed the stack.
std::size_t nesting_past(const std::vector<unsigned char>& text, int limit) {
    // Lines count from 1, which leaves 0 free to mean that nothing nests too deep. Both kinds of
    // bracket share one depth and are not matched against each other; that is left to the parser.
    std::size_t line = 1;
    int depth = 0;
    bool in_string = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        unsigned char c = text[k];
        if (c == '\n') ++line;
        if (in_string) {
            if (c == '\\')
                ++k; // an escaped quote does not end the string (an escaped line break is not JSON)
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 64, the 65th bracket open at once gives the line it stands on.
            if (++depth > limit) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

// What one load may still take: the model's own budget and, when counted, the scene's.
struct Allowance {
    // Starts as one model's full budget. scene matters only when counted is set, which
    // load_counted does after copying the caller's remaining budget in.
    ModelBudget model = ModelBudget::one_model();
    ModelBudget scene;
    bool counted = false;

    // Takes `n` of what `field` counts, or says which budget it passes.
    bool take(std::uint64_t ModelBudget::*field, std::uint64_t n, const char* what, std::string& error) {
        const char* verb = field == &ModelBudget::bytes ? "read" : "have";
        // Both budgets are tested before either is charged, so a refused take changes nothing. The
        // message names the full budget, not the part that was left.
        if (n > model.*field) {
            error = "it passes the " + amount(ModelBudget::one_model().*field, field) + " " + what + " a model may " +
                    verb;
            return false;
        }
        if (counted && n > scene.*field) {
            error = "with it the scene's models pass the " + amount(ModelBudget::one_scene().*field, field) + " " +
                    what + " they may " + verb + " together";
            return false;
        }
        model.*field -= n;
        if (counted) scene.*field -= n;
        return true;
    }
    std::uint64_t left(std::uint64_t ModelBudget::*field) const {
        // The tighter of the two budgets. As a read limit it stops a file that either of them
        // would refuse.
        return counted ? std::min(model.*field, scene.*field) : model.*field;
    }
    static std::string amount(std::uint64_t n, std::uint64_t ModelBudget::*field) {
        return field == &ModelBudget::bytes ? mib(n) : std::to_string(n);
    }
};

// What the glTF reader may open: plain names of files inside the models directory, each read
// as checked (read_checked_asset) and counted against the model's budget of bytes.
struct Guard {
    std::filesystem::path dir;
    // Borrowed from load_within, whose caller keeps it alive for the whole load.
    Allowance* allowance;
    std::string refused;     // a file outside the directory it asked for
    std::string over_budget; // why a file passed the budget, with the file's name
};

bool guarded_exists(const std::string& path, void* user) {
    auto* g = static_cast<Guard*>(user);
    std::error_code ec;
    std::filesystem::path rel(path);
    if (rel.empty() || rel.has_root_path() ||
        std::any_of(rel.begin(), rel.end(), [](const std::filesystem::path& p) { return p == ".."; })) {
        // Only the first refused name is kept, and load_within reports it ahead of the reader's
        // own message.
        if (g->refused.empty()) g->refused = path;
        return false;
    }
    // A file that is merely absent is not noted as refused. Links are not followed up here;
    // guarded_read does that when it opens the file. The form with an error code does not throw.
    return std::filesystem::exists(g->dir / rel, ec);
}

std::string guarded_expand(const std::string& path, void*) {
    return path; // no ~ or $VAR expansion: a buffer is a plain file name
}

bool guarded_read(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* g = static_cast<Guard*>(user);
    // The remaining bytes serve as the limit, so an oversized buffer is refused by its size before
    // it is loaded.
    CheckedAsset file = read_checked_asset(g->dir, path, g->allowance->left(&ModelBudget::bytes));
    if (file.refusal == AssetRefusal::not_plain || file.refusal == AssetRefusal::outside) {
        if (g->refused.empty()) g->refused = path;
        if (err) *err += "outside the models directory";
        return false;
    }
    if (file.refusal == AssetRefusal::too_large) {
        // Asked for with no more than the budget left: taking it says which budget it passes.
        std::string why;
        // The size is beyond the smaller budget, so this take has to fail: it charges nothing and
        // only fills in the reason.
        g->allowance->take(&ModelBudget::bytes, file.size, "of files", why);
        if (g->over_budget.empty())
            g->over_budget = why + " (at " + std::filesystem::path(path).filename().string() + ")";
        if (err) *err += path + ": past the budget";
        return false;
    }
    if (!file.bytes) {
        if (err) *err += path + ": " + file.error;
        return false;
    }
    std::string unused;
    // Cannot fail, since the file was read within what was left. The bytes are charged only once
    // the read has succeeded.
    g->allowance->take(&ModelBudget::bytes, file.size, "of files", unused);
    *out = std::move(*file.bytes);
    return true;
}

bool guarded_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    // Loading has no need to write, so saving through these callbacks fails.
    return false;
}

bool no_images(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Answering true keeps a model with textures loadable, as false would make the reader give up
    // on it.
    return true; // the renderer draws materials' colours; textures are not read
}

// Mirrors x: the scenes' +X is glTF's -X.
Affine mirrored(const Affine& a) {
    Affine r = a;
    // Mirrors on both sides of the matrix, because the points it is applied to are mirrored as
    // well. Entries that mix x with another axis change sign and the x scale stays: a turn about y
    // by 30 degrees becomes one by -30.
    const float s[3] = {-1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i * 4 + j] = a.m[i * 4 + j] * s[i] * s[j];
        // The translation is mirrored once only: a move of (2, 0, 0) becomes (-2, 0, 0).
        r.m[i * 4 + 3] = a.m[i * 4 + 3] * s[i];
    }
    return r;
}

bool sane(double v) {
    // The test for finite values is needed for its own sake in reading, but a NaN would fail the
    // comparison too.
    return std::isfinite(v) && std::abs(v) <= max_value;
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

// The node's transform; false with `error` set when a value in it is not finite, past
// max_value, or its rotation is no rotation.
bool node_transform(const tinygltf::Node& n, int index, Affine& out, std::string& error) {
    // A property the file leaves out is an empty list here and passes.
    auto check = [&](const std::vector<double>& values, const char* what) {
        for (double v : values)
            if (!sane(v)) {
                error = "node " + std::to_string(index) + " \"" + n.name + "\" has a " + what + " of " + number(v) +
                        "; a node's values are finite and within " + number(max_value);
                return false;
            }
        return true;
    };
    if (!check(n.matrix, "matrix value") || !check(n.translation, "translation") || !check(n.rotation, "rotation") ||
        !check(n.scale, "scale"))
        return false;
    // A full matrix takes precedence over separate translation, rotation and scale.
    if (n.matrix.size() == 16) {
        Affine a; // glTF matrices are column-major
        // Element 12 of the file's list, the x translation, lands in m[3]: i is 0, j is 3, and 3 *
        // 4 + 0 is 12.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                a.m[i * 4 + j] = static_cast<float>(n.matrix[j * 4 + i]);
        out = a;
        return true;
    }
    // Missing parts mean no translation and a scale of 1, as glTF defines them.
    Vec3 t, s{1, 1, 1};
    Quat q;
    if (n.translation.size() == 3)
        t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
             static_cast<float>(n.translation[2])};
    if (n.rotation.size() == 4) {
        const auto& r = n.rotation;
        // The limit is on the squared length, so rotations shorter than 0.001 are refused;
        // normalising one would divide by almost nothing.
        if (r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3] < 1e-6) {
            error = "node " + std::to_string(index) + " \"" + n.name + "\" has a rotation of length 0";
            return false;
        }
        q = normalized({static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                        static_cast<float>(r[3])});
    }
    if (n.scale.size() == 3)
        s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    out = Affine::from_trs(t, q, s);
    return true;
}

// The bytes of an accessor's elements, or nullptr with `error` set when they do not fit
// their view and buffer. Every offset, length and count x stride is checked for overflow:
// offsets that wrap round would otherwise pass and point before the buffer.
const unsigned char* accessor_data(const tinygltf::Model& g, int index, std::size_t& stride, std::string& error) {
    if (index < 0 || index >= static_cast<int>(g.accessors.size())) {
        error = "accessor " + std::to_string(index) + " does not exist";
        return nullptr;
    }
    const tinygltf::Accessor& a = g.accessors[index];
    // A sparse accessor keeps its changes outside the plain view, so it is refused along with one
    // that names no view.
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
    int element_size =
        tinygltf::GetComponentSizeInBytes(a.componentType) * tinygltf::GetNumComponentsInType(a.type);
    if (element_size <= 0) {
        error = "accessor " + std::to_string(index) + " has an unknown type";
        return nullptr;
    }
    const auto element = static_cast<std::size_t>(element_size);
    // A stride of 0 in the file means the elements lie packed one after another.
    stride = v.byteStride ? v.byteStride : element;
    std::size_t view_end = v.byteOffset;
    // The view is held against the bytes really loaded, not against the length the file states for
    // the buffer.
    if (!add_to(view_end, v.byteLength) || view_end > data.size()) {
        error = "buffer view " + std::to_string(a.bufferView) + " reaches past its buffer";
        return nullptr;
    }
    // The accessor's span within its view: byteOffset + (count - 1) * stride + element.
    std::size_t span = a.count == 0 ? 0 : a.count - 1;
    // Three elements of 12 bytes at stride 16 and offset 4 span 2 * 16 + 12 + 4 = 48 bytes, which
    // must fit the view. No space is needed after the last element for a full stride. An empty
    // accessor only needs its offset to fit.
    bool fits = stride >= element && mul_to(span, stride) && (a.count == 0 || add_to(span, element)) &&
                add_to(span, a.byteOffset) && span <= v.byteLength;
    if (!fits) {
        error = "accessor " + std::to_string(index) + " reaches past its buffer";
        return nullptr;
    }
    // The pointer leads into the model's own buffer and lasts as long as that does. It may not be
    // aligned for floats or integers, so the readers copy elements out with memcpy.
    return data.data() + v.byteOffset + a.byteOffset;
}

// Positions (or normals) of an accessor of `count` float triples; positions are finite and
// within max_value.
bool read_vec3s(const tinygltf::Model& g, int index, bool positions, std::vector<Vec3>& out, std::string& error) {
    // The index is used before accessor_data can check it, so callers must pass one that exists.
    // load_within makes sure with accessor_data for positions and find_accessor for normals.
    const tinygltf::Accessor& a = g.accessors[index];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || a.type != TINYGLTF_TYPE_VEC3) {
        error = "accessor " + std::to_string(index) + " is not a list of float triples";
        return false;
    }
    std::size_t stride = 0;
    const unsigned char* p = accessor_data(g, index, stride, error);
    if (!p) return false;
    // Memory is taken only after accessor_data has shown that so many elements fit the buffer.
    out.resize(a.count);
    for (std::size_t k = 0; k < a.count; ++k) {
        float f[3];
        std::memcpy(f, p + k * stride, sizeof f);
        if (positions)
            for (float c : f)
                if (!sane(c)) {
                    error = "accessor " + std::to_string(index) + " has a position of " + number(c) + " at vertex " +
                            std::to_string(k) + "; positions are finite and within " + number(max_value) + " m";
                    return false;
                }
        // Mirrors x to match mirrored(), which does the same to the node transforms.
        out[k] = {-f[0], f[1], f[2]};
    }
    return true;
}

// The accessor, when it exists; else nullptr with `error` set.
const tinygltf::Accessor* find_accessor(const tinygltf::Model& g, int index, std::string& error) {
    if (index >= 0 && index < static_cast<int>(g.accessors.size())) return &g.accessors[index];
    error = "accessor " + std::to_string(index) + " does not exist";
    return nullptr;
}

bool read_indices(const tinygltf::Model& g, int index, std::size_t vertices, std::vector<std::uint32_t>& out,
                  std::string& error) {
    // No index list means the vertices are used in order, so the list 0, 1, 2 and so on is written
    // out and later code needs only one case.
    if (index < 0) {
        out.resize(vertices);
        for (std::size_t k = 0; k < vertices; ++k)
            out[k] = static_cast<std::uint32_t>(k);
        return true;
    }
    std::size_t stride = 0;
    const unsigned char* p = accessor_data(g, index, stride, error);
    if (!p) return false;
    const tinygltf::Accessor& a = g.accessors[index];
    out.resize(a.count);
    for (std::size_t k = 0; k < a.count; ++k) {
        const unsigned char* e = p + k * stride;
        std::uint32_t v = 0;
        // The three unsigned types glTF allows for indices are widened to 32 bits.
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
        // Later code looks up positions with these numbers without checking again. With 24
        // vertices, 23 is the last one accepted.
        if (v >= vertices) {
            error = "a triangle names vertex " + std::to_string(v) + " of " + std::to_string(vertices);
            return false;
        }
        out[k] = v;
    }
    return true;
}

bool finite(const Affine& a) {
    return std::all_of(a.m.begin(), a.m.end(), [](float v) { return std::isfinite(v); });
}

// Does the whole load: name, text, parsing, node walk, bounds. On failure it returns empty with
// the reason in error, and the allowance may already be partly spent, so a caller that shares a
// budget must hand in a copy.
std::optional<ModelFile> load_within(const std::filesystem::path& dir, std::string_view name, Allowance& allowance,
                                     std::string& error) {
    if (!valid_model_name(name)) {
        error = "a model name is letters, digits, '_' and '-'";
        return std::nullopt;
    }
    std::string file_name = std::string(name) + ".gltf";
    // The limit is the smaller of the text limit and the bytes left, so too_large can have two
    // causes. A file of 5 MiB is over the text limit; one of 3 MiB with 2 MiB left is over the
    // budget and gets its message from take further down.
    CheckedAsset file =
        read_checked_asset(dir, file_name, std::min<std::uint64_t>(max_text, allowance.left(&ModelBudget::bytes)));
    if (file.refusal == AssetRefusal::too_large && file.size > max_text) {
        error = file_name + ": it is larger than " + mib(max_text) + "; the text of a model is at most " +
                mib(max_text) + " (its buffers may be larger)";
        return std::nullopt;
    }
    switch (file.refusal) {
    case AssetRefusal::none:
        break;
    case AssetRefusal::missing:
        error = "there is no file " + file_name + " in " + dir.string();
        return std::nullopt;
    case AssetRefusal::too_large:
        allowance.take(&ModelBudget::bytes, file.size, "of files", error);
        error += " (at " + file_name + ")";
        return std::nullopt;
    default:
        // Messages about the path go on from the file name as a sentence ("leads outside..."),
        // while the others are reasons set off by a colon.
        error = file_name + (file.refusal == AssetRefusal::not_plain || file.refusal == AssetRefusal::outside
                                 ? " "
                                 : ": ") +
                file.error;
        return std::nullopt;
    }
    const std::vector<unsigned char>& text = *file.bytes;
    // Within the limit it was read with, so this charge goes through. What remains is for the
    // buffers.
    allowance.take(&ModelBudget::bytes, file.size, "of files", error);
    // Has to come before the parser, which recurses once per level.
    if (std::size_t line = nesting_past(text, max_json_depth)) {
        error = file_name + ":" + std::to_string(line) + ": its lists and objects nest more than " +
                std::to_string(max_json_depth) + " deep";
        return std::nullopt;
    }

    // The reader keeps only a pointer to this guard, so it must live until parsing is over.
    Guard guard{dir, &allowance, {}, {}};
    tinygltf::TinyGLTF reader;
    reader.SetFsCallbacks({guarded_exists, guarded_expand, guarded_read, guarded_write, &guard});
    reader.SetImageLoader(no_images, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // No base directory: the reader hands each buffer's name as written, read in `dir`.
    bool loaded = reader.LoadASCIIFromString(&g, &err, &warn, reinterpret_cast<const char*>(text.data()),
                                             static_cast<unsigned>(text.size()), "");
    // The guard's reasons come before the reader's, which knows only that a callback failed. A
    // refusal also rejects the model when the reader itself reports success.
    if (!guard.refused.empty())
        error = "its buffer " + std::filesystem::path(guard.refused).filename().string() + " lies outside " +
                dir.string();
    else if (!guard.over_budget.empty())
        error = guard.over_budget;
    else if (!loaded)
        error = "not a glTF 2.0 file: " + (err.empty() ? std::string("unreadable") : err);
    if (!guard.refused.empty() || !guard.over_budget.empty() || !loaded) {
        // The reader's messages can hold several lines; the result is made a single one.
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        std::replace(error.begin(), error.end(), '\n', ' ');
        return std::nullopt;
    }

    ModelFile m;
    // The scene's nodes, parents first: a stack walk from the scene's roots, each node's place
    // in the model made from its parent's as it is reached.
    int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
    // node numbers the file's nodes, while parent numbers m.nodes, with -1 for a root. Roots have
    // depth 1.
    struct Todo {
        int node, parent, depth;
    };
    std::vector<Todo> todo;
    // A file without scenes leaves the stack empty and ends below at "it has no triangles".
    if (scene < static_cast<int>(g.scenes.size()))
        for (auto it = g.scenes[scene].nodes.rbegin(); it != g.scenes[scene].nodes.rend(); ++it)
            todo.push_back({*it, -1, 1});
    // Marks nodes already placed. Meeting one again means a loop or a node with two parents, and
    // without this mark a loop would run on until the depth limit.
    std::vector<bool> seen(g.nodes.size(), false);
    // Runs parallel to m.nodes, so a parent's index finds its place here as well.
    std::vector<Affine> place; // each node's rest_to_model
    while (!todo.empty()) {
        auto [gi, parent, depth] = todo.back();
        todo.pop_back();
        if (gi < 0 || gi >= static_cast<int>(g.nodes.size()) || seen[gi]) {
            error = "its node tree is broken (node " + std::to_string(gi) + ")";
            return std::nullopt;
        }
        if (depth > max_node_depth) {
            error = "its nodes nest more than " + std::to_string(max_node_depth) + " deep (node " +
                    std::to_string(gi) + ")";
            return std::nullopt;
        }
        if (!allowance.take(&ModelBudget::nodes, 1, "nodes", error)) return std::nullopt;
        seen[gi] = true;
        const tinygltf::Node& gn = g.nodes[gi];
        Affine local;
        if (!node_transform(gn, gi, local, error)) return std::nullopt;
        ModelNode node{gn.name, parent, mirrored(local), {}};
        // The parent was placed before its children were put on the stack, so its entry exists.
        place.push_back(parent < 0 ? node.local : place[parent] * node.local);
        // Values that pass on their own can still overflow together: eight nested scales of 1e5
        // make 1e40, more than a float holds.
        if (!finite(place.back())) {
            error = "node " + std::to_string(gi) + " \"" + gn.name +
                    "\": its transforms and its parents' multiply past what a number holds";
            return std::nullopt;
        }
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(g.meshes.size())) {
            // A mesh used by two nodes is copied and charged twice.
            for (const tinygltf::Primitive& gp : g.meshes[gn.mesh].primitives) {
                // A mode of -1 means the file gave none, and glTF's default is triangles. Lines,
                // points, strips and fans are passed over.
                if (gp.mode != TINYGLTF_MODE_TRIANGLES && gp.mode != -1) continue;
                auto pos = gp.attributes.find("POSITION");
                if (pos == gp.attributes.end()) continue;
                // Checked, then counted, before anything is made: an accessor's count is only a
                // number in the text.
                std::size_t stride = 0;
                // stride is only a place for the result here; the calls are made for their checks.
                if (!accessor_data(g, pos->second, stride, error) ||
                    (gp.indices >= 0 && !accessor_data(g, gp.indices, stride, error)))
                    return std::nullopt;
                std::size_t vertices = g.accessors[pos->second].count;
                // Without an index list the vertices themselves are the corners.
                std::size_t corners = gp.indices < 0 ? vertices : g.accessors[gp.indices].count;
                if (!allowance.take(&ModelBudget::vertices, vertices, "vertices", error) ||
                    !allowance.take(&ModelBudget::triangles, corners / 3, "triangles", error))
                    return std::nullopt;
                ModelPrimitive p;
                if (!read_vec3s(g, pos->second, true, p.positions, error) ||
                    !read_indices(g, gp.indices, p.positions.size(), p.indices, error))
                    return std::nullopt;
                // Drops corners that do not complete a triangle: 8 become 6. The loops below step
                // by three and rely on this.
                p.indices.resize(p.indices.size() / 3 * 3);
                // Mirrored, so each triangle turns round to face outward again.
                for (std::size_t k = 0; k < p.indices.size(); k += 3)
                    std::swap(p.indices[k + 1], p.indices[k + 2]);
                auto nrm = gp.attributes.find("NORMAL");
                const tinygltf::Accessor* na =
                    nrm == gp.attributes.end() ? nullptr : find_accessor(g, nrm->second, error);
                // Normals that are missing, unreadable or of another count than the positions do
                // not fail the load; they are computed instead.
                if (!na || na->count != p.positions.size() || !read_vec3s(g, nrm->second, false, p.normals, error)) {
                    // Without normals each vertex takes its last triangle's face normal.
                    error.clear();
                    // This upward normal stays on vertices that no triangle uses or whose
                    // triangles have no area.
                    p.normals.assign(p.positions.size(), Vec3{0, 1, 0});
                    for (std::size_t k = 0; k < p.indices.size(); k += 3) {
                        Vec3 a = p.positions[p.indices[k]], b = p.positions[p.indices[k + 1]],
                             c = p.positions[p.indices[k + 2]];
                        // Taken after the corners were swapped, so the cross product follows the
                        // mirrored winding.
                        Vec3 n = cross(b - a, c - a);
                        float l = length(n);
                        // A triangle without area has no direction, and dividing by its length
                        // would give values that are not finite.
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
                    // Roles come from the material's name: "paint_red" is paint, "low_beam" is a
                    // beam. The comparison is case-sensitive.
                    p.paint = gm.name.rfind("paint", 0) == 0;
                    p.beam = gm.name.size() >= 4 && gm.name.compare(gm.name.size() - 4, 4, "beam") == 0;
                    // A material marked BLEND but practically opaque is not treated as blended.
                    p.blended = gm.alphaMode == "BLEND" && p.color.a < 0.999f;
                }
                m.triangles += p.indices.size() / 3;
                // Nodes refer to primitives by index, so the number is taken before the primitive
                // is added.
                node.primitives.push_back(static_cast<int>(m.primitives.size()));
                m.primitives.push_back(std::move(p));
            }
        }
        int index = static_cast<int>(m.nodes.size());
        m.nodes.push_back(std::move(node));
        // Pushed in reverse so that the first child is popped first. Nodes therefore come out in
        // the file's order, with a parent at a lower index than its children.
        for (auto it = gn.children.rbegin(); it != gn.children.rend(); ++it)
            todo.push_back({*it, index, depth + 1});
    }
    if (m.triangles == 0) {
        error = "it has no triangles";
        return std::nullopt;
    }

    // The bounds start inside out, so the first vertex sets both corners.
    float inf = std::numeric_limits<float>::infinity();
    m.lo = {inf, inf, inf};
    m.hi = {-inf, -inf, -inf};
    for (std::size_t n = 0; n < m.nodes.size(); ++n)
        for (int pi : m.nodes[n].primitives)
            for (std::uint32_t i : m.primitives[pi].indices) {
                Vec3 v = place[n].apply(m.primitives[pi].positions[i]);
                // Checked before the minimum and maximum, which would let a NaN slip by unseen,
                // since comparisons with it are false.
                if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                    error = "its bounds are not finite: node \"" + m.nodes[n].name + "\" puts a vertex at (" +
                            number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")";
                    return std::nullopt;
                }
                m.lo = {std::min(m.lo.x, v.x), std::min(m.lo.y, v.y), std::min(m.lo.z, v.z)};
                m.hi = {std::max(m.hi.x, v.x), std::max(m.hi.y, v.y), std::max(m.hi.z, v.z)};
            }
    Vec3 e = m.hi - m.lo;
    // Two finite corners can still lie too far apart for a float, so the difference is tested too.
    bool finite = std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z);
    // Only the longest side is measured: a flat sheet passes, but a model under 0.1 mm in all
    // directions does not.
    if (!finite || std::max({e.x, e.y, e.z}) > max_extent || std::max({e.x, e.y, e.z}) < 1e-4f) {
        char text[160];
        std::snprintf(text, sizeof text, "its bounds (%g x %g x %g m) are not those of a thing on a farm", e.x, e.y,
                      e.z);
        error = text;
        return std::nullopt;
    }
    return m;
}

} // namespace

Affine ModelFile::rest_to_model(int node) const {
    Affine a;
    // Climbs to the root, putting each parent on the left: for node 5 under 2 under 0 the product
    // is local 0 * local 2 * local 5. The loop ends because a root's parent is -1.
    for (int n = node; n >= 0; n = nodes[n].parent)
        a = nodes[n].local * a;
    return a;
}

std::optional<ModelFile> ModelFile::load(const std::filesystem::path& dir, std::string_view name, std::string& error) {
    // A fresh allowance that is not counted, so only the limits for a single model apply.
    Allowance allowance;
    return load_within(dir, name, allowance, error);
}

std::optional<ModelFile> ModelFile::load_counted(const std::filesystem::path& dir, std::string_view name,
                                                 ModelBudget& scene, std::string& error) {
    Allowance allowance;
    allowance.scene = scene;
    allowance.counted = true;
    auto m = load_within(dir, name, allowance, error);
    // The load works on a copy of the scene's budget, written back only on success. A model that
    // fails costs the scene nothing.
    if (m) scene = allowance.scene;
    return m;
}

} // namespace hb::engine
