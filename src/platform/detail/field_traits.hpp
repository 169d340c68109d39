/*
 * Converts between typed C++ fields and the `Value` variant, with the conversion chosen at compile
 * time from the field's type. `Describe` takes `kind`, `get` and `set` from the matching
 * `FieldTraits` specialization and wraps them in the closures of a `FieldInfo`; for a list it
 * applies them to each element. A field type without a specialization does not compile, because
 * the primary template is only declared. `set` reports through its result: an empty string means
 * the value was stored, any other text is the error.
 */
#pragma once
// How a C++ field type maps to a field kind and back: the getters and setters `Describe`
// builds a field's record from.
#include <string>
#include <typeinfo>
#include <variant>

#include "platform/detail/class_info.hpp"

namespace hb {

// How a C++ field type maps to a field kind and back.
template <class M> struct FieldTraits;
// Null for a type that is not a `Ref`, so `Describe` can fill `behaviour_type` for any field
// without a special case.
template <class M> struct BehaviourTypeOf {
    static constexpr const std::type_info* get() { return nullptr; }
};
// Records T as declared in the `Ref`; the behaviour assigned later may be of a class derived from
// it.
template <class T> struct BehaviourTypeOf<Ref<T>> {
    static const std::type_info* get() { return &typeid(T); }
};

namespace detail {
std::string check_component(FieldKind kind, SceneObject obj);
// Zero means no such asset, matching the id that an empty asset handle holds.
std::uint32_t find_asset(FieldKind kind, std::string_view name);
std::string asset_name(FieldKind kind, std::uint32_t id);
// Stores an asset given by name; a monostate value empties the field. Each error returns before
// `out` is written, so a refused value leaves the field, which `Describe` passes in directly, as
// it was.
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
// Stores a component given by the object that carries it. Monostate and an object of index 0 both
// empty the field before `check_component` is asked; any other object must pass that check, and
// its error text is handed back with `out` unchanged.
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
    // A component handle has no identity of its own: object (5, 2) becomes handle (5, 2).
    out = C(o->index(), o->generation());
    return {};
}
} // namespace detail

// Type and kind are separate arguments because their names can differ, as with `std::string` and
// `String`. `set` is only declared here and needs a definition for each type.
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
    // A stale reference reads as monostate, just like an empty one, and `set` accepts that back as
    // empty.
    static Value get(const Ref<T>& r) { return r ? Value(r.id()) : Value(); }
    // Takes monostate (empties the field), a behaviour's id, or an object to search for a
    // behaviour of class T. A refused value leaves `out` unchanged.
    static std::string set(Ref<T>& out, const Value& v) {
        if (std::holds_alternative<std::monostate>(v)) {
            out = {};
            return {};
        }
        if (auto* id = std::get_if<BehaviourId>(&v)) {
            // The cast of a null pointer is null, so an id whose behaviour is gone is refused with
            // this same message. A class derived from T passes.
            if (!dynamic_cast<T*>(resolve(*id))) return "the behaviour is not of the required class";
            out = Ref<T>(*id);
            return {};
        }
        auto* o = std::get_if<SceneObject>(&v);
        if (!o) return "expected a reference to an object";
        // Looks on the object itself, not below it; with several matches the first is taken.
        Ref<T> found = o->behaviour<T>();
        if (!found) return "object \"" + o->name() + "\" has no behaviour of the required class";
        out = found;
        return {};
    }
};

} // namespace hb
