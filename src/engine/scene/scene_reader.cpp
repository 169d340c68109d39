#include "engine/scene/scene_reader.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/asset_files.hpp"
#include "engine/scene/model_file.hpp"
#include "engine/scene/sound_file.hpp"
#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

using Kind = YamlTree::Kind;

namespace {

constexpr std::array<std::string_view, 4> builtin_params{"index", "ix", "iy", "iz"};

bool is_param_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

const char* arg_kind_text(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "nothing";
    case ArgKind::Int:
        return "a whole number";
    case ArgKind::Float:
        return "a number";
    case ArgKind::String:
        return "a text";
    case ArgKind::Slider:
        return "a slider (a path or self)";
    }
    return "?";
}

// The earlier entry of a map with the same key, for "duplicate key ... (first at ...)": a
// look back over the few keys most maps have, a table for long maps, where looking back at
// every entry would take the square of their number (and again in every template copy).
class EarlierKeys {
public:
    EarlierKeys(const YamlTree& tree, YamlTree::Id map) : tree_(tree), map_(map), hashed_(tree.size(map) > 16) {}
    // Asked for the entries in order: 0, 1, 2 ...
    std::optional<std::uint32_t> find(std::uint32_t k) {
        const std::string& name = tree_.text(tree_.key(map_, k));
        if (hashed_) {
            auto [it, fresh] = first_.try_emplace(name, k);
            return fresh ? std::nullopt : std::optional<std::uint32_t>(it->second);
        }
        for (std::uint32_t j = 0; j < k; ++j)
            if (tree_.text(tree_.key(map_, j)) == name) return j;
        return std::nullopt;
    }

private:
    const YamlTree& tree_;
    YamlTree::Id map_;
    bool hashed_;
    std::unordered_map<std::string, std::uint32_t> first_;
};

std::string number_text(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

SceneReader::SceneReader(YamlTree& tree, const ClassTable& classes, const SceneLoadOptions& options, DiagnosticLog& log,
                         ScenePlan& plan)
    : tree_(tree), classes_(classes), options_(options), log_(log), plan_(plan) {}

void SceneReader::fail(Id node, std::string message) {
    if (!tree_.node(node).invalid) log_.error(tree_.pos(node), std::move(message));
}

// ---- The top level

void SceneReader::read() {
    Id root = tree_.root();
    values_ = tree_.node(root).values;
    bytes_ = tree_.node(root).bytes;
    if (tree_.is_null(root)) return;
    if (tree_.kind(root) != Kind::Map) {
        fail(root, "a scene file is a map (materials, clips, sprites, templates, objects), found " +
                       describe_node(tree_, root));
        return;
    }
    std::optional<Id> materials, clips, sprites, templates, objects;
    for_entries(root, "top-level key", {"materials", "clips", "sprites", "templates", "objects"},
                [&](std::string_view k, Id, Id v) {
                    if (k == "materials") materials = v;
                    if (k == "clips") clips = v;
                    if (k == "sprites") sprites = v;
                    if (k == "templates") templates = v;
                    if (k == "objects") objects = v;
                });
    // The tables come first whatever their order in the file: objects refer to them.
    if (materials) read_materials(*materials);
    if (clips) read_clips(*clips);
    if (sprites) read_sprites(*sprites);
    if (templates) read_templates(*templates);
    if (objects) read_children(*objects, no_object);
    // A misspelt use leaves its template unused: no warning on top of that error.
    if (log_.errors() == 0)
        for (const Template& t : templates_)
            if (!t.used) log_.warning(t.pos, "template " + in_quotes(t.name) + " is never used");
}

template <class F>
void SceneReader::for_entries(Id map, std::string_view what, std::initializer_list<std::string_view> known, F&& f) {
    std::uint32_t n = tree_.size(map);
    EarlierKeys earlier(tree_, map);
    for (std::uint32_t k = 0; k < n; ++k) {
        Id key = tree_.key(map, k), value = tree_.value(map, k);
        if (tree_.kind(key) != Kind::Scalar) {
            fail(key, "expected a name as key, found " + describe_node(tree_, key));
            continue;
        }
        // A copy: the callback may add nodes to the tree, which moves their texts.
        const std::string name = tree_.text(key);
        if (auto j = earlier.find(k)) {
            fail(key,
                 "duplicate key " + in_quotes(name) + " (first at " + pos_text(tree_.pos(tree_.key(map, *j))) + ")");
            continue;
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            fail(key, "unknown " + std::string(what) + " " + in_quotes(name) +
                          did_you_mean(name, {known.begin(), known.end()}));
            continue;
        }
        f(std::string_view(name), key, value);
    }
}

void SceneReader::read_materials(Id v) {
    if (absent(v) || !require_map(v, "materials")) return;
    std::unordered_map<std::string, TextPos> seen;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id key = tree_.key(v, k);
        const std::string& name = tree_.text(key);
        if (auto [it, fresh] = seen.emplace(name, tree_.pos(key)); !fresh) {
            fail(key, "duplicate material name " + in_quotes(name) + " (first at " + pos_text(it->second) + ")");
            continue;
        }
        if (auto c = read_color(tree_.value(v, k), "material " + in_quotes(name)))
            plan_.materials.push_back({name, *c});
    }
}

void SceneReader::read_clips(Id v) {
    if (absent(v) || !require_map(v, "clips")) return;
    std::unordered_map<std::string, TextPos> seen;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id key = tree_.key(v, k), value = tree_.value(v, k);
        const std::string& name = tree_.text(key);
        if (auto [it, fresh] = seen.emplace(name, tree_.pos(key)); !fresh) {
            fail(key, "duplicate clip name " + in_quotes(name) + " (first at " + pos_text(it->second) + ")");
            continue;
        }
        std::string what = "clip " + in_quotes(name);
        auto file = read_string(value, what);
        if (!file) continue;
        // The file is named relative to the audio directory and must stay inside it.
        std::filesystem::path rel(*file);
        bool escapes = rel.is_absolute() || file->empty() ||
                       std::any_of(rel.begin(), rel.end(), [](const std::filesystem::path& p) { return p == ".."; });
        if (escapes) {
            fail(value, what + ": " + in_quotes(*file) + " must be a file name inside the audio directory");
            continue;
        }
        std::string ext = rel.extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".wav") {
            fail(value, what + ": " + in_quotes(*file) + " is not a .wav file");
            continue;
        }
        // Kept by its path in the assets: the sound device opens it there, through the same
        // check, wherever the game runs from.
        std::string kept = *file;
        if (!options_.assets_directory.empty()) {
            std::filesystem::path relative = std::filesystem::path("audio") / rel;
            std::string why;
            std::filesystem::path real = inside_assets(options_.assets_directory, relative, why);
            if (real.empty()) {
                fail(value, what + ": " + in_quotes(*file) + " " + why);
                continue;
            }
            std::error_code ec;
            if (!std::filesystem::exists(real, ec)) {
                fail(value, what + ": there is no file " + in_quotes(*file) + " in " +
                                (options_.assets_directory / "audio").string());
                continue;
            }
            // Read and checked as the sound device reads it: a file it would refuse, or one
            // past the bounds of a sound, is an error here, at the clip's place.
            if (!SoundFile::open(options_.assets_directory, relative, why)) {
                fail(value, what + ": " + in_quotes(*file) + " " + why);
                continue;
            }
            kept = relative.generic_string();
        }
        plan_.clips.push_back({name, kept});
    }
}

void SceneReader::read_sprites(Id v) {
    if (absent(v)) return;
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, "sprites: expected a list of sprite names, found " + describe_node(tree_, v));
        return;
    }
    std::unordered_map<std::string, TextPos> seen;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id item = tree_.item(v, k);
        auto name = read_string(item, "sprite name");
        if (!name) continue;
        if (auto [it, fresh] = seen.emplace(*name, tree_.pos(item)); !fresh) {
            fail(item, "duplicate sprite name " + in_quotes(*name) + " (first at " + pos_text(it->second) + ")");
            continue;
        }
        plan_.sprites.push_back(*name);
    }
}

void SceneReader::read_templates(Id v) {
    if (absent(v) || !require_map(v, "templates")) return;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id key = tree_.key(v, k), body = tree_.value(v, k);
        Template t;
        t.name = tree_.text(key);
        t.pos = tree_.pos(key);
        auto same =
            std::find_if(templates_.begin(), templates_.end(), [&](const Template& o) { return o.name == t.name; });
        if (same != templates_.end()) {
            fail(key, "duplicate template name " + in_quotes(t.name) + " (first at " + pos_text(same->pos) + ")");
            continue;
        }
        if (!require_map(body, "template " + in_quotes(t.name))) continue;
        for_entries(body, "template key", {"params", "object"}, [&](std::string_view what, Id, Id value) {
            if (what == "object") {
                if (require_map(value, "template " + in_quotes(t.name) + " object")) t.object = value;
                return;
            }
            if (absent(value) || !require_map(value, "template " + in_quotes(t.name) + " params")) return;
            for (std::uint32_t p = 0; p < tree_.size(value); ++p) {
                Id pkey = tree_.key(value, p), pvalue = tree_.value(value, p);
                const std::string& pname = tree_.text(pkey);
                bool ok = !pname.empty() && std::all_of(pname.begin(), pname.end(), is_param_char);
                if (!ok) {
                    fail(pkey, "template parameter names are letters, digits and _: " + in_quotes(pname));
                } else if (std::find(builtin_params.begin(), builtin_params.end(), pname) != builtin_params.end()) {
                    fail(pkey, in_quotes(pname) + " is set by each repeat and cannot be a template parameter");
                } else if (std::any_of(t.params.begin(), t.params.end(), [&](auto& q) { return q.name == pname; })) {
                    fail(pkey, "duplicate template parameter " + in_quotes(pname));
                } else {
                    t.params.push_back({pname, tree_.is_null(pvalue) ? std::nullopt : std::optional<Id>(pvalue)});
                }
            }
        });
        if (!t.object) {
            log_.error(t.pos, "template " + in_quotes(t.name) + " has no object");
            continue;
        }
        templates_.push_back(std::move(t));
    }
}

// ---- Objects, templates and repeats

void SceneReader::read_children(Id v, std::uint32_t parent) {
    if (absent(v)) return;
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, "expected a list of objects, found " + describe_node(tree_, v));
        return;
    }
    if (depth_ >= max_object_depth && tree_.size(v) > 0) {
        fail(v, "objects nest more than " + std::to_string(max_object_depth) +
                    " deep here (template copies included); a scene nests at most " + std::to_string(max_object_depth));
        return;
    }
    ++depth_;
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    for (std::uint32_t k = 0; k < tree_.size(v) && !too_many_; ++k) {
        Id item = tree_.item(v, k);
        if (tree_.kind(item) != Kind::Map) {
            fail(item, "expected an object (a map with a name), found " + describe_node(tree_, item));
            continue;
        }
        if (tree_.find(item, "repeat") || tree_.find(item, "template"))
            expand(item, parent);
        else
            read_object(item, parent, {}, {});
    }
}

std::uint32_t SceneReader::read_object(Id map, std::uint32_t parent, Vec3 offset, const std::string& suffix) {
    if (plan_.objects.size() >= max_objects) {
        if (!too_many_) fail(map, "the scene has more than " + std::to_string(max_objects) + " objects");
        too_many_ = true;
        return no_object;
    }
    auto index = static_cast<std::uint32_t>(plan_.objects.size());
    plan_.objects.emplace_back();
    object(index).parent = parent;
    object(index).pos = tree_.pos(map);
    object(index).position = offset;
    std::optional<Id> components, behaviours, children;
    bool named = false;
    for_entries(
        map, "object key",
        {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "behaviours", "children"},
        [&](std::string_view k, Id, Id v) {
            PlannedObject& o = object(index);
            if (k == "name") {
                named = true;
                auto name = read_string(v, "object name");
                if (!name) return;
                if (name->empty() || name->find('/') != std::string::npos || *name == "*" || *name == "." ||
                    *name == "..")
                    fail(v, "object name " + in_quotes(*name) +
                                ": a name is not empty, has no '/' and is not \"*\", \".\" or \"..\"");
                o.name = *name + suffix;
            } else if (k == "tag") {
                auto tag = read_string(v, "tag");
                if (!tag) return;
                if (tag->empty()) {
                    fail(v, "tag: expected a tag, found an empty text");
                } else if (!options_.tags.empty() && *tag != "Untagged" &&
                           std::find(options_.tags.begin(), options_.tags.end(), *tag) == options_.tags.end()) {
                    std::vector<std::string_view> known(options_.tags.begin(), options_.tags.end());
                    fail(v, "unknown tag " + in_quotes(*tag) + did_you_mean(*tag, known));
                } else {
                    o.tag = *tag;
                }
            } else if (k == "layer") {
                auto layer = read_int(v, "layer");
                if (layer && (*layer < 0 || *layer > 31))
                    fail(v, "layer must be 0 to 31, found " + std::to_string(*layer));
                else if (layer)
                    o.layer = *layer;
            } else if (k == "active") {
                if (auto a = read_bool(v, "active")) o.active = *a;
            } else if (k == "position") {
                if (auto p = read_vec3(v, "position")) o.position = *p + offset;
            } else if (k == "rotation") {
                if (auto r = read_vec3(v, "rotation (Euler degrees)")) o.rotation = from_euler_degrees(*r);
            } else if (k == "scale") {
                if (auto s = read_vec3(v, "scale")) o.scale = *s;
            } else if (k == "components") {
                components = v;
            } else if (k == "behaviours") {
                behaviours = v;
            } else {
                children = v;
            }
        });
    if (!named) {
        fail(map, "an object needs a name");
        object(index).name = "?";
    }
    if (components) read_components(*components, index);
    if (behaviours) read_behaviours(*behaviours, index);
    if (children) read_children(*children, index);
    return index;
}

void SceneReader::expand(Id entry, std::uint32_t parent) {
    bool repeat = tree_.find(entry, "repeat").has_value();
    std::optional<Id> name_node, params, grid;
    auto take = [&](std::string_view k, Id, Id v) {
        if (k == "repeat" || k == "template") name_node = v;
        if (k == "params") params = v;
        if (k == "grid") grid = v;
    };
    if (repeat)
        for_entries(entry, "repeat key", {"repeat", "grid", "params"}, take);
    else
        for_entries(entry, "template use key", {"template", "params"}, take);
    if (!name_node) return;
    auto name = read_string(*name_node, repeat ? "repeat" : "template");
    if (!name) return;
    auto t = std::find_if(templates_.begin(), templates_.end(), [&](const Template& x) { return x.name == *name; });
    if (t == templates_.end()) {
        std::vector<std::string_view> known;
        for (const Template& x : templates_)
            known.push_back(x.name);
        fail(*name_node, "unknown template " + in_quotes(*name) + did_you_mean(*name, known));
        return;
    }
    t->used = true;
    if (t->expanding) {
        fail(*name_node, "template " + in_quotes(t->name) + " uses itself");
        return;
    }

    // The parameters: the defaults, then what this use gives.
    Env env;
    for (const auto& p : t->params)
        if (p.default_value) env.emplace_back(p.name, *p.default_value);
    bool ok = true;
    if (params && !absent(*params) && require_map(*params, "params")) {
        for (std::uint32_t k = 0; k < tree_.size(*params); ++k) {
            Id key = tree_.key(*params, k);
            const std::string& pname = tree_.text(key);
            auto declared = std::find_if(t->params.begin(), t->params.end(), [&](auto& p) { return p.name == pname; });
            if (declared == t->params.end()) {
                std::vector<std::string_view> known;
                for (const auto& p : t->params)
                    known.push_back(p.name);
                fail(key, "template " + in_quotes(t->name) + " has no parameter " + in_quotes(pname) +
                              did_you_mean(pname, known));
                ok = false;
                continue;
            }
            auto given = std::find_if(env.begin(), env.end(), [&](auto& e) { return e.first == declared->name; });
            if (given != env.end())
                given->second = tree_.value(*params, k);
            else
                env.emplace_back(declared->name, tree_.value(*params, k));
        }
    }
    for (const auto& p : t->params)
        if (std::none_of(env.begin(), env.end(), [&](auto& e) { return e.first == p.name; })) {
            fail(*name_node, "template " + in_quotes(t->name) + " needs the parameter " + in_quotes(p.name));
            ok = false;
        }

    std::array<Axis, 3> axes;
    if (repeat) {
        if (!grid) {
            fail(entry, "a repeat needs a grid (x, y, z: count, start, step)");
            return;
        }
        if (!require_map(*grid, "grid")) return;
        for_entries(*grid, "grid axis", {"x", "y", "z"}, [&](std::string_view k, Id, Id v) {
            if (auto a = read_axis(v, k[0]))
                axes[static_cast<std::size_t>(k[0] - 'x')] = *a;
            else
                ok = false;
        });
    }
    if (!ok) return;
    std::size_t total = static_cast<std::size_t>(axes[0].count) * axes[1].count * axes[2].count;
    if (plan_.objects.size() + total > max_objects) {
        fail(entry, "the repeat makes " + std::to_string(total) + " objects; a scene holds at most " +
                        std::to_string(max_objects));
        too_many_ = true;
        return;
    }

    // Room for the copies at once, still growing geometrically when repeats nest.
    if (std::size_t needed = plan_.objects.size() + total; plan_.objects.capacity() < needed)
        plan_.objects.reserve(std::max(needed, 2 * plan_.objects.capacity()));

    // Copies named like the template get their index as a suffix, to keep paths unique.
    std::optional<Id> body_name = tree_.find(*t->object, "name");
    bool suffix = repeat && !(body_name && tree_.node(*body_name).has_dollar);
    std::unordered_set<std::string> names;
    std::size_t builtins_at = env.size();
    t->expanding = true;
    std::uint32_t outer_copy = log_.copy();
    std::size_t k = 0;
    bool stop = false;
    TextPos at = tree_.pos(*name_node);
    for (int iy = 0; iy < axes[1].count && !stop; ++iy)
        for (int iz = 0; iz < axes[2].count && !stop; ++iz)
            for (int ix = 0; ix < axes[0].count && !stop; ++ix, ++k) {
                env.resize(builtins_at);
                env.emplace_back("index", tree_.add_scalar(std::to_string(k), at, true));
                env.emplace_back("ix", tree_.add_scalar(std::to_string(ix), at, true));
                env.emplace_back("iy", tree_.add_scalar(std::to_string(iy), at, true));
                env.emplace_back("iz", tree_.add_scalar(std::to_string(iz), at, true));
                log_.set_copy(++copies_);
                copied_.clear();
                made_bytes_ = 0;
                text_overflow_ = false;
                Id copy = instantiate(*t->object, env, *t);
                if (!count_copy(copy, k == 0 ? total : 1)) {
                    std::string copies = total == 1 ? "copy" : std::to_string(total) + " copies";
                    fail(*name_node,
                         "the " + copies + " of template " + in_quotes(t->name) +
                             (total == 1 ? " expands" : " expand") + " the scene to more than " +
                             (values_ > YamlTree::max_values
                                  ? std::to_string(YamlTree::max_values) + " values; " + YamlTree::values_limit_text()
                                  : std::to_string(YamlTree::max_bytes >> 20) + " MiB of text; " +
                                        YamlTree::bytes_limit_text()));
                    too_many_ = stop = true;
                    break;
                }
                Vec3 offset{axes[0].start + ix * axes[0].step, axes[1].start + iy * axes[1].step,
                            axes[2].start + iz * axes[2].step};
                std::uint32_t made =
                    read_object(copy, parent, offset, suffix ? "_" + std::to_string(k) : std::string());
                if (made == no_object) {
                    stop = true;
                    break;
                }
                if (repeat && body_name && !names.insert(object(made).name).second)
                    fail(*body_name, "the repeat of " + in_quotes(t->name) + " makes two objects named " +
                                         in_quotes(object(made).name) + "; use $index in the name");
            }
    t->expanding = false;
    log_.set_copy(outer_copy);
}

bool SceneReader::count_copy(Id copy, std::size_t copies) {
    // Every copy of a repeat has the same values (only the texts of $index and the like
    // differ): the first tells whether they all fit, before any is read.
    const YamlTree::Node& n = tree_.node(copy);
    if (values_ + std::uint64_t(n.values) * copies > YamlTree::max_values ||
        bytes_ + std::uint64_t(n.bytes) * copies > YamlTree::max_bytes || text_overflow_) {
        values_ += std::uint64_t(n.values) * copies;
        bytes_ += text_overflow_ ? YamlTree::max_bytes + 1ull : std::uint64_t(n.bytes) * copies;
        return false;
    }
    values_ += n.values;
    bytes_ += n.bytes;
    return true;
}

std::optional<SceneReader::Axis> SceneReader::read_axis(Id v, char axis) {
    std::string what = std::string("grid ") + axis;
    if (!require_map(v, what)) return std::nullopt;
    Axis a;
    bool counted = false, ok = true;
    for_entries(v, what + " setting", {"count", "start", "step"}, [&](std::string_view k, Id, Id value) {
        if (k == "count") {
            counted = true;
            auto c = read_int(value, what + " count");
            if (c && *c < 0) fail(value, what + " count must not be negative, found " + std::to_string(*c));
            // Bounded on each axis, so that the product of the three cannot overflow.
            if (c && *c > static_cast<int>(max_objects))
                fail(value, what + " count " + std::to_string(*c) + " is more than a scene holds (" +
                                std::to_string(max_objects) + " objects)");
            if (c && *c >= 0 && *c <= static_cast<int>(max_objects))
                a.count = *c;
            else
                ok = false;
        } else if (auto f = read_float(value, what + " " + std::string(k))) {
            (k == "start" ? a.start : a.step) = *f;
        } else {
            ok = false;
        }
    });
    if (!counted) {
        fail(v, what + " needs a count");
        return std::nullopt;
    }
    return ok ? std::optional<Axis>(a) : std::nullopt;
}

YamlTree::Id SceneReader::instantiate(Id node, const Env& env, const Template& t) {
    if (!tree_.node(node).has_dollar) return node;
    if (!tree_.node(node).aliased) return copy_node(node, env, t);
    if (auto it = copied_.find(node); it != copied_.end()) return it->second;
    Id made = copy_node(node, env, t);
    copied_.emplace(node, made);
    return made;
}

YamlTree::Id SceneReader::copy_node(Id node, const Env& env, const Template& t) {
    // Copies, not a reference: the copies made below add nodes to the tree.
    const Kind kind = tree_.kind(node);
    const std::uint32_t size = tree_.size(node);
    const TextPos pos = tree_.pos(node);
    if (kind == Kind::Scalar) return substitute(node, env, t);
    std::vector<Id> children;
    bool changed = false;
    if (kind == Kind::Sequence) {
        for (std::uint32_t k = 0; k < size; ++k) {
            Id c = tree_.item(node, k);
            Id made = instantiate(c, env, t);
            changed = changed || made != c;
            children.push_back(made);
        }
    } else if (kind == Kind::Map) {
        for (std::uint32_t k = 0; k < size; ++k) {
            Id c = tree_.value(node, k);
            Id made = instantiate(c, env, t);
            changed = changed || made != c;
            children.push_back(tree_.key(node, k));
            children.push_back(made);
        }
    }
    return changed ? tree_.add_container(kind, pos, children) : node;
}

YamlTree::Id SceneReader::substitute(Id node, const Env& env, const Template& t) {
    // Nodes are added only on the way out, so reading through `n` is safe until then.
    const YamlTree::Node& n = tree_.node(node);
    const std::string& s = n.text;
    auto lookup = [&](std::string_view name) -> std::optional<Id> {
        for (const auto& [k, v] : env)
            if (k == name) return v;
        return std::nullopt;
    };
    auto unknown = [&](std::string_view name) {
        std::vector<std::string_view> known(builtin_params.begin(), builtin_params.end());
        for (const auto& p : t.params)
            known.push_back(p.name);
        fail(node, "unknown template parameter $" + std::string(name) + " in template " + in_quotes(t.name) +
                       did_you_mean(name, known));
        return tree_.add_invalid(n.pos);
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '$') {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        std::string_view name;
        std::size_t end;
        if (i + 1 < s.size() && s[i + 1] == '{') {
            end = s.find('}', i + 2);
            if (end == std::string::npos) {
                fail(node, "unclosed ${ in " + in_quotes(s));
                return tree_.add_invalid(n.pos);
            }
            name = std::string_view(s).substr(i + 2, end - i - 2);
        } else {
            end = i + 1;
            while (end < s.size() && is_param_char(s[end]))
                ++end;
            name = std::string_view(s).substr(i + 1, end - i - 1);
            --end;
        }
        if (name.empty()) {
            fail(node, "a $ starts a template parameter ($name or ${name}); write $$ for a dollar sign");
            return tree_.add_invalid(n.pos);
        }
        auto value = lookup(name);
        if (!value) return unknown(name);
        if (i == 0 && end + 1 == s.size()) return *value; // the whole value: keeps lists, maps and numbers
        if (tree_.node(*value).invalid) return tree_.add_invalid(n.pos); // its mistake is reported
        if (tree_.kind(*value) != Kind::Scalar) {
            fail(node, "parameter $" + std::string(name) + " holds " + describe_node(tree_, *value) +
                           " and cannot be part of a text");
            return tree_.add_invalid(n.pos);
        }
        // A text that parameters put into parameters grows with every template that hands
        // it on: stop at what one text, and then the scene, may hold (the copy reports that).
        std::size_t longer = out.size() + tree_.text(*value).size();
        if (longer > YamlTree::max_text_bytes) {
            fail(node, "the text made from template parameters here is longer than " +
                           std::to_string(YamlTree::max_text_bytes >> 20) + " MiB; a text is at most " +
                           std::to_string(YamlTree::max_text_bytes >> 20) + " MiB");
            return tree_.add_invalid(n.pos);
        }
        if (bytes_ + made_bytes_ + longer > YamlTree::max_bytes) {
            text_overflow_ = true;
            return tree_.add_invalid(n.pos);
        }
        out += tree_.text(*value);
        i = end;
    }
    made_bytes_ += out.size();
    return tree_.add_scalar(std::move(out), n.pos, n.plain);
}

// ---- Components

void SceneReader::read_components(Id v, std::uint32_t obj) {
    if (absent(v) || !require_map(v, "components")) return;
    std::optional<Id> vehicle_key;
    for_entries(v, "component",
                {"collider", "rigid_body", "vehicle", "chase_camera", "renderer", "animator", "particles",
                 "audio_source", "text", "slider", "button", "image", "widget", "panel", "camera"},
                [&](std::string_view k, Id key, Id value) {
                    if (k == "panel" || k == "camera") {
                        if (auto b = read_bool(value, std::string(k)))
                            (k == "panel" ? object(obj).panel : object(obj).camera) = *b;
                        return;
                    }
                    if (!require_settings(value, std::string(k))) return;
                    if (k == "collider") read_collider(value, obj);
                    if (k == "rigid_body") read_rigid_body(value, obj);
                    if (k == "vehicle") {
                        vehicle_key = key;
                        read_vehicle(value, obj);
                    }
                    if (k == "chase_camera") read_chase_camera(value, obj);
                    if (k == "renderer") read_renderer(value, obj);
                    if (k == "animator") read_animator(value, obj);
                    if (k == "particles") read_particles(value, obj);
                    if (k == "audio_source") read_audio_source(value, obj);
                    if (k == "text") read_text(value, obj);
                    if (k == "slider") read_slider(value, obj);
                    if (k == "button") read_button(value, obj);
                    if (k == "image") read_image(value, obj);
                    if (k == "widget") read_widget(value, obj);
                });
    // Freezing and releasing a vehicle works on its body as well as its controller.
    if (vehicle_key && !object(obj).rigid_body) fail(*vehicle_key, "a vehicle needs a rigid_body on the same object");
}

bool SceneReader::require_settings(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Map) return true;
    if (auto b = scalar_bool(tree_, v); b && *b) return true;
    fail(v, what + ": expected a map of settings (or true for the defaults), found " + describe_node(tree_, v));
    return false;
}

void SceneReader::read_collider(Id v, std::uint32_t obj) {
    ColliderData c;
    for_entries(v, "collider setting", {"shape", "size", "center", "radius", "height", "trigger", "enabled"},
                [&](std::string_view k, Id, Id x) {
                    if (k == "shape") {
                        auto s = read_string(x, "collider shape");
                        if (!s) return;
                        if (*s == "box")
                            c.shape = ShapeKind::Box;
                        else if (*s == "sphere")
                            c.shape = ShapeKind::Sphere;
                        else if (*s == "capsule")
                            c.shape = ShapeKind::Capsule;
                        else
                            fail(x, "unknown collider shape " + in_quotes(*s) + " (box, sphere or capsule)" +
                                        did_you_mean(*s, {"box", "sphere", "capsule"}));
                    }
                    if (k == "size")
                        if (auto s = read_vec3(x, "collider size", true)) c.size = *s;
                    if (k == "center")
                        if (auto s = read_vec3(x, "collider center")) c.center = *s;
                    if (k == "radius")
                        if (auto r = read_float_at_least(x, "collider radius", 0)) c.radius = *r;
                    if (k == "height")
                        if (auto h = read_float_at_least(x, "collider height", 0)) c.height = *h;
                    if (k == "trigger")
                        if (auto b = read_bool(x, "collider trigger")) c.trigger = *b;
                    if (k == "enabled")
                        if (auto b = read_bool(x, "collider enabled")) c.enabled = *b;
                });
    object(obj).collider = c;
}

void SceneReader::read_rigid_body(Id v, std::uint32_t obj) {
    RigidBodyData r;
    for_entries(v, "rigid_body setting", {"kinematic", "mass"}, [&](std::string_view k, Id, Id x) {
        if (k == "kinematic")
            if (auto b = read_bool(x, "rigid_body kinematic")) r.kinematic = *b;
        if (k == "mass")
            if (auto m = read_float_at_least(x, "rigid_body mass", 0, true)) r.mass = *m;
    });
    object(obj).rigid_body = r;
}

void SceneReader::read_vehicle(Id v, std::uint32_t obj) {
    VehicleData d;
    VehicleParams& p = d.params;
    for_entries(v, "vehicle setting",
                {"enabled", "mass", "engine_force", "brake_force", "max_steer_degrees", "top_speed_kmh", "wheel_radius",
                 "half_track", "half_wheelbase", "wheels", "working_speed_kmh", "working_tags"},
                [&](std::string_view k, Id, Id x) {
                    std::string what = "vehicle " + std::string(k);
                    if (k == "enabled") {
                        if (auto b = read_bool(x, what)) d.enabled = *b;
                    } else if (k == "wheels") {
                        auto n = read_int(x, what);
                        if (n && *n != 4) fail(x, "a vehicle has four wheels, found " + std::to_string(*n));
                    } else if (k == "engine_force" || k == "brake_force") {
                        if (auto f = read_float_at_least(x, what, 0))
                            (k == "engine_force" ? p.engine_force : p.brake_force) = *f;
                    } else if (k == "working_tags") {
                        if (tree_.kind(x) != Kind::Sequence) {
                            fail(x, what + ": expected a list of tags, found " + describe_node(tree_, x));
                            return;
                        }
                        for (std::uint32_t i = 0; i < tree_.size(x); ++i)
                            if (auto tag = read_string(tree_.item(x, i), "vehicle working tag"))
                                p.working_tags.push_back(*tag);
                    } else if (k == "max_steer_degrees") {
                        auto f = read_float_at_least(x, what, 0, true);
                        if (f && *f >= 90)
                            fail(x, what + " must be below 90, found " + number_text(*f));
                        else if (f)
                            p.max_steer_degrees = *f;
                    } else if (auto f = read_float_at_least(x, what, 0, true)) {
                        if (k == "mass") p.mass = *f;
                        if (k == "top_speed_kmh") p.top_speed_kmh = *f;
                        if (k == "wheel_radius") p.wheel_radius = *f;
                        if (k == "half_track") p.half_track = *f;
                        if (k == "half_wheelbase") p.half_wheelbase = *f;
                        if (k == "working_speed_kmh") p.working_speed_kmh = *f;
                    }
                });
    object(obj).vehicle = d;
}

void SceneReader::read_chase_camera(Id v, std::uint32_t obj) {
    ChaseCameraData c;
    for_entries(v, "chase_camera setting", {"target", "distance", "height", "smoothing"},
                [&](std::string_view k, Id, Id x) {
                    if (k == "target") {
                        if (absent(x)) return;
                        if (auto r = read_ref(x, FieldKind::Object, nullptr, obj, "chase_camera target", false))
                            object(obj).chase_target_ref = std::get<RefValue>(*r).ref;
                    }
                    if (k == "distance")
                        if (auto f = read_float_at_least(x, "chase_camera distance", 0)) c.distance = *f;
                    if (k == "height")
                        if (auto f = read_float(x, "chase_camera height")) c.height = *f;
                    if (k == "smoothing")
                        if (auto f = read_float_at_least(x, "chase_camera smoothing", 0)) c.smoothing = *f;
                });
    object(obj).chase_camera = c;
}

void SceneReader::read_renderer(Id v, std::uint32_t obj) {
    RendererData r;
    for_entries(
        v, "renderer setting", {"mesh", "size", "material", "enabled", "model", "fit", "offset", "shadows"},
        [&](std::string_view k, Id, Id x) {
            if (k == "mesh") {
                auto s = read_string(x, "renderer mesh");
                if (!s) return;
                static const std::vector<std::pair<std::string_view, MeshKind>> meshes{{"none", MeshKind::None},
                                                                                       {"box", MeshKind::Box},
                                                                                       {"cylinder", MeshKind::Cylinder},
                                                                                       {"sphere", MeshKind::Sphere},
                                                                                       {"plane", MeshKind::Plane}};
                auto m = std::find_if(meshes.begin(), meshes.end(), [&](auto& e) { return e.first == *s; });
                if (m != meshes.end())
                    r.mesh = m->second;
                else
                    fail(x, "unknown mesh " + in_quotes(*s) + " (none, box, cylinder, sphere or plane)" +
                                did_you_mean(*s, {"box", "cylinder", "sphere", "plane"}));
            }
            if (k == "size")
                if (auto s = read_vec3(x, "renderer size", true)) r.size = *s;
            if (k == "material")
                if (auto m = read_asset_name(x, FieldKind::Material, "renderer material"))
                    object(obj).renderer_material = *m;
            if (k == "enabled")
                if (auto b = read_bool(x, "renderer enabled")) r.enabled = *b;
            if (k == "model") read_model(x, r);
            if (k == "offset")
                if (auto o = read_vec3(x, "renderer offset")) r.offset = *o;
            if (k == "shadows")
                if (auto b = read_bool(x, "renderer shadows")) r.shadows = *b;
            if (k == "fit") {
                auto s = read_string(x, "renderer fit");
                if (!s) return;
                if (*s == "box")
                    r.fit = ModelFit::Box;
                else if (*s == "base")
                    r.fit = ModelFit::Base;
                else
                    fail(x,
                         "unknown model fit " + in_quotes(*s) + " (box or base)" + did_you_mean(*s, {"box", "base"}));
            }
        });
    object(obj).renderer = r;
}

void SceneReader::read_model(Id x, RendererData& r) {
    auto name = read_string(x, "renderer model");
    if (!name) return;
    if (name->empty()) return; // the mesh, as without the key (a template's way to say "no model")
    std::string what = "renderer model " + in_quotes(*name);
    if (!valid_model_name(*name)) {
        fail(x, what + ": a model name is letters, digits, '_' and '-' (the file models/NAME.gltf)");
        return;
    }
    r.model = *name;
    if (options_.assets_directory.empty()) return;
    auto [it, fresh] = model_checks_.try_emplace(*name);
    if (fresh) {
        std::string error;
        if (!ModelFile::load(options_.assets_directory / "models", *name, error))
            it->second = error.empty() ? "unusable" : error;
    }
    if (!it->second.empty()) fail(x, what + ": " + it->second);
}

void SceneReader::read_animator(Id v, std::uint32_t obj) {
    AnimatorData a;
    std::vector<std::optional<std::uint32_t>> targets;
    for_entries(v, "animator setting", {"enabled", "clips"}, [&](std::string_view k, Id, Id x) {
        if (k == "enabled")
            if (auto b = read_bool(x, "animator enabled")) a.enabled = *b;
        if (k != "clips" || absent(x)) return;
        if (tree_.kind(x) != Kind::Sequence) {
            fail(x, "animator clips: expected a list of clips, found " + describe_node(tree_, x));
            return;
        }
        std::unordered_map<std::string, TextPos> triggers;
        for (std::uint32_t c = 0; c < tree_.size(x); ++c) {
            Id item = tree_.item(x, c);
            std::optional<std::uint32_t> target;
            auto clip = read_clip(item, obj, target);
            if (!clip) continue;
            if (auto [it, fresh] = triggers.emplace(clip->trigger, tree_.pos(item)); !fresh) {
                fail(item, "two clips for the trigger " + in_quotes(clip->trigger) + " (first at " +
                               pos_text(it->second) + ")");
                continue;
            }
            a.clips.push_back(std::move(*clip));
            targets.push_back(target);
        }
    });
    object(obj).animator = std::move(a);
    object(obj).clip_target_refs = std::move(targets);
}

std::optional<AnimClip> SceneReader::read_clip(Id v, std::uint32_t obj, std::optional<std::uint32_t>& target) {
    if (!require_map(v, "animator clip")) return std::nullopt;
    AnimClip clip;
    bool ok = true, has_trigger = false;
    for_entries(v, "animator clip setting", {"trigger", "target", "keys", "loop"}, [&](std::string_view k, Id, Id x) {
        if (k == "trigger") {
            auto t = read_string(x, "clip trigger");
            has_trigger = t && !t->empty();
            if (t) clip.trigger = *t;
        } else if (k == "target") {
            if (absent(x)) return;
            if (auto r = read_ref(x, FieldKind::Object, nullptr, obj, "clip target", false))
                target = std::get<RefValue>(*r).ref;
            else
                ok = false;
        } else if (k == "loop") {
            if (auto b = read_bool(x, "clip loop")) clip.loop = *b;
        } else if (tree_.kind(x) != Kind::Sequence) {
            fail(x, "clip keys: expected a list of keys, found " + describe_node(tree_, x));
            ok = false;
        } else {
            float last = 0;
            for (std::uint32_t i = 0; i < tree_.size(x); ++i) {
                Id item = tree_.item(x, i);
                if (!require_map(item, "clip key")) {
                    ok = false;
                    continue;
                }
                ClipKey key;
                bool timed = false;
                for_entries(item, "clip key setting", {"time", "position", "rotation", "scale"},
                            [&](std::string_view kk, Id, Id y) {
                                if (kk == "time") {
                                    auto t = read_float_at_least(y, "clip key time", 0);
                                    if (t && i > 0 && *t < last) {
                                        fail(y, "clip key times must not go backwards: " + number_text(*t) +
                                                    " comes after " + number_text(last));
                                        ok = false;
                                    }
                                    if (t) key.time = *t;
                                    timed = t.has_value();
                                    ok = ok && timed;
                                    return;
                                }
                                auto vec = read_vec3(y, "clip key " + std::string(kk));
                                if (!vec) ok = false;
                                if (kk == "position") key.position = vec;
                                if (kk == "rotation") key.rotation = vec;
                                if (kk == "scale") key.scale = vec;
                            });
                if (!timed && ok) {
                    fail(item, "a clip key needs a time");
                    ok = false;
                }
                last = key.time;
                clip.keys.push_back(key);
            }
        }
    });
    if (!has_trigger) {
        fail(v, "an animator clip needs a trigger name");
        return std::nullopt;
    }
    return ok ? std::optional<AnimClip>(std::move(clip)) : std::nullopt;
}

void SceneReader::read_particles(Id v, std::uint32_t obj) {
    ParticleData p;
    for_entries(v, "particles setting", {"playing", "play_on_awake"}, [&](std::string_view k, Id, Id x) {
        if (auto b = read_bool(x, "particles " + std::string(k))) (k == "playing" ? p.playing : p.play_on_awake) = *b;
    });
    object(obj).particles = p;
}

void SceneReader::read_audio_source(Id v, std::uint32_t obj) {
    AudioSourceData a;
    for_entries(v, "audio_source setting", {"volume"}, [&](std::string_view k, Id, Id x) {
        (void)k;
        auto f = read_float_at_least(x, "audio_source volume", 0);
        if (f && *f > 1)
            fail(x, "audio_source volume must be 0 to 1, found " + number_text(*f));
        else if (f)
            a.volume = *f;
    });
    object(obj).audio_source = a;
}

void SceneReader::read_text(Id v, std::uint32_t obj) {
    TextData t;
    for_entries(v, "text setting", {"text", "font_size"}, [&](std::string_view k, Id, Id x) {
        if (k == "text")
            if (auto s = read_string(x, "text")) t.text = *s;
        if (k == "font_size")
            if (auto f = read_float_at_least(x, "text font_size", 0, true)) t.font_size = *f;
    });
    object(obj).text = t;
}

void SceneReader::read_slider(Id v, std::uint32_t obj) {
    SliderData s;
    std::optional<Id> bindings, min_node, value_node;
    std::optional<float> value;
    for_entries(v, "slider setting", {"min", "max", "value", "on_value_changed"}, [&](std::string_view k, Id, Id x) {
        if (k == "on_value_changed") {
            bindings = x;
            return;
        }
        auto f = read_float(x, "slider " + std::string(k));
        if (!f) return;
        if (k == "min") {
            s.min = *f;
            min_node = x;
        }
        if (k == "max") s.max = *f;
        if (k == "value") {
            value = f;
            value_node = x;
        }
    });
    if (s.min > s.max) {
        fail(min_node ? *min_node : v, "slider min " + number_text(s.min) + " is above its max " + number_text(s.max));
    } else if (value && (*value < s.min || *value > s.max)) {
        fail(*value_node, "slider value " + number_text(*value) + " is outside its range " + number_text(s.min) +
                              " to " + number_text(s.max));
    }
    s.value = value ? *value : std::clamp(0.0f, s.min, std::max(s.min, s.max));
    object(obj).slider = s;
    if (bindings) read_bindings(*bindings, obj, BindingEvent::ValueChanged, "slider on_value_changed");
}

void SceneReader::read_button(Id v, std::uint32_t obj) {
    ButtonData b;
    std::optional<Id> bindings;
    for_entries(v, "button setting", {"interactable", "on_click"}, [&](std::string_view k, Id, Id x) {
        if (k == "on_click") bindings = x;
        if (k == "interactable")
            if (auto i = read_bool(x, "button interactable")) b.interactable = *i;
    });
    object(obj).button = std::move(b);
    if (bindings) read_bindings(*bindings, obj, BindingEvent::Click, "button on_click");
}

void SceneReader::read_image(Id v, std::uint32_t obj) {
    ImageData i;
    for_entries(v, "image setting", {"sprite", "color"}, [&](std::string_view k, Id, Id x) {
        if (k == "sprite")
            if (auto s = read_asset_name(x, FieldKind::Sprite, "image sprite")) object(obj).image_sprite = *s;
        if (k == "color")
            if (auto c = read_color(x, "image color")) i.color = *c;
    });
    object(obj).image = i;
}

void SceneReader::read_widget(Id v, std::uint32_t obj) {
    WidgetLayout w;
    for_entries(v, "widget setting", {"anchor", "rect", "color"}, [&](std::string_view k, Id, Id x) {
        if (k == "color") {
            if (auto c = read_color(x, "widget color")) w.color = *c;
        } else if (k == "anchor") {
            auto a = read_numbers(x, "widget anchor [x, y]", 2);
            if (!a) return;
            for (std::uint32_t n = 0; n < 2; ++n)
                if ((*a)[n] < 0 || (*a)[n] > 1) {
                    fail(tree_.item(x, n), "widget anchor must be 0 to 1 on each axis, found " + number_text((*a)[n]));
                    return;
                }
            w.anchor_x = (*a)[0];
            w.anchor_y = (*a)[1];
        } else {
            auto r = read_numbers(x, "widget rect [x, y, width, height]", 4);
            if (!r) return;
            for (std::uint32_t n = 2; n < 4; ++n)
                if ((*r)[n] < 0) {
                    fail(tree_.item(x, n),
                         "widget width and height must not be negative, found " + number_text((*r)[n]));
                    return;
                }
            w.x = (*r)[0];
            w.y = (*r)[1];
            w.width = (*r)[2];
            w.height = (*r)[3];
        }
    });
    object(obj).widget = w;
}

void SceneReader::read_bindings(Id v, std::uint32_t owner, BindingEvent event, const std::string& what) {
    if (absent(v)) return;
    if (tree_.kind(v) == Kind::Sequence) {
        for (std::uint32_t k = 0; k < tree_.size(v); ++k)
            read_binding(tree_.item(v, k), owner, event, what);
    } else {
        read_binding(v, owner, event, what);
    }
}

void SceneReader::read_binding(Id v, std::uint32_t owner, BindingEvent event, const std::string& what) {
    if (tree_.kind(v) != Kind::Map) {
        fail(v, what + ": expected a binding {call: Class.Operation, arg: ...}, found " + describe_node(tree_, v));
        return;
    }
    std::optional<Id> call, target, arg;
    for_entries(v, "binding key", {"call", "target", "arg"}, [&](std::string_view k, Id, Id x) {
        if (k == "call") call = x;
        if (k == "target") target = x;
        if (k == "arg") arg = x;
    });
    if (!call) {
        fail(v, what + ": a binding needs call: Class.Operation");
        return;
    }
    auto text = read_string(*call, what + " call");
    if (!text) return;
    std::size_t dot = text->find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == text->size()) {
        fail(*call, what + " call: expected Class.Operation, found " + in_quotes(*text));
        return;
    }
    std::string class_name = text->substr(0, dot), op_name = text->substr(dot + 1);
    const ClassInfo* cls = classes_.find(class_name);
    if (!cls) {
        std::vector<std::string_view> known;
        for (const auto& c : classes_.all())
            known.push_back(c->name);
        fail(*call, "unknown behaviour class " + in_quotes(class_name) + did_you_mean(class_name, known));
        return;
    }
    const OperationInfo* op = cls->find_operation(op_name);
    if (!op) {
        std::vector<std::string_view> known;
        for (const auto& o : cls->operations)
            known.push_back(o.name);
        fail(*call, "class " + cls->name + " has no operation " + in_quotes(op_name) + did_you_mean(op_name, known));
        return;
    }
    PlannedBinding b;
    b.pos = tree_.pos(*call);
    b.owner = owner;
    b.event = event;
    b.cls = cls;
    b.operation = op;
    b.copy = log_.copy();
    std::string op_text = cls->name + "." + op->name;
    bool has_arg = arg && !absent(*arg);
    const char* needs = arg_kind_text(op->arg);
    if (op->arg == ArgKind::None) {
        if (has_arg) {
            fail(*arg, op_text + " takes no argument");
            return;
        }
    } else if (!has_arg) {
        fail(*call, op_text + " needs an argument: " + needs);
        return;
    } else if (invalid(*arg)) {
        return;
    } else {
        std::optional<PlannedValue> value;
        switch (op->arg) {
        case ArgKind::Int:
            if (auto i = scalar_int(tree_, *arg)) value = *i;
            break;
        case ArgKind::Float:
            if (auto f = scalar_float(tree_, *arg)) value = *f;
            break;
        case ArgKind::String:
            if (tree_.kind(*arg) == Kind::Scalar) value = tree_.text(*arg);
            break;
        case ArgKind::Slider:
            if (tree_.kind(*arg) == Kind::Scalar) {
                value = read_ref(*arg, FieldKind::Slider, nullptr, owner, op_text + " argument", false);
                if (!value) return;
            }
            break;
        case ArgKind::None:
            break;
        }
        if (!value) {
            fail(*arg, op_text + " takes " + needs + ", found " + describe_node(tree_, *arg));
            return;
        }
        b.argument = std::move(*value);
    }
    if (target && !absent(*target)) {
        auto r = read_ref(*target, FieldKind::Behaviour, cls->type, owner, what + " target", false);
        if (!r) return;
        b.target_ref = std::get<RefValue>(*r).ref;
    }
    plan_.bindings.push_back(std::move(b));
}

// ---- Behaviours

void SceneReader::read_behaviours(Id v, std::uint32_t obj) {
    if (absent(v)) return;
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, "behaviours: expected a list of {class: Name, fields: {...}}, found " + describe_node(tree_, v));
        return;
    }
    for (std::uint32_t k = 0; k < tree_.size(v); ++k)
        read_behaviour(tree_.item(v, k), obj);
}

void SceneReader::read_behaviour(Id v, std::uint32_t obj) {
    std::optional<Id> class_node, fields;
    bool enabled = true;
    if (tree_.kind(v) == Kind::Scalar) {
        class_node = v;
    } else if (tree_.kind(v) == Kind::Map) {
        for_entries(v, "behaviour key", {"class", "fields", "enabled"}, [&](std::string_view k, Id, Id x) {
            if (k == "class") class_node = x;
            if (k == "fields") fields = x;
            if (k == "enabled")
                if (auto b = read_bool(x, "behaviour enabled")) enabled = *b;
        });
        if (!class_node) {
            fail(v, "a behaviour needs a class");
            return;
        }
    } else {
        fail(v, "expected a behaviour {class: Name, fields: {...}}, found " + describe_node(tree_, v));
        return;
    }
    auto name = read_string(*class_node, "behaviour class");
    if (!name) return;
    const ClassInfo* cls = classes_.find(*name);
    if (!cls) {
        std::vector<std::string_view> known;
        for (const auto& c : classes_.all())
            known.push_back(c->name);
        fail(*class_node, "unknown behaviour class " + in_quotes(*name) + did_you_mean(*name, known));
        return;
    }
    PlannedBehaviour b;
    b.cls = cls;
    b.enabled = enabled;
    b.pos = tree_.pos(*class_node);
    auto behaviour_index = static_cast<std::uint32_t>(object(obj).behaviours.size());
    std::vector<bool> assigned(cls->fields.size());
    std::vector<std::string> empty_entries;
    if (fields && !absent(*fields) && require_map(*fields, cls->name + " fields")) {
        std::vector<std::string_view> scene_fields;
        for (const FieldInfo& f : cls->fields)
            if (f.scope == Scope::Scene) scene_fields.push_back(f.name);
        EarlierKeys earlier(tree_, *fields);
        for (std::uint32_t k = 0; k < tree_.size(*fields); ++k) {
            Id key = tree_.key(*fields, k), value = tree_.value(*fields, k);
            // A copy: reading a field may add nodes to the tree, which moves their texts.
            const std::string fname = tree_.text(key);
            if (auto j = earlier.find(k)) {
                fail(key, "duplicate field " + in_quotes(fname) + " (first at " +
                              pos_text(tree_.pos(tree_.key(*fields, *j))) + ")");
                continue;
            }
            const FieldInfo* f = cls->find_field(fname);
            if (!f) {
                fail(key,
                     "class " + cls->name + " has no field " + in_quotes(fname) + did_you_mean(fname, scene_fields));
                continue;
            }
            if (f->scope == Scope::Private) {
                fail(key, cls->name + "." + f->name + " is the behaviour's own state; a scene cannot assign it");
                continue;
            }
            if (f->scope == Scope::Global) {
                fail(key, cls->name + "." + f->name + " is a process-wide field; a scene cannot assign it");
                continue;
            }
            auto fi = static_cast<std::size_t>(f - cls->fields.data());
            assigned[fi] = read_field(*cls, *f, value, obj, b, behaviour_index, empty_entries);
        }
    }
    std::vector<std::string> missing;
    for (std::size_t fi = 0; fi < cls->fields.size(); ++fi) {
        const FieldInfo& f = cls->fields[fi];
        if (f.scope != Scope::Scene || assigned[fi]) continue;
        if (f.is_list && f.min_length > 0)
            log_.error(b.pos, cls->name + "." + f.name + " is not assigned; the game needs at least " +
                                  std::to_string(f.min_length) + " entries");
        else if (f.need == Need::Required && is_reference_kind(f.kind))
            missing.push_back(cls->name + "." + f.name);
    }
    if (!missing.empty()) {
        std::string list;
        for (const auto& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        log_.warning_or_error(options_.strict, b.pos,
                              list + (missing.size() == 1 ? " is" : " are") + " not assigned; the game needs " +
                                  (missing.size() == 1 ? "it" : "them"));
    }
    for (const auto& e : empty_entries)
        log_.warning_or_error(options_.strict, b.pos, e + " is empty; the game needs it");
    object(obj).behaviours.push_back(std::move(b));
}

bool SceneReader::read_field(const ClassInfo& cls, const FieldInfo& f, Id v, std::uint32_t obj, PlannedBehaviour& b,
                             std::uint32_t behaviour_index, std::vector<std::string>& empty_entries) {
    std::string what = cls.name + "." + f.name;
    if (invalid(v)) return true;
    if (absent(v)) return false;
    if (!f.is_list) {
        auto value = read_element(f, v, obj, what, false);
        if (value) b.fields.push_back({&f, std::move(*value)});
        return true;
    }
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, what + ": expected a list, found " + describe_node(tree_, v));
        return true;
    }
    PlannedList list;
    bool ok = true, expands = false;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id item = tree_.item(v, k);
        std::string entry = what + " entry " + std::to_string(k);
        if (absent(item) && is_reference_kind(f.kind)) {
            if (f.need == Need::Required) empty_entries.push_back(entry);
            list.emplace_back();
            continue;
        }
        auto value = read_element(f, item, obj, entry, true);
        if (!value) {
            ok = false;
            continue;
        }
        if (auto* r = std::get_if<RefValue>(&*value);
            r && plan_.refs[r->ref].allow_many && plan_.refs[r->ref].path.ends_with("/*"))
            expands = true;
        list.push_back(std::move(*value));
    }
    if (!ok) return true;
    if (expands) {
        length_checks_.push_back({obj, behaviour_index, static_cast<std::uint32_t>(b.fields.size()), f.min_length,
                                  tree_.pos(v), what, log_.copy()});
    } else if (list.size() < f.min_length) {
        fail(v, what + " needs at least " + std::to_string(f.min_length) + " entries, found " +
                    std::to_string(list.size()));
        return true;
    }
    b.fields.push_back({&f, std::move(list)});
    return true;
}

std::optional<PlannedValue> SceneReader::read_element(const FieldInfo& f, Id v, std::uint32_t obj,
                                                      const std::string& what, bool in_list) {
    switch (f.kind) {
    case FieldKind::Bool:
        if (auto x = read_bool(v, what)) return PlannedValue(*x);
        return std::nullopt;
    case FieldKind::Int:
        if (auto x = read_int(v, what)) return PlannedValue(*x);
        return std::nullopt;
    case FieldKind::Float:
        if (auto x = read_float(v, what)) return PlannedValue(*x);
        return std::nullopt;
    case FieldKind::String:
        if (auto x = read_string(v, what)) return PlannedValue(*x);
        return std::nullopt;
    case FieldKind::Vec3:
        if (auto x = read_vec3(v, what)) return PlannedValue(*x);
        return std::nullopt;
    case FieldKind::Quat: {
        std::size_t n = tree_.kind(v) == Kind::Sequence ? tree_.size(v) : 0;
        if (n == 4) {
            auto q = read_numbers(v, what, 4);
            if (!q) return std::nullopt;
            Quat made = normalized({(*q)[0], (*q)[1], (*q)[2], (*q)[3]}, Quat{0, 0, 0, 0});
            if (made == Quat{0, 0, 0, 0}) {
                fail(v, what + ": a quaternion of length zero is no rotation");
                return std::nullopt;
            }
            return PlannedValue(made);
        }
        auto e = read_numbers(v, what + " (Euler degrees [x, y, z] or a quaternion [x, y, z, w])", 3);
        if (!e) return std::nullopt;
        return PlannedValue(from_euler_degrees({(*e)[0], (*e)[1], (*e)[2]}));
    }
    case FieldKind::Material:
    case FieldKind::AudioClip:
    case FieldKind::Sprite:
        if (auto x = read_asset_name(v, f.kind, what)) return PlannedValue(*x);
        return std::nullopt;
    default:
        return read_ref(v, f.kind, f.behaviour_type, obj, what, in_list);
    }
}

std::string SceneReader::class_name_of(const std::type_info* type) const {
    if (!type) return "behaviour";
    for (const auto& c : classes_.all())
        if (c->type && *c->type == *type) return c->name;
    return type->name();
}

std::string SceneReader::expectation(FieldKind kind, const std::type_info* type) const {
    if (kind == FieldKind::Object) return "a path to an object (/Root/Child or ./Child)";
    if (kind == FieldKind::Behaviour) return "the path of an object with a " + class_name_of(type);
    return "the path of an object with a " + std::string(field_kind_name(kind));
}

std::optional<PlannedValue> SceneReader::read_ref(Id v, FieldKind kind, const std::type_info* type, std::uint32_t base,
                                                  const std::string& what, bool in_list) {
    if (tree_.kind(v) != Kind::Scalar || tree_.is_null(v) || scalar_float(tree_, v) || scalar_bool(tree_, v)) {
        fail(v, what + ": expected " + expectation(kind, type) + ", found " + describe_node(tree_, v));
        return std::nullopt;
    }
    const std::string& path = tree_.text(v);
    if (path != "self" && path.front() != '/' && path.front() != '.') {
        fail(v, what + ": " + in_quotes(path) + " is not a path (write /" + path + " for a root object, ./" + path +
                    " for a child)");
        return std::nullopt;
    }
    PlannedRef r;
    r.path = path;
    r.pos = tree_.pos(v);
    r.base = base;
    r.kind = kind;
    r.behaviour_type = type;
    r.what = what;
    r.allow_many = in_list;
    r.copy = log_.copy();
    plan_.refs.push_back(std::move(r));
    return PlannedValue(RefValue{static_cast<std::uint32_t>(plan_.refs.size() - 1)});
}

// ---- Values

bool SceneReader::require_map(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Map) return true;
    fail(v, what + ": expected a map, found " + describe_node(tree_, v));
    return false;
}

std::optional<bool> SceneReader::read_bool(Id v, const std::string& what) {
    if (auto b = scalar_bool(tree_, v)) return b;
    fail(v, what + ": expected true or false, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<int> SceneReader::read_int(Id v, const std::string& what) {
    if (auto i = scalar_int(tree_, v)) return i;
    fail(v, what + ": expected a whole number, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<float> SceneReader::read_float(Id v, const std::string& what) {
    if (auto f = scalar_float(tree_, v)) return f;
    fail(v, what + ": expected a number, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<float> SceneReader::read_float_at_least(Id v, const std::string& what, float min, bool exclusive) {
    auto f = read_float(v, what);
    if (!f) return f;
    if (exclusive ? *f <= min : *f < min) {
        std::string rule =
            exclusive ? " must be above " + number_text(min)
                      : (min == 0 ? std::string(" must not be negative") : " must be at least " + number_text(min));
        fail(v, what + rule + ", found " + tree_.text(v));
        return std::nullopt;
    }
    return f;
}

std::optional<std::string> SceneReader::read_string(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Scalar && !tree_.is_null(v)) return tree_.text(v);
    fail(v, what + ": expected a text, found " + describe_node(tree_, v));
    return std::nullopt;
}

std::optional<std::vector<float>> SceneReader::read_numbers(Id v, const std::string& what, std::size_t count) {
    if (tree_.kind(v) != Kind::Sequence || tree_.size(v) != count) {
        fail(v, what + ": expected a list of " + std::to_string(count) + " numbers, found " +
                    (tree_.kind(v) == Kind::Sequence ? "a list of " + std::to_string(tree_.size(v))
                                                     : describe_node(tree_, v)));
        return std::nullopt;
    }
    std::vector<float> out;
    for (std::uint32_t k = 0; k < count; ++k) {
        auto f = read_float(tree_.item(v, k), what);
        if (!f) return std::nullopt;
        out.push_back(*f);
    }
    return out;
}

std::optional<Vec3> SceneReader::read_vec3(Id v, const std::string& what, bool non_negative) {
    auto n = read_numbers(v, what + " [x, y, z]", 3);
    if (!n) return std::nullopt;
    if (non_negative)
        for (std::uint32_t k = 0; k < 3; ++k)
            if ((*n)[k] < 0) {
                fail(tree_.item(v, k), what + " must not be negative, found " + tree_.text(tree_.item(v, k)));
                return std::nullopt;
            }
    return Vec3{(*n)[0], (*n)[1], (*n)[2]};
}

std::optional<Color> SceneReader::read_color(Id v, const std::string& what) {
    if (tree_.kind(v) == Kind::Scalar && !tree_.is_null(v) && !tree_.text(v).empty() && tree_.text(v)[0] == '#') {
        const std::string& s = tree_.text(v);
        bool hex = (s.size() == 7 || s.size() == 9) &&
                   std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
        if (!hex) {
            fail(v, what + ": expected a colour #rrggbb or #rrggbbaa, found " + in_quotes(s));
            return std::nullopt;
        }
        auto byte = [&](std::size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        return Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    std::size_t n = tree_.kind(v) == Kind::Sequence ? tree_.size(v) : 0;
    auto c = read_numbers(v, what + " (a colour [r, g, b], [r, g, b, a] or #rrggbb)", n == 4 ? 4 : 3);
    if (!c) return std::nullopt;
    for (std::uint32_t k = 0; k < c->size(); ++k)
        if ((*c)[k] < 0 || (*c)[k] > 1) {
            fail(tree_.item(v, k), what + ": colour channels are 0 to 1, found " + tree_.text(tree_.item(v, k)));
            return std::nullopt;
        }
    return Color{(*c)[0], (*c)[1], (*c)[2], c->size() == 4 ? (*c)[3] : 1.0f};
}

std::optional<std::string> SceneReader::read_asset_name(Id v, FieldKind kind, const std::string& what) {
    auto name = read_string(v, what);
    if (!name) return name;
    std::vector<std::string_view> known;
    std::string table;
    if (kind == FieldKind::Material) {
        for (const auto& m : plan_.materials)
            known.push_back(m.name);
        table = "materials";
    } else if (kind == FieldKind::AudioClip) {
        for (const auto& c : plan_.clips)
            known.push_back(c.name);
        table = "clips";
    } else {
        for (const auto& s : plan_.sprites)
            known.push_back(s);
        table = "sprites";
    }
    if (std::find(known.begin(), known.end(), *name) != known.end()) return name;
    fail(v, what + ": no " + std::string(field_kind_name(kind)) + " named " + in_quotes(*name) + " in this scene's " +
                table + did_you_mean(*name, known));
    return std::nullopt;
}

} // namespace hb::engine
