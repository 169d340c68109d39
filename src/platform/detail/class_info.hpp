#pragma once
// The class table's records: what the runtime, the scene loader and the console know of a
// behaviour class (its fields, operations and moments) and the values its fields hold. The
// game never names these; it writes `describe` (platform/describe.hpp), which builds them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/behaviour.hpp"

namespace hb {

struct Value;
using ValueList = std::vector<Value>;

// A field's value as the loader and the console see it. Components and behaviours are
// named by their object (a component field holds the object that carries it); assets by
// their name.
struct Value
    : std::variant<std::monostate, bool, int, float, std::string, SceneObject, BehaviourId, Vec3, Quat, ValueList> {
    using variant::variant;
};

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Object,
    Behaviour,
    Collider,
    Animator,
    Slider,
    TextLabel,
    Renderer,
    ParticleEmitter,
    Button,
    Image,
    AudioSource,
    Material,
    AudioClip,
    Sprite,
    Vec3,
    Quat,
};
std::string_view field_kind_name(FieldKind k);
// A reference (an object, a behaviour, a component or an asset), which may be empty, as
// against a plain value, which always has one.
constexpr bool is_reference_kind(FieldKind k) {
    switch (k) {
    case FieldKind::Bool:
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::String:
    case FieldKind::Vec3:
    case FieldKind::Quat:
        return false;
    default:
        return true;
    }
}

// Scene: assigned by scene files. Private: the behaviour's own state, readable by the
// console, never by a scene file. Global: a process-wide (static) field of the class.
enum class Scope { Scene, Private, Global };
// Whether the game needs a reference field assigned, or may leave it empty.
enum class Need { Required, Optional };

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool is_list = false;
    Scope scope = Scope::Scene;
    Need need = Need::Optional;
    std::size_t min_length = 0;
    // For FieldKind::Behaviour: the class a reference must have (compare with ClassInfo::type).
    const std::type_info* behaviour_type = nullptr;
    // For a global field the behaviour argument is ignored (may be null).
    std::function<Value(const Behaviour*)> get;
    // Returns an empty string on success, else what is wrong with the value.
    std::function<std::string(Behaviour*, const Value&)> set;
    // Global fields only: back to the value at process start.
    std::function<void()> reset;
};

enum class ArgKind { None, Int, Float, String, Slider };

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Slider arguments arrive as the slider's object.
    std::function<void(Behaviour&, const Value&)> invoke;
};

// The moments a class may override, one bit each in `ClassInfo::moments`.
enum class Moment : unsigned {
    Create = 1,
    FirstFrame = 2,
    Update = 4,
    LateUpdate = 8,
    TriggerEnter = 16,
    TriggerExit = 32,
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> make;
    const std::type_info* type = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    unsigned moments = 0; // the moments the class overrides

    bool overrides(Moment m) const { return (moments & static_cast<unsigned>(m)) != 0; }

    const FieldInfo* find_field(std::string_view n) const;
    const OperationInfo* find_operation(std::string_view n) const;
};

} // namespace hb
