#pragma once
// Describing a behaviour class: its fields and its named operations, listed once in the
// class's `describe`. One registry built from these serves the scene loader, button and
// slider bindings, delayed calls and the console.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

enum Moment : unsigned {
    MomentCreate = 1,
    MomentFirstFrame = 2,
    MomentUpdate = 4,
    MomentLateUpdate = 8,
    MomentTriggerEnter = 16,
    MomentTriggerExit = 32,
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> make;
    const std::type_info* type = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    unsigned moments = 0; // the moments the class overrides

    const FieldInfo* find_field(std::string_view n) const;
    const OperationInfo* find_operation(std::string_view n) const;
};

// How a C++ field type maps to a field kind and back.
template <class M> struct FieldTraits;
template <class M> struct BehaviourTypeOf {
    static constexpr const std::type_info* get() { return nullptr; }
};
template <class T> struct BehaviourTypeOf<Ref<T>> {
    static const std::type_info* get() { return &typeid(T); }
};

namespace detail {
std::string check_component(FieldKind kind, SceneObject obj);
std::uint32_t find_asset(FieldKind kind, std::string_view name);
std::string asset_name(FieldKind kind, std::uint32_t id);
template <class A> std::string set_asset(FieldKind kind, A& out, const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) {
        out = A{};
        return {};
    }
    auto* s = std::get_if<std::string>(&v);
    if (!s) return "expected the name of a " + std::string(field_kind_name(kind));
    std::uint32_t id = find_asset(kind, *s);
    if (!id) return "no " + std::string(field_kind_name(kind)) + " named \"" + *s + "\"";
    out = A{id};
    return {};
}
template <class C> std::string set_component(FieldKind kind, C& out, const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) {
        out = C{};
        return {};
    }
    auto* o = std::get_if<SceneObject>(&v);
    if (!o) return "expected a reference to an object";
    // The empty handle: what a component whose object is gone reads as.
    if (o->index() == 0) {
        out = C{};
        return {};
    }
    if (auto e = check_component(kind, *o); !e.empty()) return e;
    out = C(o->index(), o->generation());
    return {};
}
} // namespace detail

#define HB_SCALAR_TRAITS(Type, Kind)                                                                                   \
    template <> struct FieldTraits<Type> {                                                                             \
        static constexpr FieldKind kind = FieldKind::Kind;                                                             \
        static Value get(const Type& v) { return v; }                                                                  \
        static std::string set(Type& out, const Value& v);                                                             \
    };
HB_SCALAR_TRAITS(bool, Bool)
HB_SCALAR_TRAITS(int, Int)
HB_SCALAR_TRAITS(float, Float)
HB_SCALAR_TRAITS(std::string, String)
HB_SCALAR_TRAITS(SceneObject, Object)
HB_SCALAR_TRAITS(Vec3, Vec3)
HB_SCALAR_TRAITS(Quat, Quat)
#undef HB_SCALAR_TRAITS

#define HB_COMPONENT_TRAITS(Type)                                                                                      \
    template <> struct FieldTraits<Type> {                                                                             \
        static constexpr FieldKind kind = FieldKind::Type;                                                             \
        static Value get(const Type& v) { return v.object(); }                                                         \
        static std::string set(Type& out, const Value& v) { return detail::set_component(kind, out, v); }              \
    };
HB_COMPONENT_TRAITS(Collider)
HB_COMPONENT_TRAITS(Animator)
HB_COMPONENT_TRAITS(Slider)
HB_COMPONENT_TRAITS(TextLabel)
HB_COMPONENT_TRAITS(Renderer)
HB_COMPONENT_TRAITS(ParticleEmitter)
HB_COMPONENT_TRAITS(Button)
HB_COMPONENT_TRAITS(Image)
HB_COMPONENT_TRAITS(AudioSource)
#undef HB_COMPONENT_TRAITS

#define HB_ASSET_TRAITS(Type)                                                                                          \
    template <> struct FieldTraits<Type> {                                                                             \
        static constexpr FieldKind kind = FieldKind::Type;                                                             \
        static Value get(const Type& v) { return v ? Value(v.name()) : Value(); }                                      \
        static std::string set(Type& out, const Value& v) { return detail::set_asset(kind, out, v); }                  \
    };
HB_ASSET_TRAITS(Material)
HB_ASSET_TRAITS(AudioClip)
HB_ASSET_TRAITS(Sprite)
#undef HB_ASSET_TRAITS

template <class T> struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::Behaviour;
    static Value get(const Ref<T>& r) { return r ? Value(r.id()) : Value(); }
    static std::string set(Ref<T>& out, const Value& v) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return {};
        }
        if (auto* id = std::get_if<BehaviourId>(&v)) {
            if (!dynamic_cast<T*>(resolve(*id))) return "the behaviour is not of the required class";
            out = Ref<T>(*id);
            return {};
        }
        auto* o = std::get_if<SceneObject>(&v);
        if (!o) return "expected a reference to an object";
        Ref<T> found = o->behaviour<T>();
        if (!found) return "object \"" + o->name() + "\" has no behaviour of the required class";
        out = found;
        return {};
    }
};

template <class T> class Describe {
public:
    explicit Describe(ClassInfo& info) : info_(info) {}

    // A scene-assigned field. `need` matters for references; plain values have defaults.
    template <class M> void field(std::string name, M T::*member, Need need = Need::Required) {
        add(std::move(name), member, Scope::Scene, need);
    }
    // A scene-assigned list of at least `min_length` entries.
    template <class E>
    void list(std::string name, std::vector<E> T::*member, std::size_t min_length, Need need = Need::Required) {
        FieldInfo f = base<E>(std::move(name), Scope::Scene, need);
        f.is_list = true;
        f.min_length = min_length;
        f.get = [member](const Behaviour* b) {
            ValueList out;
            for (const E& e : static_cast<const T*>(b)->*member)
                out.push_back(FieldTraits<E>::get(e));
            return Value(std::move(out));
        };
        f.set = [member](Behaviour* b, const Value& v) -> std::string {
            auto* l = std::get_if<ValueList>(&v);
            if (!l) return "expected a list";
            std::vector<E> out(l->size());
            for (std::size_t k = 0; k < l->size(); ++k)
                if (auto e = FieldTraits<E>::set(out[k], (*l)[k]); !e.empty())
                    return "entry " + std::to_string(k) + ": " + e;
            static_cast<T*>(b)->*member = std::move(out);
            return {};
        };
        info_.fields.push_back(std::move(f));
    }
    // The behaviour's own state: the console reads it, scene files cannot assign it.
    template <class M> void hidden(std::string name, M T::*member) {
        add(std::move(name), member, Scope::Private, Need::Optional);
    }
    // A process-wide field of the class, reset to `start` when a new application starts.
    template <class M> void global(std::string name, M* field, M start) {
        FieldInfo f = base<M>(std::move(name), Scope::Global, Need::Optional);
        f.get = [field](const Behaviour*) { return FieldTraits<M>::get(*field); };
        f.set = [field](Behaviour*, const Value& v) { return FieldTraits<M>::set(*field, v); };
        f.reset = [field, start] { *field = start; };
        info_.fields.push_back(std::move(f));
    }

    void op(std::string name, void (T::*fn)()) {
        add_op(std::move(name), ArgKind::None, [fn](Behaviour& b, const Value&) { (static_cast<T&>(b).*fn)(); });
    }
    void op(std::string name, void (T::*fn)(int)) {
        add_op(std::move(name), ArgKind::Int,
               [fn](Behaviour& b, const Value& v) { (static_cast<T&>(b).*fn)(as_int(v)); });
    }
    void op(std::string name, void (T::*fn)(float)) {
        add_op(std::move(name), ArgKind::Float,
               [fn](Behaviour& b, const Value& v) { (static_cast<T&>(b).*fn)(as_float(v)); });
    }
    void op(std::string name, void (T::*fn)(std::string)) {
        add_op(std::move(name), ArgKind::String, [fn](Behaviour& b, const Value& v) {
            auto* s = std::get_if<std::string>(&v);
            (static_cast<T&>(b).*fn)(s ? *s : std::string());
        });
    }
    void op(std::string name, void (T::*fn)(Slider)) {
        add_op(std::move(name), ArgKind::Slider, [fn](Behaviour& b, const Value& v) {
            auto* o = std::get_if<SceneObject>(&v);
            (static_cast<T&>(b).*fn)(o ? o->slider() : Slider());
        });
    }
    // A timed routine startable by name: it runs as a routine of the behaviour.
    void op(std::string name, Routine (T::*fn)()) {
        add_op(std::move(name), ArgKind::None,
               [fn](Behaviour& b, const Value&) { b.start_routine((static_cast<T&>(b).*fn)()); });
    }

private:
    static int as_int(const Value& v) {
        if (auto* i = std::get_if<int>(&v)) return *i;
        if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
        return 0;
    }
    static float as_float(const Value& v) {
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
        return 0;
    }
    template <class M> static FieldInfo base(std::string name, Scope scope, Need need) {
        FieldInfo f;
        f.name = std::move(name);
        f.kind = FieldTraits<M>::kind;
        f.scope = scope;
        f.need = is_reference_kind(f.kind) ? need : Need::Optional;
        f.behaviour_type = BehaviourTypeOf<M>::get();
        return f;
    }
    template <class M> void add(std::string name, M T::*member, Scope scope, Need need) {
        FieldInfo f = base<M>(std::move(name), scope, need);
        f.get = [member](const Behaviour* b) { return FieldTraits<M>::get(static_cast<const T*>(b)->*member); };
        f.set = [member](Behaviour* b, const Value& v) { return FieldTraits<M>::set(static_cast<T*>(b)->*member, v); };
        info_.fields.push_back(std::move(f));
    }
    void add_op(std::string name, ArgKind arg, std::function<void(Behaviour&, const Value&)> fn) {
        info_.operations.push_back({std::move(name), arg, std::move(fn)});
    }
    ClassInfo& info_;
};

namespace detail {
template <class T> constexpr unsigned moments_of() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::on_create), void (Behaviour::*)()>) m |= MomentCreate;
    if constexpr (!std::is_same_v<decltype(&T::on_first_frame), void (Behaviour::*)()>) m |= MomentFirstFrame;
    if constexpr (!std::is_same_v<decltype(&T::on_update), void (Behaviour::*)()>) m |= MomentUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_late_update), void (Behaviour::*)()>) m |= MomentLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_enter), void (Behaviour::*)(const TriggerInfo&)>)
        m |= MomentTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::on_trigger_exit), void (Behaviour::*)(const TriggerInfo&)>)
        m |= MomentTriggerExit;
    return m;
}
} // namespace detail

// The table of behaviour classes. Each game directory adds its classes in one function.
class ClassTable {
public:
    // T needs `static void describe(Describe<T>&)`.
    template <class T> void add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->make = [] { return std::unique_ptr<Behaviour>(new T()); };
        info->type = &typeid(T);
        info->moments = detail::moments_of<T>();
        Describe<T> d(*info);
        T::describe(d);
        classes_.push_back(std::move(info));
    }
    const ClassInfo* find(std::string_view name) const;
    template <class T> const ClassInfo* find() const {
        for (const auto& c : classes_)
            if (*c->type == typeid(T)) return c.get();
        return nullptr;
    }
    const std::vector<std::unique_ptr<ClassInfo>>& all() const { return classes_; }
    // Every process-wide field back to its start value, as in a new process.
    void reset_globals() const;

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
};

} // namespace hb
