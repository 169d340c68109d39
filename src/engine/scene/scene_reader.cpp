/*
 * Reads the YAML tree of one scene into a ScenePlan, reporting problems to the log and carrying
 * on, so that one pass finds as many as it can. The asset tables are read first, because objects
 * look up their materials, clips and sprites in the plan by name; the objects follow depth first,
 * with templates and repeats expanded into copies that go through the same object reader.
 * References are only recorded here, with their path and starting object, since a path may name an
 * object that comes later. After an error the plan may hold defaults or lack entries, so it is fit
 * to build only if the log has no errors.
 */
#include "engine/scene/scene_reader.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/component_table.hpp"
#include "engine/scene/asset_files.hpp"
#include "engine/scene/model_file.hpp"
#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

using Kind = YamlTree::Kind;

namespace {

// The wording has to fit two messages of read_binding: "needs an argument: a number" and "takes a
// number, found ...".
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

} // namespace

SceneReader::SceneReader(YamlTree& tree, const ClassTable& classes, const SceneLoadOptions& options, DiagnosticLog& log,
                         ScenePlan& plan)
    : ShapeChecks(tree, log), classes_(classes), options_(options), plan_(plan), templates_(tree, log) {}

// ---- The top level

bool SceneReader::read_tables() {
    Id root = tree_.root();
    templates_.count_file();
    // An empty file returns false without a message from here; the caller gets true only when
    // there is a map to go on with.
    if (tree_.is_null(root)) return false;
    if (tree_.kind(root) != Kind::Map) {
        fail(root, "a scene file is a map (materials, clips, sprites, templates, lighting, objects), found " +
                       describe_node(tree_, root));
        return false;
    }
    // The first pass over the keys only remembers where each table is. Reading starts after it, in
    // the fixed order below.
    std::optional<Id> materials, clips, sprites, templates, lighting;
    for_entries(root, "top-level key", {"materials", "clips", "sprites", "templates", "lighting", "objects"},
                [&](std::string_view k, Id, Id v) {
                    if (k == "materials") materials = v;
                    if (k == "clips") clips = v;
                    if (k == "sprites") sprites = v;
                    if (k == "templates") templates = v;
                    if (k == "lighting") lighting = v;
                    // Kept in a member for read_objects, which therefore has to run after this
                    // method.
                    if (k == "objects") objects_ = v;
                });
    // The tables come first whatever their order in the file: objects refer to them.
    if (materials) read_materials(*materials);
    if (clips) read_clips(*clips);
    if (sprites) read_sprites(*sprites);
    if (templates) templates_.read_table(*templates);
    if (lighting) read_lighting(*lighting);
    return true;
}

// Without an "objects" key there is nothing to read, and that is not an error here. The top-level
// objects have no parent, so they start from no_object.
void SceneReader::read_objects() {
    if (objects_) read_children(*objects_, no_object);
}

// Meaningful only after read_objects, because expand is what puts templates to use.
void SceneReader::warn_unused_templates() {
    templates_.warn_unused();
}

void SceneReader::read_materials(Id v) {
    if (absent(v) || !require_map(v, "materials")) return;
    std::unordered_map<std::string, TextPos> seen;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id key = tree_.key(v, k);
        const std::string& name = tree_.text(key);
        // The first entry of a name stands; a repeated one is reported and skipped, so the plan
        // never holds two materials of one name.
        if (repeats(key, "material name", name, first_place(seen, name, tree_.pos(key)))) continue;
        // A material whose colour cannot be read is left out of the plan, so an object naming it
        // is reported as well, by read_asset_name.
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
        if (repeats(key, "clip name", name, first_place(seen, name, tree_.pos(key)))) continue;
        std::string what = "clip " + in_quotes(name);
        auto file = read_string(value, what);
        if (!file) continue;
        // The file is named relative to the audio directory and must stay inside it.
        std::filesystem::path rel(*file);
        // The path is judged part by part, not as text: "ui/click.wav" and "a..b.wav" pass, while
        // "../click.wav" is refused. So is "ui/../click.wav", although it would end up inside the
        // directory again.
        bool escapes = rel.is_absolute() || file->empty() ||
                       std::any_of(rel.begin(), rel.end(), [](const std::filesystem::path& p) { return p == ".."; });
        if (escapes) {
            fail(value, what + ": " + in_quotes(*file) + " must be a file name inside the audio directory");
            continue;
        }
        std::string ext = rel.extension().string();
        // Only the comparison ignores case: "Click.WAV" is accepted and the plan keeps it as
        // written. The characters go through unsigned char because tolower is undefined for
        // negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".wav") {
            fail(value, what + ": " + in_quotes(*file) + " is not a .wav file");
            continue;
        }
        // Its file is checked with the others once the tables are read (SceneAssetChecks).
        plan_.clips.push_back({name, *file, tree_.pos(value)});
    }
}

void SceneReader::read_sprites(Id v) {
    if (absent(v)) return;
    // Unlike materials and clips, sprites are a plain list: a sprite is just a name, with no value
    // to read.
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, "sprites: expected a list of sprite names, found " + describe_node(tree_, v));
        return;
    }
    std::unordered_map<std::string, TextPos> seen;
    for (std::uint32_t k = 0; k < tree_.size(v); ++k) {
        Id item = tree_.item(v, k);
        auto name = read_string(item, "sprite name");
        if (!name) continue;
        if (repeats(item, "sprite name", *name, first_place(seen, *name, tree_.pos(item)))) continue;
        plan_.sprites.push_back(*name);
    }
}

namespace {
// The light's keys: three numbers each, every one within its key's range.
struct LightingKey {
    std::string_view key;
    // A function instead of a member pointer, because most of the values lie one level down, in
    // the clear or rain part of the lighting, where a pointer to a member of Lighting cannot
    // reach.
    Vec3& (*member)(Lighting&);
    float lo, hi;
};
// This table decides which lighting keys exist, where each value goes and its range. A new
// three-number setting needs just a row here; the accepted key names are derived from it.
constexpr LightingKey lighting_keys[] = {
    {"sun_direction", [](Lighting& l) -> Vec3& { return l.sun_direction; }, -1, 1},
    {"sun_color", [](Lighting& l) -> Vec3& { return l.clear.sun_color; }, 0, 2},
    {"sky_ambient", [](Lighting& l) -> Vec3& { return l.clear.sky_ambient; }, 0, 2},
    {"ground_ambient", [](Lighting& l) -> Vec3& { return l.clear.ground_ambient; }, 0, 2},
    {"horizon", [](Lighting& l) -> Vec3& { return l.clear.horizon; }, 0, 1},
    {"zenith", [](Lighting& l) -> Vec3& { return l.clear.zenith; }, 0, 1},
    {"rain_sun_color", [](Lighting& l) -> Vec3& { return l.rain.sun_color; }, 0, 2},
    {"rain_sky_ambient", [](Lighting& l) -> Vec3& { return l.rain.sky_ambient; }, 0, 2},
    {"rain_ground_ambient", [](Lighting& l) -> Vec3& { return l.rain.ground_ambient; }, 0, 2},
    {"rain_horizon", [](Lighting& l) -> Vec3& { return l.rain.horizon; }, 0, 1},
    {"rain_zenith", [](Lighting& l) -> Vec3& { return l.rain.zenith; }, 0, 1},
};
const std::vector<std::string_view>& lighting_key_names() {
    // Built once, on the first call. The views point at the keys of the constexpr table above, so
    // they stay valid for the whole run.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const LightingKey& k : lighting_keys)
            out.push_back(k.key);
        return out;
    }();
    return names;
}
} // namespace

void SceneReader::read_lighting(Id v) {
    if (!require_settings(v, "lighting")) return;
    // Starts from the default lighting, so a key that is missing or refused keeps its default
    // value.
    Lighting l;
    for_entries(v, "lighting setting", lighting_key_names(), [&](std::string_view k, Id, Id x) {
        // The result is used without testing for the end: for_entries hands over only keys from
        // the list it was given, and that list comes from this same table.
        const LightingKey& key = *std::find_if(std::begin(lighting_keys), std::end(lighting_keys),
                                               [&](const LightingKey& e) { return e.key == k; });
        std::string what = "lighting " + std::string(k);
        auto n = read_vec3(x, what);
        if (!n) return;
        const float c[3] = {n->x, n->y, n->z};
        // The error is placed on the offending number, not on the whole list: for sun_color [1, 3,
        // 0] with the range 0 to 2 it points at the 3. Returning leaves just this key; the others
        // are still read.
        for (std::uint32_t i = 0; i < 3; ++i)
            if (c[i] < key.lo || c[i] > key.hi) {
                fail(tree_.item(x, i), what + ": each number is " + number_text(key.lo) + " to " +
                                           number_text(key.hi) + ", found " + tree_.text(tree_.item(x, i)));
                return;
            }
        // All zeros lie within -1 to 1, so the range check lets them through, but they give no
        // direction. Other vectors are stored as written, whatever their length.
        if (k == "sun_direction" && n->x == 0 && n->y == 0 && n->z == 0) {
            fail(x, what + " must not be [0, 0, 0]: it points towards the sun");
            return;
        }
        key.member(l) = *n;
    });
    plan_.lighting = l;
}

// ---- Objects, templates and repeats

void SceneReader::read_children(Id v, std::uint32_t parent) {
    if (absent(v)) return;
    if (tree_.kind(v) != Kind::Sequence) {
        fail(v, "expected a list of objects, found " + describe_node(tree_, v));
        return;
    }
    // depth_ counts the object lists being read at this moment, this one not yet included. Since
    // copies made by expand come back through here, the limit bounds the recursion for templates
    // too. An empty list at the limit is accepted, as it adds no level.
    if (depth_ >= max_object_depth && tree_.size(v) > 0) {
        fail(v, "objects nest more than " + std::to_string(max_object_depth) +
                    " deep here (template copies included); a scene nests at most " + std::to_string(max_object_depth));
        return;
    }
    ++depth_;
    // Lowers the depth again however the method is left, so a sibling list starts from the same
    // count.
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    // too_many_ is set once the object limit is hit, and it ends the loops at every nesting level,
    // so the error is not followed by one for each remaining object.
    for (std::uint32_t k = 0; k < tree_.size(v) && !too_many_; ++k) {
        Id item = tree_.item(v, k);
        if (tree_.kind(item) != Kind::Map) {
            fail(item, "expected an object (a map with a name), found " + describe_node(tree_, item));
            continue;
        }
        // Either key alone sends the entry through the template code; a plain object is read in
        // place, with no offset and no suffix on its name.
        if (tree_.find(item, "repeat") || tree_.find(item, "template"))
            expand(item, parent);
        else
            read_object(item, parent, {}, {});
    }
}

// Appends one object and then everything below it, which puts parents ahead of their children in
// the plan. The result is the object's index, or no_object when the scene is full. Callers hold
// the index and never a reference, because reading children appends to plan_.objects and can move
// its elements.
std::uint32_t SceneReader::read_object(Id map, std::uint32_t parent, Vec3 offset, const std::string& suffix) {
    if (plan_.objects.size() >= max_objects) {
        // Reported once: later calls find too_many_ set and return quietly.
        if (!too_many_) fail(map, "the scene has more than " + std::to_string(max_objects) + " objects");
        too_many_ = true;
        return no_object;
    }
    auto index = static_cast<std::uint32_t>(plan_.objects.size());
    plan_.objects.emplace_back();
    object(index).parent = parent;
    object(index).pos = tree_.pos(map);
    // Set before the keys are read, so a copy without a position of its own still lands on its
    // place in the repeat. With one, the two are added: position [1, 0, 0] and offset [4, 0, 0]
    // give [5, 0, 0].
    object(index).position = offset;
    // These three are read after the loop, so their place among the keys does not matter, and
    // children come last, when their parent is complete.
    std::optional<Id> components, behaviours, children;
    bool named = false;
    for_entries(
        map, "object key",
        {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "behaviours", "children"},
        [&](std::string_view k, Id, Id v) {
            // This reference lives for one key only. None of the branches appends an object, so it
            // stays valid for that long.
            PlannedObject& o = object(index);
            if (k == "name") {
                // Set even if the name turns out to be unreadable, so that one mistake does not
                // also bring the message about a missing name.
                named = true;
                auto name = read_string(v, "object name");
                if (!name) return;
                // Names are the steps of reference paths, where '/' separates them and "*", "."
                // and ".." have meanings of their own; an object with such a name could not be
                // addressed.
                if (name->empty() || name->find('/') != std::string::npos || *name == "*" || *name == "." ||
                    *name == "..")
                    fail(v, "object name " + in_quotes(*name) +
                                ": a name is not empty, has no '/' and is not \"*\", \".\" or \"..\"");
                // The suffix numbers the copies of a repeat: "Lamp" with the suffix "_2" becomes
                // "Lamp_2". Outside a repeat it is empty.
                o.name = *name + suffix;
            } else if (k == "tag") {
                auto tag = read_string(v, "tag");
                if (!tag) return;
                if (tag->empty()) {
                    // An empty text is refused in any case. Otherwise a tag is checked against the
                    // project's list only if there is one, and "Untagged", the default, is
                    // accepted even when the list lacks it.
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

// Turns one entry with a template, a repeat or both into objects under the given parent. Each copy
// is a node of its own, read by read_object like any other object, so the same checks apply to it.
void SceneReader::expand(Id entry, std::uint32_t parent) {
    auto use = templates_.begin_use(entry);
    if (!use) return;
    const std::size_t total = use->total;
    // Checked for the whole repeat before the first copy is made. The total leaves out the
    // children inside the copies; read_object catches those as they are added.
    if (plan_.objects.size() + total > max_objects) {
        fail(entry, "the repeat makes " + std::to_string(total) + " objects; a scene holds at most " +
                        std::to_string(max_objects));
        too_many_ = true;
        return;
    }

    // Room for the copies at once, still growing geometrically when repeats nest.
    if (std::size_t needed = plan_.objects.size() + total; plan_.objects.capacity() < needed)
        plan_.objects.reserve(std::max(needed, 2 * plan_.objects.capacity()));

    const auto& axes = use->axes;
    // The names made so far by this repeat, used to find copies that share one.
    std::unordered_set<std::string> names;
    // Has to be matched by leave at the end. That is why the loops below are ended through stop
    // and not with a return.
    templates_.enter(*use);
    std::size_t k = 0;
    bool stop = false;
    // The copies run along x fastest, then z, then y, and k numbers them in that order. With 3
    // along x, 2 along z and 1 along y, the copy at ix 1, iz 1 has k = 4. Changing the nesting
    // would rename the copies, and with them the paths that refer to them.
    for (int iy = 0; iy < axes[1].count && !stop; ++iy)
        for (int iz = 0; iz < axes[2].count && !stop; ++iz)
            for (int ix = 0; ix < axes[0].count && !stop; ++ix, ++k) {
                auto copy = templates_.make_copy(*use, k, ix, iy, iz);
                if (!copy) {
                    // When no copy can be made the whole reading of objects stops, not just this
                    // repeat.
                    too_many_ = stop = true;
                    break;
                }
                // Each axis counts from its start: start -4 and step 2 put the copy with index 3
                // at 2.
                Vec3 offset{axes[0].start + ix * axes[0].step, axes[1].start + iy * axes[1].step,
                            axes[2].start + iz * axes[2].step};
                std::uint32_t made =
                    read_object(*copy, parent, offset, use->suffix ? "_" + std::to_string(k) : std::string());
                if (made == no_object) {
                    stop = true;
                    break;
                }
                // Compares the finished names, suffix included. A fixed name "Lamp" without a
                // suffix is reported at the second copy, since a path could not tell the two
                // apart. The error is placed on the name inside the body, where it has to be
                // changed.
                if (use->repeat && use->body_name && !names.insert(object(made).name).second)
                    fail(*use->body_name, "the repeat of " + in_quotes(use->name()) + " makes two objects named " +
                                              in_quotes(object(made).name) + "; use $index in the name");
            }
    templates_.leave(*use);
}

// ---- Components

namespace {
// "a, b or c", as a message lists a choice's names.
std::string choice_list(std::span<const Choice> choices) {
    std::string out;
    for (std::size_t i = 0; i < choices.size(); ++i)
        out += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(choices[i].name);
    return out;
}
} // namespace

void SceneReader::read_components(Id v, std::uint32_t obj) {
    if (absent(v) || !require_map(v, "components")) return;
    // The accepted keys come from the component tables and the flags, so a component added to
    // either is recognised here without a change.
    std::vector<std::string_view> known;
    for_each_component_table([&](const auto& table) { known.push_back(table.key); });
    for (const ComponentFlag& f : component_flags())
        known.push_back(f.key);
    // Only remembered in the loop and judged after it, because rigid_body may be written below
    // vehicle.
    std::optional<Id> vehicle_key;
    for_entries(v, "component", known, [&](std::string_view k, Id key, Id value) {
        // Flags are components without settings: the value is a plain true or false, and there is
        // no table to look in.
        for (const ComponentFlag& f : component_flags())
            if (f.key == k) {
                if (auto b = read_bool(value, std::string(k))) object(obj).*f.member = *b;
                return;
            }
        if (!require_settings(value, std::string(k))) return;
        if (k == "vehicle") vehicle_key = key;
        // Each table has its own type, so the walk takes a generic lambda, and the matching table
        // picks the right instance of read_component.
        for_each_component_table([&](const auto& table) {
            if (table.key == k) read_component(table, value, obj);
        });
    });
    // Freezing and releasing a vehicle works on its body as well as its controller.
    if (vehicle_key && !object(obj).rigid_body) fail(*vehicle_key, "a vehicle needs a rigid_body on the same object");
}

// Reads one component into a local value that starts from the type's defaults, then moves it into
// the object whole. Links to assets and objects, and the targets of animator clips, go to the
// object directly while the settings are read.
template <class T> void SceneReader::read_component(const ComponentTable<T>& table, Id v, std::uint32_t obj) {
    T data{};
    std::vector<std::string_view> known;
    for (const Setting<T>& s : table.settings)
        known.push_back(s.key);
    // The settings read, by key, for the rules across them; and the bindings, read once the
    // component stands.
    std::vector<std::pair<std::string_view, Id>> read;
    std::optional<std::pair<OwnSetting, Id>> bindings;
    for_entries(v, std::string(table.key) + " setting", known, [&](std::string_view k, Id, Id x) {
        const Setting<T>& s = *std::find_if(table.settings.begin(), table.settings.end(),
                                            [&](const Setting<T>& e) { return e.key == k; });
        std::string what = s.label.empty() ? std::string(table.key) + " " + std::string(k) : std::string(s.label);
        if (auto* own = std::get_if<OwnSetting>(&s.place)) {
            // Bindings are put aside, because a binding's slider argument and its event belong to
            // a component that should already be on the object.
            if (*own == OwnSetting::ClickBindings || *own == OwnSetting::ValueBindings)
                bindings.emplace(*own, x);
            else
                read_own_setting(*own, data, x, obj, what);
            return;
        }
        // Only settings that were read well are listed, so the check across settings never blames
        // a node that already has an error of its own.
        if (read_setting(s, data, x, obj, what)) read.emplace_back(s.key, x);
    });
    // Runs after the loop since min, max and value may come in any order, and before the move
    // because it may still change the value.
    if constexpr (std::is_same_v<T, SliderData>) check_slider(data, v, read);
    object(obj).*table.member = std::move(data);
    if (bindings)
        read_bindings(bindings->second, obj,
                      bindings->first == OwnSetting::ClickBindings ? BindingEvent::Click : BindingEvent::ValueChanged,
                      std::string(table.key) + " " +
                          (bindings->first == OwnSetting::ClickBindings ? "on_click" : "on_value_changed"));
}

// Stores one setting according to the type of its place, and tells whether a value was read. The
// place holds one of several alternatives, tried in turn; a choice is what remains at the end.
// OwnSetting must not get here, as std::get would throw: read_component handles it beforehand.
template <class T>
bool SceneReader::read_setting(const Setting<T>& s, T& data, Id x, std::uint32_t obj, const std::string& what) {
    const NumberRange& range = s.range;
    if (auto* p = std::get_if<Place<T, bool>>(&s.place)) {
        auto b = read_bool(x, what);
        if (b) (*p)(data) = *b;
        return b.has_value();
    }
    if (auto* p = std::get_if<Place<T, float>>(&s.place)) {
        // The lower bound is checked while reading, with above_min passed along; range_rule then
        // checks the range as a whole and returns the broken rule as text, empty if the number
        // fits.
        auto f = range.min ? read_float_at_least(x, what, *range.min, range.above_min) : read_float(x, what);
        if (!f) return false;
        if (std::string rule = range_rule(range, *f); !rule.empty()) {
            fail(x, what + rule + ", found " + number_text(*f));
            return false;
        }
        (*p)(data) = *f;
        return true;
    }
    if (auto* p = std::get_if<Place<T, Vec3>>(&s.place)) {
        // For a vector it only counts whether the range has a minimum; the minimum's value is not
        // passed on.
        auto vec = read_vec3(x, what, range.min.has_value());
        if (vec) (*p)(data) = *vec;
        return vec.has_value();
    }
    if (auto* p = std::get_if<Place<T, Color>>(&s.place)) {
        auto c = read_color(x, what);
        if (c) (*p)(data) = *c;
        return c.has_value();
    }
    if (auto* p = std::get_if<Place<T, std::string>>(&s.place)) {
        auto t = read_string(x, what);
        if (t) (*p)(data) = *t;
        return t.has_value();
    }
    if (std::holds_alternative<Place<T, Material>>(s.place) || std::holds_alternative<Place<T, Sprite>>(s.place)) {
        FieldKind kind = std::holds_alternative<Place<T, Material>>(s.place) ? FieldKind::Material : FieldKind::Sprite;
        auto name = read_asset_name(x, kind, what);
        // The component itself gets no value yet, because asset ids exist only in a runtime. The
        // link remembers component, setting and name, and the builder fills in the handle.
        if (name && !name->empty()) object(obj).links.push_back({table_key_of<T>(), s.key, *name, std::nullopt});
        return name.has_value();
    }
    if (std::holds_alternative<Place<T, SceneObject>>(s.place)) {
        // An object setting left empty is allowed: no link is made and the setting keeps its
        // default.
        if (absent(x)) return false;
        auto r = read_ref(x, FieldKind::Object, nullptr, obj, what, false);
        // Stores the reference's index in the plan. The target is put in once all objects exist,
        // so it may be an object further down the file.
        if (r) object(obj).links.push_back({table_key_of<T>(), s.key, {}, std::get<RefValue>(*r).ref});
        return r.has_value();
    }
    const ChoicePlace<T>& choice = std::get<ChoicePlace<T>>(s.place);
    auto name = read_string(x, what);
    if (!name) return false;
    for (const Choice& c : choice.choices)
        if (c.name == *name) {
            choice.set(data, c.value);
            return true;
        }
    // The message lists all the choices, but only those marked as suggested are offered as a
    // correction for a misspelt name.
    std::vector<std::string_view> suggested;
    for (const Choice& c : choice.choices)
        if (c.suggested) suggested.push_back(c.name);
    fail(x, "unknown " + std::string(choice.noun) + " " + in_quotes(*name) + " (" + choice_list(choice.choices) + ")" +
                did_you_mean(*name, suggested));
    return false;
}

// Finds the key of the table whose component type is T by walking all the tables, or an empty key
// if none matches. Links keep this view without copying the text, so the tables have to outlive
// the plan.
template <class T> std::string_view SceneReader::table_key_of() {
    std::string_view key;
    for_each_component_table([&](const auto& table) {
        if constexpr (std::is_same_v<std::decay_t<decltype(table)>, ComponentTable<T>>) key = table.key;
    });
    return key;
}

template <class T>
void SceneReader::read_own_setting(OwnSetting own, T& data, Id x, std::uint32_t obj, const std::string& what) {
    // The branches are chosen at compile time, because each one uses members that only its own
    // component type has. An own setting of another component matches nothing and is ignored.
    if constexpr (std::is_same_v<T, RendererData>) {
        if (own == OwnSetting::Model) read_model(x, data);
    } else if constexpr (std::is_same_v<T, AnimatorData>) {
        if (own == OwnSetting::Clips) read_clips_setting(x, data, obj);
    } else if constexpr (std::is_same_v<T, VehicleData>) {
        if (own == OwnSetting::Wheels) {
            // The number is checked and then dropped: 4 is the one value accepted, and nothing is
            // stored.
            auto n = read_int(x, what);
            if (n && *n != 4) fail(x, "a vehicle has four wheels, found " + std::to_string(*n));
        }
        if (own == OwnSetting::WorkingTags) {
            if (tree_.kind(x) != Kind::Sequence) {
                fail(x, what + ": expected a list of tags, found " + describe_node(tree_, x));
                return;
            }
            // An entry that cannot be read is reported and skipped; the others are still added.
            for (std::uint32_t i = 0; i < tree_.size(x); ++i)
                if (auto tag = read_string(tree_.item(x, i), "vehicle working tag"))
                    data.params.working_tags.push_back(*tag);
        }
    } else if constexpr (std::is_same_v<T, WidgetLayout>) {
        if (own == OwnSetting::Anchor) read_widget_anchor(x, data);
        if (own == OwnSetting::Rect) read_widget_rect(x, data);
    }
    (void)own, (void)data, (void)x, (void)obj, (void)what;
}

// Checks the settings against each other once all are read. The list of nodes tells which ones the
// file really gave, both to place the errors and to tell a written value from a default.
void SceneReader::check_slider(SliderData& s, Id v, const std::vector<std::pair<std::string_view, Id>>& read) {
    auto node = [&](std::string_view key) -> std::optional<Id> {
        for (const auto& [k, x] : read)
            if (k == key) return x;
        return std::nullopt;
    };
    std::optional<Id> min_node = node("min"), value_node = node("value");
    if (s.min > s.max) {
        // If only max is written and falls below the default min, there is no min node to point
        // at, so the error goes to the component as a whole.
        fail(min_node ? *min_node : v, "slider min " + number_text(s.min) + " is above its max " + number_text(s.max));
    } else if (value_node && (s.value < s.min || s.value > s.max)) {
        fail(*value_node, "slider value " + number_text(s.value) + " is outside its range " + number_text(s.min) +
                              " to " + number_text(s.max));
    }
    // An unwritten value becomes 0, or the end of the range nearest to it: 5 for a range of 5 to
    // 10, -2 for -10 to -2. The inner max matters when min is above max, already reported above,
    // because clamp is undefined for a reversed range.
    if (!value_node) s.value = std::clamp(0.0f, s.min, std::max(s.min, s.max));
}

void SceneReader::read_model(Id x, RendererData& r) {
    auto name = read_string(x, "renderer model");
    if (!name) return;
    if (name->empty()) return; // the mesh, as without the key (a template's way to say "no model")
    std::string what = "renderer model " + in_quotes(*name);
    // Tested before the name is stored, since it becomes part of a file name.
    if (!valid_model_name(*name)) {
        fail(x, what + ": a model name is letters, digits, '_' and '-' (the file models/NAME.gltf)");
        return;
    }
    r.model = *name;
    // Its file is loaded and checked once the objects are read (SceneAssetChecks).
    plan_.models.push_back({*name, tree_.pos(x), log_.copy()});
}

void SceneReader::read_clips_setting(Id x, AnimatorData& a, std::uint32_t obj) {
    // Kept in step with the clips: an entry is added to both lists or to neither. The builder
    // relies on this when it gives clip c the target at position c.
    std::vector<std::optional<std::uint32_t>> targets;
    if (absent(x)) return;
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
        // One trigger can start one clip only, so the second is refused, and the message tells
        // where the first one stands.
        if (auto [it, fresh] = triggers.emplace(clip->trigger, tree_.pos(item)); !fresh) {
            fail(item,
                 "two clips for the trigger " + in_quotes(clip->trigger) + " (first at " + pos_text(it->second) + ")");
            continue;
        }
        a.clips.push_back(std::move(*clip));
        targets.push_back(target);
    }
    object(obj).clip_target_refs = std::move(targets);
}

// Reads one clip and continues past errors, so that all its keys are checked in one go. ok records
// whether anything went wrong; the clip is returned only if it is still true. The target is handed
// back separately as a reference index, since the clip itself can hold only a finished handle.
std::optional<AnimClip> SceneReader::read_clip(Id v, std::uint32_t obj, std::optional<std::uint32_t>& target) {
    if (!require_map(v, "animator clip")) return std::nullopt;
    AnimClip clip;
    bool ok = true, has_trigger = false;
    for_entries(v, "animator clip setting", {"trigger", "target", "keys", "loop"}, [&](std::string_view k, Id, Id x) {
        if (k == "trigger") {
            auto t = read_string(x, "clip trigger");
            // An empty trigger counts as none and gets the message at the end.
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
            // The time of the key before, for the order check. Equal times are allowed: 0, 0.5,
            // 0.5 passes, while 0.5, 0.2 is refused at the second key.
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
                                // A part that a key does not mention stays unset, which is
                                // different from zero. The rotation is kept as the three numbers
                                // written; unlike an object's rotation it is not turned into a
                                // quaternion here.
                                auto vec = read_vec3(y, "clip key " + std::string(kk));
                                if (!vec) ok = false;
                                if (kk == "position") key.position = vec;
                                if (kk == "rotation") key.rotation = vec;
                                if (kk == "scale") key.scale = vec;
                            });
                // If a time was given but refused, ok is already false, and the key is not
                // reported a second time as having none.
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

void SceneReader::read_widget_anchor(Id x, WidgetLayout& w) {
    auto a = read_numbers(x, "widget anchor [x, y]", 2);
    if (!a) return;
    // Both numbers are checked before either is stored, so a refused anchor leaves the default one
    // whole. The ends are included: [0, 1] is valid.
    for (std::uint32_t n = 0; n < 2; ++n)
        if ((*a)[n] < 0 || (*a)[n] > 1) {
            fail(tree_.item(x, n), "widget anchor must be 0 to 1 on each axis, found " + number_text((*a)[n]));
            return;
        }
    w.anchor_x = (*a)[0];
    w.anchor_y = (*a)[1];
}

void SceneReader::read_widget_rect(Id x, WidgetLayout& w) {
    auto r = read_numbers(x, "widget rect [x, y, width, height]", 4);
    if (!r) return;
    // Starts at 2 because only width and height are limited; x and y may be negative. A width of 0
    // is accepted.
    for (std::uint32_t n = 2; n < 4; ++n)
        if ((*r)[n] < 0) {
            fail(tree_.item(x, n), "widget width and height must not be negative, found " + number_text((*r)[n]));
            return;
        }
    w.x = (*r)[0];
    w.y = (*r)[1];
    w.width = (*r)[2];
    w.height = (*r)[3];
}

void SceneReader::read_bindings(Id v, std::uint32_t owner, BindingEvent event, const std::string& what) {
    if (absent(v)) return;
    // A single binding may stand without a list around it, so both forms end in read_binding.
    if (tree_.kind(v) == Kind::Sequence) {
        for (std::uint32_t k = 0; k < tree_.size(v); ++k)
            read_binding(tree_.item(v, k), owner, event, what);
    } else {
        read_binding(v, owner, event, what);
    }
}

// Checks a binding completely, from the class and its operation to the argument and the optional
// target, and adds it to the plan only at the end. Every early return leaves no binding behind.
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
    // Splits at the first dot, with text needed on both sides: "Gate.Open" gives the class Gate
    // and the operation Open, while ".Open" and "Gate." are refused. "Gate.Open.Now" passes this
    // test and fails later, as Gate has no operation "Open.Now".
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
    // Notes the template copy being read, so that messages about this binding after the reading
    // can still name it.
    b.copy = log_.copy();
    std::string op_text = cls->name + "." + op->name;
    bool has_arg = arg && !absent(*arg);
    const char* needs = arg_kind_text(op->arg);
    // The operation decides: an argument it does not take is as much an error as a missing one. An
    // argument key with nothing after it counts as missing.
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
        // Stays empty if the node does not fit the operation's type; all types then share the one
        // message after the switch.
        std::optional<PlannedValue> value;
        switch (op->arg) {
        case ArgKind::Int:
            if (auto i = scalar_int(tree_, *arg)) value = *i;
            break;
        case ArgKind::Float:
            if (auto f = scalar_float(tree_, *arg)) value = *f;
            break;
        case ArgKind::String:
            // Any single value is taken as its text, so 12 without quotes arrives as "12".
            if (tree_.kind(*arg) == Kind::Scalar) value = tree_.text(*arg);
            break;
        case ArgKind::Slider:
            if (tree_.kind(*arg) == Kind::Scalar) {
                value = read_ref(*arg, FieldKind::Slider, nullptr, owner, op_text + " argument", false);
                // read_ref has already reported why, so the general message below is skipped.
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
        // Asks for a behaviour of the class that was called, so a path to an object without one
        // does not resolve. Without a target, target_ref stays empty and the choice is made later.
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
        // A bare name is short for a map with just a class: "- Door" means the same as "- {class:
        // Door}".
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
    // The position this behaviour will have on its object. It holds because the behaviour is
    // appended at the end of this method and nothing in between adds another to the same object.
    auto behaviour_index = static_cast<std::uint32_t>(object(obj).behaviours.size());
    // Runs parallel to the fields of the class and drives the search for missing ones below. A
    // field tried and refused counts as assigned, so it is not also called missing.
    std::vector<bool> assigned(cls->fields.size());
    std::vector<std::string> empty_entries;
    if (fields && !absent(*fields) && require_map(*fields, cls->name + " fields")) {
        // Suggestions are limited to fields a scene may set, so a correction never leads to the
        // errors about private or global fields.
        std::vector<std::string_view> scene_fields;
        for (const FieldInfo& f : cls->fields)
            if (f.scope == Scope::Scene) scene_fields.push_back(f.name);
        EarlierKeys earlier(tree_, *fields);
        for (std::uint32_t k = 0; k < tree_.size(*fields); ++k) {
            Id key = tree_.key(*fields, k), value = tree_.value(*fields, k);
            // A copy: reading a field may add nodes to the tree, which moves their texts.
            const std::string fname = tree_.text(key);
            if (repeats(key, "field", fname, earlier.first_place(k))) continue;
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
            // find_field returns a pointer into cls->fields, so the distance from its start is the
            // field's index.
            auto fi = static_cast<std::size_t>(f - cls->fields.data());
            assigned[fi] = read_field(*cls, *f, value, obj, b, behaviour_index, empty_entries);
        }
    }
    std::vector<std::string> missing;
    for (std::size_t fi = 0; fi < cls->fields.size(); ++fi) {
        const FieldInfo& f = cls->fields[fi];
        if (f.scope != Scope::Scene || assigned[fi]) continue;
        // A list with a minimum length is an error whether or not the check is strict; a single
        // required reference may be just a warning. Required fields of other kinds, such as
        // numbers, are not reported.
        if (f.is_list && f.min_length > 0)
            log_.error(b.pos, cls->name + "." + f.name + " is not assigned; the game needs at least " +
                                  std::to_string(f.min_length) + " entries");
        else if (f.need == Need::Required && is_reference_kind(f.kind))
            missing.push_back(cls->name + "." + f.name);
    }
    // All missing references of a behaviour share one message: "Gate.Door, Gate.Key are not
    // assigned; the game needs them".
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

// Reads one field into the behaviour. The result says whether the field counts as assigned, not
// whether it was read well: false comes only from a value left empty, while a refused value gives
// true because its error is already told.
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
            // Collected instead of reported at once: how serious an empty entry is depends on the
            // strict option, which read_behaviour applies after all the fields.
            if (f.need == Need::Required) empty_entries.push_back(entry);
            // An empty reference keeps its slot as an empty value, so the entries after it keep
            // their positions. In lists of other kinds an empty entry goes through read_element
            // like any value.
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
    // One bad entry drops the whole field, after the remaining entries have been checked too.
    if (!ok) return true;
    if (expands) {
        // The length can be judged only when the references are resolved, so the check is put off
        // with all it needs. The size of b.fields is the position the field gets when it is added
        // below.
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
        // The number of entries tells the two forms apart: four are a quaternion, anything else is
        // read as three Euler angles. So a list of the wrong length gets the message that names
        // both forms.
        std::size_t n = tree_.kind(v) == Kind::Sequence ? tree_.size(v) : 0;
        if (n == 4) {
            auto q = read_numbers(v, what, 4);
            if (!q) return std::nullopt;
            // The second argument is returned when the length is zero, and an all-zero result is
            // no rotation, so it marks that case. Other quaternions are scaled to length one: [0,
            // 0, 0, 2] becomes [0, 0, 0, 1].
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
        // Assets stay names in the plan here, with no link as for components; the text goes to the
        // field when the scene is built.
        if (auto x = read_asset_name(v, f.kind, what)) return PlannedValue(*x);
        return std::nullopt;
    default:
        // All kinds not handled above are references: objects, behaviours and components.
        return read_ref(v, f.kind, f.behaviour_type, obj, what, in_list);
    }
}

std::string SceneReader::class_name_of(const std::type_info* type) const {
    if (!type) return "behaviour";
    // Types are compared by value and not by address, since one type can have several type_info
    // objects. The name that type_info itself gives is a last resort and depends on the compiler.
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
    // Numbers and truth values are scalars as well, so they are ruled out by name; the message can
    // then say what was found instead of calling 5 a bad path.
    if (tree_.kind(v) != Kind::Scalar || tree_.is_null(v) || scalar_float(tree_, v) || scalar_bool(tree_, v)) {
        fail(v, what + ": expected " + expectation(kind, type) + ", found " + describe_node(tree_, v));
        return std::nullopt;
    }
    const std::string& path = tree_.text(v);
    // A bare name is refused because it does not say where to start: for "Door" the message offers
    // "/Door" for a root object and "./Door" for a child.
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
    // An index and not a pointer, as plan_.refs keeps growing and moves its elements.
    return PlannedValue(RefValue{static_cast<std::uint32_t>(plan_.refs.size() - 1)});
}

// ---- Values

std::optional<std::string> SceneReader::read_asset_name(Id v, FieldKind kind, const std::string& what) {
    auto name = read_string(v, what);
    if (!name) return name;
    // The names are gathered from what the plan holds at this moment, which is why the tables must
    // be read before the objects. They serve both the test and the suggestion in the message.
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
