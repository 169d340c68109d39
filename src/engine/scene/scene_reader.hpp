#pragma once
// Reads a scene file's tree into a plan: the asset tables, then the objects with their
// components (through each component's table) and behaviours, each value checked against
// what it is for. References are recorded by path, to be resolved once every object is known
// (SceneResolver).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component_table.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/scene/scene_load_options.hpp"
#include "engine/scene/scene_plan.hpp"
#include "engine/scene/scene_templates.hpp"
#include "engine/scene/shape_checks.hpp"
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

// The shape checks of the tree are its own (ShapeChecks); templates and repeats come to it
// as plain copies (SceneTemplates).
class SceneReader : public ShapeChecks {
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
    std::uint64_t expanded_values() const { return templates_.expanded_values(); }

    // More objects than this is a runaway repeat, not a scene.
    static constexpr std::size_t max_objects = SceneTemplates::max_objects;
    // Objects inside objects, template copies included. A file alone reaches 49 within the
    // YAML nesting limit; templates that use each other could otherwise nest without end
    // (and each level is a few calls deeper on the stack).
    static constexpr std::size_t max_object_depth = 50;

private:
    // Tables.
    void read_materials(Id v);
    void read_clips(Id v);
    void read_sprites(Id v);
    void read_lighting(Id v);

    // Objects.
    void read_children(Id v, std::uint32_t parent);
    std::uint32_t read_object(Id map, std::uint32_t parent, Vec3 offset, const std::string& suffix);
    void expand(Id entry, std::uint32_t parent);

    // Components.
    void read_components(Id v, std::uint32_t obj);
    template <class T> void read_component(const ComponentTable<T>& table, Id v, std::uint32_t obj);
    // False when the setting keeps its default (refused, or given nothing).
    template <class T>
    bool read_setting(const Setting<T>& s, T& data, Id x, std::uint32_t obj, const std::string& what);
    template <class T> void read_own_setting(OwnSetting own, T& data, Id x, std::uint32_t obj, const std::string& what);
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
    std::optional<std::string> read_asset_name(Id v, FieldKind kind, const std::string& what);

    PlannedObject& object(std::uint32_t i) { return plan_.objects[i]; }

    const ClassTable& classes_;
    const SceneLoadOptions& options_;
    ScenePlan& plan_;
    SceneTemplates templates_;
    std::vector<LengthCheck> length_checks_;
    bool too_many_ = false;
    std::size_t depth_ = 0;     // objects around the ones being read
    std::optional<Id> objects_; // the top-level objects, read after the tables
};

} // namespace hb::engine
