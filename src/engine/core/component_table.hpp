#pragma once
// Each component's one list of settings: the key a scene file writes, the member it sets,
// its type and range, what it refers to and whether the console reaches it; a setting's
// default is its member's initial value in components.hpp. The scene reader reads a
// component through its table, the plan's builder and instantiate follow the references
// the tables name, the console reads and sets the settings its rows offer, and the
// resolver and the field checks ask the tables whether an object carries a component. A
// new setting is a member of its struct and a row of its table.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "engine/core/components.hpp"

namespace hb::engine {

// The bounds of a number setting; none: any finite number.
struct NumberRange {
    std::optional<float> min{};
    bool above_min = false; // min itself is refused
    std::optional<float> max{};
    bool below_max = false; // max itself is refused
};
// What a message adds after a setting's name when `value` is out of `range`
// (" must not be negative", " must be 0 to 1", ...); empty when it is in range.
std::string range_rule(const NumberRange& range, float value);

// Whether the console shows a setting under its object's component (/Tractor.collider.enabled)
// and lets a script set it.
enum class ConsoleAccess { None, Read, Write };

// One of the names a choice setting takes.
struct Choice {
    std::string_view name;
    int value;
    bool suggested = true; // offered by "did you mean"
};

// Where a setting's value goes in its component T.
template <class T, class F> using Place = F& (*)(T&);
template <class T> struct ChoicePlace {
    void (*set)(T&, int);
    std::span<const Choice> choices;
    std::string_view noun; // what "unknown <noun> ..." calls it
};
// Settings the scene reader reads by rules of their own: a list of clips or bindings, a
// model file, numbers that belong together.
enum class OwnSetting { Model, Clips, ClickBindings, ValueBindings, Wheels, WorkingTags, Anchor, Rect };

// An asset is named and an object is a path in the file; both are put in when the plan is
// built (Material, Sprite and SceneObject places).
template <class T> using SettingPlace =
    std::variant<Place<T, bool>, Place<T, float>, Place<T, Vec3>, Place<T, Color>, Place<T, std::string>,
                 Place<T, Material>, Place<T, Sprite>, Place<T, SceneObject>, ChoicePlace<T>, OwnSetting>;

template <class T> struct Setting {
    std::string_view key;
    SettingPlace<T> place;
    NumberRange range{};      // a number's bounds; for a vector, a min of 0 keeps each axis non-negative
    std::string_view label{}; // what messages call it; empty: "<component> <key>"
    ConsoleAccess console = ConsoleAccess::None;
};

template <class T> struct ComponentTable {
    using value_type = T;
    std::string_view key;  // under components: in a scene file
    std::string_view noun; // what messages call it ("vehicle controller")
    std::optional<T> Components::*member;
    std::span<const Setting<T>> settings;
    std::optional<FieldKind> kind{}; // how a behaviour's field refers to it; none: no field can
    // Physics keeps its own copy of the component: a setting changed after the scene is
    // built is announced (World::changed) so the copy follows.
    bool announces_change = false;
    std::string_view console_name{}; // the console's member of an object; empty: the key
};

// A component that is only there or not (a panel, a camera rig).
struct ComponentFlag {
    std::string_view key;
    bool Components::*member;
};

namespace table_detail {
template <auto M> struct member;
template <class T, class F, F T::*M> struct member<M> {
    static F& at(T& c) { return c.*M; }
};
template <auto Outer, auto Inner> struct nested;
template <class T, class O, class F, O T::*Outer, F O::*Inner> struct nested<Outer, Inner> {
    static F& at(T& c) { return (c.*Outer).*Inner; }
};
template <auto M> struct choice;
template <class T, class E, E T::*M> struct choice<M> {
    static void set(T& c, int v) { c.*M = static_cast<E>(v); }
};
} // namespace table_detail

// The place of a member, of a member's member, and of an enum member set by a choice.
template <auto M> inline constexpr auto at = &table_detail::member<M>::at;
template <auto Outer, auto Inner> inline constexpr auto at_nested = &table_detail::nested<Outer, Inner>::at;
template <auto M> inline constexpr auto choice_of = &table_detail::choice<M>::set;

using ComponentTables =
    std::tuple<ComponentTable<ColliderData>, ComponentTable<RigidBodyData>, ComponentTable<VehicleData>,
               ComponentTable<ChaseCameraData>, ComponentTable<RendererData>, ComponentTable<AnimatorData>,
               ComponentTable<ParticleData>, ComponentTable<AudioSourceData>, ComponentTable<TextData>,
               ComponentTable<SliderData>, ComponentTable<ButtonData>, ComponentTable<ImageData>,
               ComponentTable<WidgetLayout>>;
// Every component, in the order the scene format lists them; the flags come after.
const ComponentTables& component_tables();
std::span<const ComponentFlag> component_flags();

template <class F> void for_each_component_table(F&& f) {
    std::apply([&](const auto&... table) { (f(table), ...); }, component_tables());
}

// Whether `c` carries the component a field of that kind refers to (true for kinds that
// are no component).
bool has_component(const Components& c, FieldKind kind);

// Whether `c` carries the component with that scene key, and what messages call it.
bool has_component_named(const Components& c, std::string_view key);
std::string_view component_noun(std::string_view key);

// Calls `f` with each object a setting of `c`'s components refers to.
template <class F> void for_each_object_setting(Components& c, F&& f) {
    for_each_component_table([&](const auto& table) {
        auto& component = c.*table.member;
        if (!component) return;
        using T = std::decay_t<decltype(*component)>;
        for (const Setting<T>& s : table.settings)
            if (auto* p = std::get_if<Place<T, SceneObject>>(&s.place)) f((*p)(*component));
    });
}

// The place of type F that setting `key` of component `component` has in `c`, or null
// when `c` lacks the component or the setting is of another type.
template <class F> F* setting_place(Components& c, std::string_view component, std::string_view key) {
    F* found = nullptr;
    for_each_component_table([&](const auto& table) {
        auto& data = c.*table.member;
        if (table.key != component || !data) return;
        using T = std::decay_t<decltype(*data)>;
        for (const Setting<T>& s : table.settings)
            if (s.key == key)
                if (auto* p = std::get_if<Place<T, F>>(&s.place)) found = &(*p)(*data);
    });
    return found;
}

} // namespace hb::engine
