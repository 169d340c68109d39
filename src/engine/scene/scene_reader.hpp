#pragma once
// Reads a scene file's tree into a plan: the asset tables, templates and repeats expanded,
// objects with their components and behaviours, each value checked against what it is
// for. References are recorded by path, to be resolved once every object is known
// (SceneResolver).
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component_table.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/scene_load_options.hpp"
#include "engine/scene/scene_plan.hpp"
#include "engine/scene/yaml_tree.hpp"

namespace hb::engine {

// A list whose length is known only once its "/*" entries are expanded.
struct LengthCheck {
    std::uint32_t object = 0, behaviour = 0, field = 0;
    std::size_t min_length = 0;
    TextPos pos;
    std::string what;
    std::uint32_t copy = 0;
};

class SceneReader {
public:
    SceneReader(YamlTree& tree, const ClassTable& classes, const SceneLoadOptions& options, DiagnosticLog& log,
                ScenePlan& plan);
    // The asset tables and the templates; false when the file holds no scene at all.
    bool read_tables();
    // The objects, their components and behaviours, templates and repeats expanded.
    void read_objects();
    // A template no object uses, once the file has no errors.
    void warn_unused_templates();
    const std::vector<LengthCheck>& length_checks() const { return length_checks_; }
    // What the scene stood for once read, every alias and template copy written out.
    std::uint64_t expanded_values() const { return values_; }

    // More objects than this is a runaway repeat, not a scene.
    static constexpr std::size_t max_objects = 200000;
    // Objects inside objects, template copies included. A file alone reaches 49 within the
    // YAML nesting limit; templates that use each other could otherwise nest without end
    // (and each level is a few calls deeper on the stack).
    static constexpr std::size_t max_object_depth = 50;

private:
    using Id = YamlTree::Id;
    struct Template {
        std::string name;
        TextPos pos;
        std::optional<Id> object;
        struct Param {
            std::string name;
            std::optional<Id> default_value; // none: each use must give it
        };
        std::vector<Param> params;
        bool used = false;
        bool expanding = false;
    };
    using Env = std::vector<std::pair<std::string_view, Id>>;
    struct Axis {
        int count = 1;
        float start = 0, step = 1;
    };

    // Tables.
    void read_materials(Id v);
    void read_clips(Id v);
    void read_sprites(Id v);
    void read_templates(Id v);

    // Objects.
    void read_children(Id v, std::uint32_t parent);
    std::uint32_t read_object(Id map, std::uint32_t parent, Vec3 offset, const std::string& suffix);
    void expand(Id entry, std::uint32_t parent);
    std::optional<Axis> read_axis(Id v, char axis);
    // Counts a template copy (standing for `copies` copies like it) into what the scene
    // stands for; false when that passes YamlTree's limits.
    bool count_copy(Id copy, std::size_t copies);
    // The node with the parameters put in; a node without any stays shared.
    Id instantiate(Id node, const Env& env, const Template& t);
    Id copy_node(Id node, const Env& env, const Template& t);
    Id substitute(Id node, const Env& env, const Template& t);

    // Components.
    void read_components(Id v, std::uint32_t obj);
    template <class T> void read_component(const ComponentTable<T>& table, Id v, std::uint32_t obj);
    // False when the setting keeps its default (refused, or given nothing).
    template <class T>
    bool read_setting(const Setting<T>& s, T& data, Id x, std::uint32_t obj, const std::string& what);
    template <class T>
    void read_own_setting(OwnSetting own, T& data, Id x, std::uint32_t obj, const std::string& what);
    template <class T> static std::string_view table_key_of();
    void check_slider(SliderData& s, Id v, const std::vector<std::pair<std::string_view, Id>>& read);
    void read_model(Id v, RendererData& r);
    void read_clips_setting(Id v, AnimatorData& a, std::uint32_t obj);
    std::optional<AnimClip> read_clip(Id v, std::uint32_t obj, std::optional<std::uint32_t>& target);
    void read_widget_anchor(Id v, WidgetLayout& w);
    void read_widget_rect(Id v, WidgetLayout& w);
    void read_bindings(Id v, std::uint32_t owner, BindingEvent event, const std::string& what);
    void read_binding(Id v, std::uint32_t owner, BindingEvent event, const std::string& what);

    // Behaviours.
    void read_behaviours(Id v, std::uint32_t obj);
    void read_behaviour(Id v, std::uint32_t obj);
    // False when the field stays unassigned (absent, or given nothing).
    bool read_field(const ClassInfo& cls, const FieldInfo& f, Id v, std::uint32_t obj, PlannedBehaviour& b,
                    std::uint32_t behaviour_index, std::vector<std::string>& empty_entries);
    std::optional<PlannedValue> read_element(const FieldInfo& f, Id v, std::uint32_t obj, const std::string& what,
                                             bool in_list);
    std::optional<PlannedValue> read_ref(Id v, FieldKind kind, const std::type_info* type, std::uint32_t base,
                                         const std::string& what, bool in_list);
    std::string class_name_of(const std::type_info* type) const;
    std::string expectation(FieldKind kind, const std::type_info* type) const;

    // Values.
    template <class F>
    void for_entries(Id map, std::string_view what, const std::vector<std::string_view>& known, F&& f);
    bool require_map(Id v, const std::string& what);
    bool require_settings(Id v, const std::string& what); // a map, or true for all defaults
    std::optional<bool> read_bool(Id v, const std::string& what);
    std::optional<int> read_int(Id v, const std::string& what);
    std::optional<float> read_float(Id v, const std::string& what);
    // A number that must be at least `min` (or above it, when `exclusive`).
    std::optional<float> read_float_at_least(Id v, const std::string& what, float min, bool exclusive = false);
    std::optional<std::string> read_string(Id v, const std::string& what);
    std::optional<Vec3> read_vec3(Id v, const std::string& what, bool non_negative = false);
    std::optional<std::vector<float>> read_numbers(Id v, const std::string& what, std::size_t count);
    std::optional<Color> read_color(Id v, const std::string& what);
    std::optional<std::string> read_asset_name(Id v, FieldKind kind, const std::string& what);

    void fail(Id node, std::string message);
    // The one check of names that must be unique in a table, a map or a list: reports
    // "duplicate <what> "<name>" (first at line:column)" when `first` is the earlier place.
    bool repeats(Id node, std::string_view what, const std::string& name, std::optional<TextPos> first);
    bool invalid(Id v) const { return tree_.node(v).invalid; }
    bool absent(Id v) const { return tree_.is_null(v) && !tree_.node(v).invalid; }
    PlannedObject& object(std::uint32_t i) { return plan_.objects[i]; }

    YamlTree& tree_;
    const ClassTable& classes_;
    const SceneLoadOptions& options_;
    DiagnosticLog& log_;
    ScenePlan& plan_;
    std::vector<Template> templates_;
    std::vector<LengthCheck> length_checks_;
    bool too_many_ = false;
    std::uint32_t copies_ = 0; // template copies made so far
    std::size_t depth_ = 0;    // objects around the ones being read
    // What the scene stands for so far, every alias and template copy written out: the
    // file's own tree, then each copy as it is made (YamlTree's limits).
    std::uint64_t values_ = 0, bytes_ = 0;
    // Within one copy: the copies of nodes that aliases share (so that a shared node is
    // copied once, not once for each way to it), and the text made from parameters.
    std::unordered_map<Id, Id> copied_;
    std::uint64_t made_bytes_ = 0;
    bool text_overflow_ = false;
    std::optional<Id> objects_; // the top-level objects, read after the tables
};

} // namespace hb::engine
