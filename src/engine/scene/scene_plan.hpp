#pragma once
// A scene file read and validated: everything needed to build the scene, with every name
// and reference already resolved to positions in the plan. Building it cannot fail.
#include <cstdint>
#include <optional>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/components.hpp"
#include "engine/scene/diagnostic_log.hpp"
#include "engine/core/runtime.hpp"

namespace hb::engine {

// A reference to one or more objects of the plan (a path ending in "/*" names every child).
struct PlannedRef {
    std::string path; // as written
    TextPos pos;
    std::uint32_t base = 0;             // the object relative paths start from
    FieldKind kind = FieldKind::Object; // Object, Behaviour or a component kind
    const std::type_info* behaviour_type = nullptr;
    std::string what;        // what the reference is for, in messages ("Gate.Door")
    bool allow_many = false; // in a list, where "/*" may expand
    std::uint32_t copy = 0;  // the template copy it was written in (0: none)
    // Resolved: (object, the behaviour's position on it for behaviour references).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> targets;
};

struct RefValue {
    std::uint32_t ref = 0; // index into ScenePlan::refs
};

struct PlannedValue;
using PlannedList = std::vector<PlannedValue>;
struct PlannedValue : std::variant<std::monostate, bool, int, float, std::string, Vec3, Quat, RefValue, PlannedList> {
    using variant::variant;
};

struct PlannedField {
    const FieldInfo* field = nullptr;
    PlannedValue value;
};

struct PlannedBehaviour {
    const ClassInfo* cls = nullptr;
    bool enabled = true;
    TextPos pos;
    std::vector<PlannedField> fields;
};

enum class BindingEvent { Click, ValueChanged };

struct PlannedBinding {
    TextPos pos;
    std::uint32_t owner = 0; // the object with the button or slider
    BindingEvent event = BindingEvent::Click;
    const ClassInfo* cls = nullptr;
    const OperationInfo* operation = nullptr;
    std::optional<std::uint32_t> target_ref; // else the first behaviour of the class in the scene
    PlannedValue argument;
    std::uint32_t copy = 0;
    // Resolved.
    std::uint32_t target_object = 0, target_behaviour = 0;
};

inline constexpr std::uint32_t no_object = UINT32_MAX;

// A component setting that names an asset of the scene's tables or refers to an object
// (component_table.hpp): the component's and the setting's key, and the asset's name or
// the reference.
struct PlannedLink {
    std::string_view component, setting;
    std::string asset;
    std::optional<std::uint32_t> ref;
};

struct PlannedObject : Components {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    std::uint32_t parent = no_object;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    TextPos pos;

    // What the components' settings refer to by name or path, put in as the plan is built.
    std::vector<PlannedLink> links;
    std::vector<std::optional<std::uint32_t>> clip_target_refs; // one per animator clip

    std::vector<PlannedBehaviour> behaviours;
};

class ScenePlan : public PreparedScene {
public:
    struct MaterialAsset {
        std::string name;
        Color color;
    };
    struct ClipAsset {
        std::string name;
        // The file to play, relative to the assets (audio/click.wav); as the scene names it
        // when it was read without an assets directory.
        std::string file;
        TextPos pos; // where the file is named
    };
    // A model a renderer draws, and where the scene names it.
    struct ModelUse {
        std::string name;
        TextPos pos;
        std::uint32_t copy = 0; // the template copy it was written in (0: none)
    };

    std::string file;
    std::vector<MaterialAsset> materials;
    std::vector<ClipAsset> clips;
    std::vector<ModelUse> models;
    std::vector<std::string> sprites;
    Lighting lighting;
    std::vector<PlannedObject> objects; // depth first, in file order: the creation order
    std::vector<PlannedRef> refs;
    std::vector<PlannedBinding> bindings;

    // Adds the scene's assets, creates its objects, components and behaviours, then sets
    // the fields and bindings (so references may point forward). Runs no moments. The plan
    // is left as it was: it can be built again.
    void build(Runtime& rt) override { build_into(rt); }
    void build_into(Runtime& rt) const;
};

} // namespace hb::engine
