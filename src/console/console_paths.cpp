/*
 * Resolves a console path to a place: its value, a writer if it can be set, and a reason when
 * nothing is there. A Walker turns the path's root into a Node, then replaces that Node step by
 * step, choosing members from static tables, component tables and class fields. A name that fits
 * no known shape ends the walk with an error, while a fitting name with nothing behind it goes on
 * and carries its reason along. The same walk runs without a runtime to check names, so shapes and
 * writability are set apart from values. Writers look their target up again when they run, and the
 * formatters at the end turn values back into console text.
 */
#include "console/console_paths.hpp"

#include <algorithm>
#include <type_traits>

#include "engine/core/component_table.hpp"
#include "engine/core/message_text.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time_scale.hpp"

namespace hb::engine {

namespace {

// What the walk knows about a place, with or without its value: enough to tell an unknown
// member from one that names nothing at the moment.
enum class ShapeKind { Unknown, Object, Behaviour, List, Vector, Quaternion, Scalar, Part };
// Kept apart from the value so that it still holds when the value is absent. A null cls on a
// Behaviour shape means the class is not known, and then member names cannot be refused.
struct Shape {
    ShapeKind kind = ShapeKind::Unknown;
    const ClassInfo* cls = nullptr;      // Behaviour, or a list of behaviours
    ShapeKind elem = ShapeKind::Unknown; // List
    ConsolePart part = ConsolePart::None;
    std::string_view component; // a Component part: its key
};

// The walk's current position, which a step reads and then replaces. writable comes from the
// tables and field info, not from whether place.write is filled, so a check without a runtime can
// still refuse to set a read-only member.
struct Node {
    ConsolePlace place;
    Shape shape;
    bool writable = false;
};

using Writer = std::function<std::string(const Value&)>;

// Dereferences the current runtime, so the caller must know there is one. data_of tests for it
// first.
World& world() {
    return Runtime::current()->world();
}
// Null stands for both "no runtime" and "no such object". Writers call this again when they run,
// because the object may have gone since the path was resolved.
ObjectData* data_of(SceneObject o) {
    return Runtime::current() ? world().get(o) : nullptr;
}

// An empty return means success, the convention of the want_ and set functions here. On failure
// `out` is left as it was.
std::string want_text(const Value& v, std::string& out) {
    if (auto* s = std::get_if<std::string>(&v)) {
        out = *s;
        return {};
    }
    return "expected a quoted text";
}
// Reads `v` as a T, with the messages a behaviour's field of that type gives (texts are
// asked for quoted, as the console writes them), and hands it to `apply`, which may refuse
// it with a message of its own.
template <class T, class Apply> std::string set_as(const Value& v, Apply apply) {
    // The value is converted into a local first, so text that does not convert never reaches
    // `apply` and the target keeps what it had.
    T x{};
    std::string e;
    if constexpr (std::is_same_v<T, std::string>)
        e = want_text(v, x);
    else
        e = FieldTraits<T>::set(x, v);
    if (!e.empty()) return e;
    // An `apply` that returns nothing accepts whatever converted. One that returns a text can
    // still refuse a value of the right type, such as a layer of 32.
    if constexpr (std::is_void_v<std::invoke_result_t<Apply, T>>) {
        apply(x);
        return {};
    } else {
        return apply(x);
    }
}
// Besides an object, none and a behaviour are accepted: none gives the empty handle, and a
// behaviour stands for the object it sits on.
std::string want_object(const Value& v, SceneObject& out) {
    if (std::holds_alternative<std::monostate>(v)) {
        out = {};
        return {};
    }
    if (auto* o = std::get_if<SceneObject>(&v)) {
        out = *o;
        return {};
    }
    if (auto* b = std::get_if<BehaviourId>(&v)) {
        // A behaviour that no longer resolves counts as none, so this branch has no error to
        // report.
        Behaviour* beh = resolve(*b);
        out = beh ? beh->object() : SceneObject();
        return {};
    }
    return "expected an object (a path) or none";
}
// The asset of that kind by name; none clears it.
std::string want_asset(FieldKind kind, const Value& v, std::uint32_t& out) {
    if (std::holds_alternative<std::monostate>(v)) {
        out = 0;
        return {};
    }
    std::string name;
    // The message of want_text is dropped for one that names the kind of asset expected.
    if (auto e = want_text(v, name); !e.empty())
        return "expected the quoted name of a " + std::string(field_kind_name(kind));
    // Zero means "not found" here and "none" above, so an unknown name has to be refused; passed
    // on as 0 it would clear the setting.
    out = Runtime::current()->assets().find(kind, name);
    if (!out) return "there is no " + std::string(field_kind_name(kind)) + " named \"" + name + "\"";
    return {};
}

// The reverse of want_asset: id 0 shows as none and another id as the asset's name, which
// want_asset can look up again.
Value asset_value(FieldKind kind, std::uint32_t id) {
    if (!id) return {};
    return Runtime::current()->assets().name(kind, id);
}

// Used by the object's own `triggers` and by the animator part's. It does not test for an
// animator; the walk does that before calling it.
Value triggers_of(SceneObject o) {
    ValueList l;
    for (auto& t : o.animator().triggers())
        l.push_back(t);
    return Value(std::move(l));
}
Value speed_of(SceneObject o) {
    return Value(o.vehicle().speed_kmh());
}

// ---- The members of an object

struct ObjectMember {
    std::string_view name;
    ShapeKind shape;
    // object_step looks for this component on the object before calling `get`, so a getter such as
    // the slider's `value` may assume it is present.
    std::string_view component; // the key of the component it reads (component_table.hpp); empty: none
    Value (*get)(SceneObject);
    // Returns an empty text on success. The writer made in object_step tests data_of just before
    // calling it, which is why the setters below dereference data_of(o) without a test of their
    // own.
    std::string (*set)(SceneObject, const Value&); // null: read-only
    // Needed only for a List: the shape an entry has, so that a path can go on after an index even
    // when the list itself could not be read.
    ShapeKind elem = ShapeKind::Unknown;
};

// An object's components are members too (/Tractor.collider), with the settings their
// tables offer the console; these are the object's own members and shortcuts.
const ObjectMember object_members[] = {
    {"name", ShapeKind::Scalar, "", [](SceneObject o) { return Value(o.name()); }, nullptr},
    {"tag", ShapeKind::Scalar, "", [](SceneObject o) { return Value(o.tag()); },
     [](SceneObject o, const Value& v) { return set_as<std::string>(v, [o](std::string t) { data_of(o)->tag = t; }); }},
    {"layer", ShapeKind::Scalar, "", [](SceneObject o) { return Value(o.layer()); },
     [](SceneObject o, const Value& v) {
         // Both bounds are included: 0 and 31 are stored, while -1 and 32 are refused before
         // anything is written.
         return set_as<int>(v, [o](int n) {
             if (n < 0 || n > 31) return std::string("a layer is from 0 to 31");
             data_of(o)->layer = n;
             // The layer is written straight into the object's data, so the world has to be told
             // of the change here.
             world().changed(o.index());
             return std::string();
         });
     }},
    {"active", ShapeKind::Scalar, "", [](SceneObject o) { return Value(o.active_self()); },
     [](SceneObject o, const Value& v) { return set_as<bool>(v, [o](bool on) { o.set_active(on); }); }},
    {"active_in_hierarchy", ShapeKind::Scalar, "", [](SceneObject o) { return Value(o.active_in_hierarchy()); },
     nullptr},
    {"parent", ShapeKind::Object, "", [](SceneObject o) { return o.parent() ? Value(o.parent()) : Value(); }, nullptr},
    {"children", ShapeKind::List, "",
     [](SceneObject o) {
         // The entries are object handles, so a path can walk on through one, as in
         // /Farm.children[0].name.
         ValueList l;
         for (SceneObject c : o.children())
             l.push_back(c);
         return Value(std::move(l));
     },
     nullptr, ShapeKind::Object},
    {"position", ShapeKind::Vector, "", [](SceneObject o) { return Value(o.position()); },
     [](SceneObject o, const Value& v) { return set_as<Vec3>(v, [o](Vec3 p) { o.set_position(p); }); }},
    {"rotation", ShapeKind::Quaternion, "", [](SceneObject o) { return Value(o.rotation()); },
     [](SceneObject o, const Value& v) {
         // A quaternion of length zero describes no rotation and cannot be normalised, so it is
         // refused before it reaches the object.
         return set_as<Quat>(v, [o](Quat q) {
             if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return std::string("a rotation cannot be (0, 0, 0, 0)");
             o.set_rotation(q);
             return std::string();
         });
     }},
    {"yaw", ShapeKind::Scalar, "", [](SceneObject o) { return Value(yaw_degrees(o.rotation())); },
     [](SceneObject o, const Value& v) {
         // Replaces the whole rotation, not just the turn about y: a yaw of 90 becomes the angles
         // (0, 90, 0), so an earlier pitch or roll is lost.
         return set_as<float>(v, [o](float deg) { o.set_rotation(from_euler_degrees({0, deg, 0})); });
     }},
    {"scale", ShapeKind::Vector, "", [](SceneObject o) { return Value(o.scale()); },
     [](SceneObject o, const Value& v) { return set_as<Vec3>(v, [o](Vec3 s) { o.set_scale(s); }); }},
    {"value", ShapeKind::Scalar, "slider", [](SceneObject o) { return Value(o.slider().value()); },
     [](SceneObject o, const Value& v) { return set_as<float>(v, [o](float f) { o.slider().set_value(f); }); }},
    {"triggers", ShapeKind::List, "animator", triggers_of, nullptr, ShapeKind::Scalar},
    {"speed", ShapeKind::Scalar, "vehicle", speed_of, nullptr},
};

// An object's members that are a setting of one of its components, read and set through the
// component's table row (component_table.cpp).
struct SettingShortcut {
    // `component` and `setting` are table keys, and `name` is what the path says. `writable`
    // decides here in place of the table's own console access, which shortcuts do not consult.
    std::string_view name, component, setting;
    bool writable;
};
// A row must name a setting that exists in its component's table. object_step takes the shortcut
// as handled whether or not the look-up found one, so a misspelt key would leave the walk on the
// object itself.
const SettingShortcut setting_shortcuts[] = {
    {"text", "text", "text", true},
    {"min", "slider", "min", false},
    {"max", "slider", "max", false},
    {"interactable", "button", "interactable", true},
    {"kinematic", "rigid_body", "kinematic", true},
    {"material", "renderer", "material", true},
    {"sprite", "image", "sprite", true},
    {"playing", "particles", "playing", true},
};

// ---- The members of a part: a component's settings its table offers (component_table.cpp),
// then what the component's state shows; the engine-wide groups' settings

struct PartMember {
    // Rows of the engine-wide groups have an empty component and are handed an empty object, which
    // their getters and setters ignore.
    ConsolePart part;
    std::string_view component; // a Component part: its key
    std::string_view name;
    ShapeKind shape;
    Value (*get)(SceneObject);
    std::string (*set)(SceneObject, const Value&);
    ShapeKind elem = ShapeKind::Unknown;
};

// The vehicle rows dereference the component at once. They can because a Component part holds a
// value only when object_step found that component on the object, and part_step calls `get` only
// with a value.
const PartMember part_members[] = {
    {ConsolePart::Component, "vehicle", "speed", ShapeKind::Scalar, speed_of, nullptr},
    {ConsolePart::Component, "vehicle", "throttle", ShapeKind::Scalar,
     [](SceneObject o) { return Value(data_of(o)->vehicle->throttle); }, nullptr},
    {ConsolePart::Component, "vehicle", "brake", ShapeKind::Scalar,
     [](SceneObject o) { return Value(data_of(o)->vehicle->brake); }, nullptr},
    {ConsolePart::Component, "vehicle", "steer", ShapeKind::Scalar,
     [](SceneObject o) { return Value(data_of(o)->vehicle->steer); }, nullptr},
    {ConsolePart::Component, "animator", "triggers", ShapeKind::List, triggers_of, nullptr, ShapeKind::Scalar},
    {ConsolePart::Listener, "", "volume", ShapeKind::Scalar,
     [](SceneObject) { return Value(Runtime::current()->listener.volume); },
     [](SceneObject, const Value& v) {
         // The bounds are included, so 0 and 1 are stored; 1.5 is refused and the current volume
         // stays.
         return set_as<float>(v, [](float f) {
             if (f < 0 || f > 1) return std::string("the listener's volume is from 0 to 1");
             Runtime::current()->listener.volume = f;
             return std::string();
         });
     }},
    {ConsolePart::Listener, "", "paused", ShapeKind::Scalar,
     [](SceneObject) { return Value(Runtime::current()->listener.paused); },
     [](SceneObject, const Value& v) { return FieldTraits<bool>::set(Runtime::current()->listener.paused, v); }},
    {ConsolePart::Steering, "", "wheel", ShapeKind::Scalar,
     [](SceneObject) { return Value(Runtime::current()->vehicle_settings.steering_wheel); },
     [](SceneObject, const Value& v) {
         return FieldTraits<bool>::set(Runtime::current()->vehicle_settings.steering_wheel, v);
     }},
    {ConsolePart::Steering, "", "tilt", ShapeKind::Scalar,
     [](SceneObject) { return Value(Runtime::current()->vehicle_settings.tilt); },
     [](SceneObject, const Value& v) { return FieldTraits<bool>::set(Runtime::current()->vehicle_settings.tilt, v); }},
};

// Calls f(table, setting) with the setting `name` of component `key` (one its table offers
// the console, when `offered`); returns whether there is one.
template <class F> bool with_setting(std::string_view key, std::string_view name, bool offered, F&& f) {
    // Each table has its own component type, so `f` must be a generic callable that compiles for
    // all of them. The loop over the tables cannot be left early, hence the flag that makes the
    // remaining ones return at once.
    bool found = false;
    for_each_component_table([&](const auto& table) {
        using T = typename std::decay_t<decltype(table)>::value_type;
        if (found || table.key != key) return;
        for (const Setting<T>& s : table.settings)
            if ((!offered || s.console != ConsoleAccess::None) && s.key == name) {
                found = true;
                f(table, s);
                return;
            }
    });
    return found;
}

// The names of a part's members, in the order `show` lists them.
std::vector<std::string_view> part_member_names(ConsolePart part, std::string_view key) {
    // Table settings come first, then the rows of part_members, the same order in which part_step
    // looks a name up. Besides listing, the result tells component_part whether a component has
    // anything to show.
    std::vector<std::string_view> names;
    if (part == ConsolePart::Component)
        for_each_component_table([&](const auto& table) {
            if (table.key == key)
                for (const auto& s : table.settings)
                    if (s.console != ConsoleAccess::None) names.push_back(s.key);
        });
    for (const PartMember& m : part_members)
        if (m.part == part && m.component == key) names.push_back(m.name);
    return names;
}

// The key of the component that object member `m` names, or empty: a component is a member
// under its console name once its table offers a setting or its state shows something.
std::string_view component_part(std::string_view m) {
    // A table without a console name goes by its key. The key is what comes back even when a
    // console name matched, since later look-ups compare keys.
    std::string_view key;
    for_each_component_table([&](const auto& table) {
        std::string_view name = table.console_name.empty() ? table.key : table.console_name;
        if (name == m && !part_member_names(ConsolePart::Component, table.key).empty()) key = table.key;
    });
    return key;
}

// Whatever is neither a vector nor an object counts as a scalar. That includes materials and
// sprites, which the console shows by name, so a path cannot go on past them.
template <class T> ShapeKind setting_shape(const Setting<T>& s) {
    if (std::holds_alternative<Place<T, Vec3>>(s.place)) return ShapeKind::Vector;
    if (std::holds_alternative<Place<T, SceneObject>>(s.place)) return ShapeKind::Object;
    return ShapeKind::Scalar;
}

// The kinds of setting whose stored value goes into a Value as it is; assets and objects need a
// conversion first.
template <class T, class P> constexpr bool is_place =
    std::is_same_v<P, Place<T, bool>> || std::is_same_v<P, Place<T, float>> || std::is_same_v<P, Place<T, Vec3>> ||
    std::is_same_v<P, Place<T, std::string>>;

// A setting's value as the console shows it: an asset by its name, an object by its path.
template <class T> Value setting_value(const Setting<T>& s, T& c) {
    // The chosen branch depends on the alternative that `s.place` holds, and the place is then
    // applied to the component to reach the stored value. An empty object handle is turned into
    // none.
    return std::visit(
        [&](const auto& place) -> Value {
            using P = std::decay_t<decltype(place)>;
            if constexpr (is_place<T, P>)
                return Value(place(c));
            else if constexpr (std::is_same_v<P, Place<T, Material>>)
                return asset_value(FieldKind::Material, place(c).id);
            else if constexpr (std::is_same_v<P, Place<T, Sprite>>)
                return asset_value(FieldKind::Sprite, place(c).id);
            else if constexpr (std::is_same_v<P, Place<T, SceneObject>>)
                return place(c) ? Value(place(c)) : Value();
            else
                return Value(); // colours, choices and settings with rules of their own have no console form
        },
        s.place);
}

// Sets a setting of `o`'s component from a console value, checked against the setting's
// range as a scene file's value is; a change of a component physics copies is announced.
template <class T>
std::string set_setting(const ComponentTable<T>& table, const Setting<T>& s, SceneObject o, const Value& v) {
    // Looked up when the write happens, not when the path was resolved: the object or its
    // component may have been removed in between.
    ObjectData* d = data_of(o);
    if (!d || !(d->*table.member)) return "the object is gone";
    T& c = *(d->*table.member);
    // Names the setting at the start of a refusal: its label, or the component's noun and the
    // setting's key where it has no label.
    std::string what = s.label.empty() ? std::string(table.noun) + " " + std::string(s.key) : std::string(s.label);
    bool changed = false;
    // Assigns only when the value differs, so setting what is already there raises no change
    // announcement below.
    auto store = [&changed](auto& at, const auto& x) {
        if (!(at == x)) {
            at = x;
            changed = true;
        }
    };
    // range_rule gives an empty text for a value in range. Otherwise its words are set between the
    // setting's name and the value that was found.
    auto in_range = [&](float x) {
        std::string rule = range_rule(s.range, x);
        return rule.empty() ? rule : what + rule + ", found " + format_float(x);
    };
    std::string problem = std::visit(
        [&](const auto& place) -> std::string {
            using P = std::decay_t<decltype(place)>;
            if constexpr (std::is_same_v<P, Place<T, bool>>) {
                return set_as<bool>(v, [&](bool x) { store(place(c), x); });
            } else if constexpr (std::is_same_v<P, Place<T, float>>) {
                return set_as<float>(v, [&](float x) {
                    std::string e = in_range(x);
                    if (e.empty()) store(place(c), x);
                    return e;
                });
            } else if constexpr (std::is_same_v<P, Place<T, Vec3>>) {
                return set_as<Vec3>(v, [&](Vec3 x) {
                    std::string e;
                    // The axes are tested only when the range has a minimum. The first one out of
                    // range gives the message and the rest are skipped, so either the whole vector
                    // is stored or none of it.
                    if (s.range.min)
                        for (float axis : {x.x, x.y, x.z})
                            if (e.empty()) e = in_range(axis);
                    if (e.empty()) store(place(c), x);
                    return e;
                });
            } else if constexpr (std::is_same_v<P, Place<T, std::string>>) {
                return set_as<std::string>(v, [&](std::string x) { store(place(c), x); });
            } else if constexpr (std::is_same_v<P, Place<T, Material>> || std::is_same_v<P, Place<T, Sprite>>) {
                // The alternative that matched fixes the kind of asset at compile time, so a
                // sprite's name is looked up among sprites and not among materials.
                constexpr FieldKind kind =
                    std::is_same_v<P, Place<T, Material>> ? FieldKind::Material : FieldKind::Sprite;
                std::uint32_t id = 0;
                if (auto e = want_asset(kind, v, id); !e.empty()) return e;
                // Builds the handle type from the id. For none the id is still 0, which clears the
                // setting.
                store(place(c), std::decay_t<decltype(place(c))>{id});
                return {};
            } else if constexpr (std::is_same_v<P, Place<T, SceneObject>>) {
                SceneObject x;
                if (auto e = want_object(v, x); !e.empty()) return e;
                store(place(c), x);
                return {};
            } else {
                return what + " cannot be set from the console";
            }
        },
        s.place);
    // Comes after the visit because `changed` is set inside it. A refused value never reaches
    // `store`, so nothing is announced for it.
    if (changed && table.announces_change) world().changed(o.index());
    return problem;
}

// The engine-wide groups of settings, which belong to no object.
bool is_global_part(ConsolePart p) {
    // Tells part_step and format_part that the part has no object behind it, so that they read it
    // without a handle.
    return p == ConsolePart::Listener || p == ConsolePart::Steering;
}

// Gives the words for error messages; `key` matters only for a component.
std::string_view part_name(ConsolePart p, std::string_view key) {
    switch (p) {
    case ConsolePart::Component:
        return component_noun(key);
    case ConsolePart::Listener:
        return "audio listener";
    case ConsolePart::Steering:
        return "steering settings";
    case ConsolePart::None:
        break;
    }
    return "part";
}

// Joins the names with commas for the errors that tell the user what a part offers.
std::string member_list(ConsolePart p, std::string_view key) {
    std::string out;
    for (std::string_view name : part_member_names(p, key))
        out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

// ---- Globals

struct Global {
    // Describes a global without its value, so a check can use it before a runtime exists. The
    // live value is filled in by global_value.
    std::string_view name;
    ShapeKind shape;
    ConsolePart part = ConsolePart::None;
    bool writable = false;
};
// A new plain row also needs a branch in global_value, which picks the value by name. `listener`
// and `steering` have no branch there: their node carries the part, and part_step reads the
// members.
const Global globals[] = {
    {"scene", ShapeKind::Scalar},
    {"build", ShapeKind::List},
    {"time_scale", ShapeKind::Scalar, ConsolePart::None, true},
    {"listener", ShapeKind::Part, ConsolePart::Listener},
    {"steering", ShapeKind::Part, ConsolePart::Steering},
    {"frame", ShapeKind::Scalar},
    {"time", ShapeKind::Scalar},
    {"quit_requested", ShapeKind::Scalar},
    {"ad_covering", ShapeKind::Scalar},
};
// The recorded lists are globals too (console_lists.hpp), after these.
const Global* find_global(std::string_view name) {
    // The recorded lists share one static entry with an empty name, since the caller goes on using
    // the name from the path. Being static, the entry outlives the call that returns its address.
    for (const Global& g : globals)
        if (g.name == name) return &g;
    static const Global list{"", ShapeKind::List};
    return find_console_list(name) ? &list : nullptr;
}

// A null pointer gives an empty list rather than none, so .count still answers 0.
Value string_list(const std::vector<std::string>* lines) {
    ValueList l;
    if (lines)
        for (const auto& s : *lines)
            l.push_back(s);
    return Value(std::move(l));
}

// A reference to a component has the shape of an object, so a path can go on from such a field
// with the members of an object. Kinds not listed are plain values.
ShapeKind shape_of_kind(FieldKind k) {
    switch (k) {
    case FieldKind::Object:
    case FieldKind::Collider:
    case FieldKind::Animator:
    case FieldKind::Slider:
    case FieldKind::TextLabel:
    case FieldKind::Renderer:
    case FieldKind::ParticleEmitter:
    case FieldKind::Button:
    case FieldKind::Image:
    case FieldKind::AudioSource:
        return ShapeKind::Object;
    case FieldKind::Behaviour:
        return ShapeKind::Behaviour;
    case FieldKind::Vec3:
        return ShapeKind::Vector;
    case FieldKind::Quat:
        return ShapeKind::Quaternion;
    default:
        return ShapeKind::Scalar;
    }
}

// An empty name needs quotes because nothing would be left of it in the path. "Left Wheel" is
// quoted for its space, while Wheel_1 is written bare.
bool needs_quotes(std::string_view name) {
    if (name.empty()) return true;
    for (char c : name)
        if (c == '/' || c == '.' || c == '[' || c == '"' || c == ' ' || c == '\t' || c == '\\') return true;
    return false;
}
// A text as a console line writes it, escapes and all, so what `get` prints reads back as
// the same text (message_text's quoted() writes a name as it stands, for messages).
std::string quote_text(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // The backslash goes in front and the character itself follows at the end of the loop, so
        // a"b becomes "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        // Line breaks and tabs become two visible characters, which keeps the text on one console
        // line.
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\t') {
            out += "\\t";
            continue;
        }
        out += c;
    }
    return out + "\"";
}
// A name as a path writes it: quoted where it holds path characters.
std::string path_name(const std::string& name) {
    return needs_quotes(name) ? quote_text(name) : name;
}

// Writes the root back as the user would type it, for the start of messages: the names Farm and
// Left Wheel give /Farm/"Left Wheel".
std::string root_text(const ConsolePath& p) {
    std::string out;
    switch (p.root) {
    case ConsolePath::Root::Object:
        for (const auto& n : p.names)
            out += "/" + path_name(n);
        break;
    case ConsolePath::Root::Tag:
        out = "tag:" + path_name(p.name);
        break;
    case ConsolePath::Root::Pref:
        out = std::string("pref.") + (p.pref_text ? "text." : "int.") + p.name;
        // Returns at once, so a preference is never given an ordinal suffix.
        return out;
    case ConsolePath::Root::Name:
        out = p.name;
        break;
    }
    // An ordinal of 0 means that none was written. With 2, the tag Enemy gives tag:Enemy#2.
    if (p.ordinal) out += "#" + std::to_string(p.ordinal);
    return out;
}

std::string ordinal_words(int k) {
    // Numbers ending in 11, 12 or 13 break the rule of the last digit: 11th and 112th, but 21st
    // and 102nd. They must be caught before the switch.
    if (k % 100 >= 11 && k % 100 <= 13) return std::to_string(k) + "th";
    switch (k % 10) {
    case 1:
        return std::to_string(k) + "st";
    case 2:
        return std::to_string(k) + "nd";
    case 3:
        return std::to_string(k) + "rd";
    }
    return std::to_string(k) + "th";
}

// The node of setting `s` of `obj`'s component, read and set through its table row.
template <class T> Node setting_node(const ComponentTable<T>& table, const Setting<T>& s, SceneObject obj,
                                     bool has_value, bool writable, const std::string& absent) {
    Node out;
    // The shape and writability are set before any value is looked for, so they also hold during a
    // check and for a missing object.
    out.shape.kind = setting_shape(s);
    out.writable = writable;
    ObjectData* d = has_value ? data_of(obj) : nullptr;
    if (!d) {
        out.place.missing = absent;
    } else if (!(d->*table.member)) {
        // A shortcut such as `text` arrives here without its component having been tested, so the
        // component's absence is reported at this point.
        out.place.missing = ConsolePaths::object_path(obj) + " has no " + std::string(table.noun);
    } else {
        out.place.value = setting_value(s, *(d->*table.member));
        // The writer keeps the addresses of the table and its row, which must outlive it, and the
        // object's handle rather than a pointer to the component, which set_setting looks up
        // again.
        if (writable)
            out.place.write = [tp = &table, sp = &s, obj](const Value& v) { return set_setting(*tp, *sp, obj, v); };
    }
    return out;
}

// Walks a path step by step. With a runtime it reads values; without one (checking a
// script before it runs) it only checks names against the shapes they must have.
class Walker {
public:
    // A null runtime turns the walk into a check of names alone. The arguments are held by
    // reference or pointer, so they must last as long as the Walker, which serves a single path.
    Walker(const ClassTable& classes, Runtime* rt, const ConsoleRecords* records,
           const std::vector<SceneObject>* hidden)
        : classes_(classes), rt_(rt), records_(records), hidden_(hidden) {}

    ConsoleResolution run(const ConsolePath& p, bool writing) {
        ConsoleResolution r;
        Node n;
        std::size_t first = 0;
        // Built before the root is resolved because root() uses it in its messages. root() extends
        // it when it also takes the first step.
        std::string prefix = root_text(p);
        if (!root(p, n, first, prefix)) {
            r.error = error_;
            return r;
        }
        for (std::size_t k = first; k < p.steps.size(); ++k) {
            const auto& s = p.steps[k];
            // Becomes the prefix only after the step succeeds, so an error names the place that
            // was reached, not the one that failed.
            std::string next = prefix + (s.is_index ? "[" + std::to_string(s.index) + "]" : "." + s.member);
            if (!step(n, s, prefix)) {
                r.error = error_;
                return r;
            }
            prefix = std::move(next);
        }
        // Tests the writability of the final node, not its writer. A writable member of an object
        // that is not there passes, and the reason in the place explains why no writer came with
        // it.
        if (writing && !n.writable) {
            r.error = n.shape.kind == ShapeKind::Part
                          ? prefix + " is a " + std::string(part_name(n.shape.part, n.shape.component)) +
                                "; set one of its members (" + member_list(n.shape.part, n.shape.component) + ")"
                          : prefix + " cannot be set";
            return r;
        }
        // Without a runtime there is nothing a writer could act on, so a check hands none out.
        if (!rt_) n.place.write = nullptr;
        r.place = std::move(n.place);
        return r;
    }

private:
    // Returns false so that a caller can record the message and leave in one statement.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool live() const { return rt_ != nullptr; }

    // Compares the type_info objects themselves, not their addresses, as one type may have more
    // than one. An unregistered type gives null, and the members of such a reference then stay
    // unchecked when it has no value.
    const ClassInfo* class_of_type(const std::type_info* t) const {
        if (!t) return nullptr;
        for (const auto& c : classes_.all())
            if (*c->type == *t) return c.get();
        return nullptr;
    }

    // Compares slot indices, which is also what tag_root has at hand while it goes through the
    // world's order.
    bool is_hidden(std::uint32_t index) const {
        if (!hidden_) return false;
        for (SceneObject h : *hidden_)
            if (h.index() == index) return true;
        return false;
    }

    Node field_node(const FieldInfo& f, BehaviourId owner) const {
        Node n;
        n.writable = true;
        Shape s;
        s.kind = shape_of_kind(f.kind);
        s.cls = f.kind == FieldKind::Behaviour ? class_of_type(f.behaviour_type) : nullptr;
        // For a list the field's kind describes its entries, so it moves to `elem`. `cls` stays,
        // which lets an indexed behaviour know its declared class.
        if (f.is_list) {
            s.elem = s.kind;
            s.kind = ShapeKind::List;
        }
        n.shape = s;
        Behaviour* b = live() ? world().resolve(owner) : nullptr;
        // A field of Global scope has a value even with no behaviour to own it. For such a field
        // `get`, and `set` below, may be handed a null behaviour.
        if (b || (live() && f.scope == Scope::Global)) {
            n.place.value = f.get(b);
            const FieldInfo* fp = &f;
            // Holds the field's address and the owner's id. The id is resolved again for the
            // write, so a behaviour destroyed since then gives an error instead of being touched.
            n.place.write = [fp, owner](const Value& v) -> std::string {
                Behaviour* target = world().resolve(owner);
                if (!target && fp->scope != Scope::Global) return "the behaviour is gone";
                return fp->set(target, v);
            };
        }
        return n;
    }

    // Makes the first node. `first` becomes 1 when the root has already used up step 0, so that
    // run() does not take that step twice.
    bool root(const ConsolePath& p, Node& n, std::size_t& first, std::string& prefix) {
        switch (p.root) {
        case ConsolePath::Root::Pref: {
            n.shape.kind = ShapeKind::Scalar;
            n.writable = true;
            if (!live()) return true;
            PreferenceStore* store = rt_->services().prefs;
            // A missing store ends the walk with an error, unlike a missing object, which only
            // leaves a reason in the place.
            if (!store) return fail("there is no preference store");
            std::string key = p.name;
            if (p.pref_text) {
                n.place.value = store->get_string(key);
                // The key is copied into the writer because the path it came from may be gone by
                // the time the writer runs.
                n.place.write = [store, key](const Value& v) {
                    return set_as<std::string>(v, [&](std::string t) { store->set_string(key, t); });
                };
            } else {
                n.place.value = store->get_int(key);
                n.place.write = [store, key](const Value& v) {
                    return set_as<int>(v, [&](int i) { store->set_int(key, i); });
                };
            }
            return true;
        }
        case ConsolePath::Root::Object:
            return object_root(p, n);
        case ConsolePath::Root::Tag:
            return tag_root(p, n);
        case ConsolePath::Root::Name:
            break;
        }
        // Globals are looked up before classes, so a class with the name of a global cannot be
        // reached as a root.
        if (const Global* g = find_global(p.name)) {
            if (p.ordinal) return fail(prefix + ": #<n> goes with a class or a tag, not with " + p.name);
            n.shape.kind = g->shape;
            n.shape.part = g->part;
            // The global lists hold texts, so an indexed entry is a plain value. The shape is
            // ignored for globals that are not lists.
            n.shape.elem = ShapeKind::Scalar;
            n.place.part = g->part;
            n.writable = g->writable;
            if (live()) global_value(p.name, n);
            return true;
        }
        const ClassInfo* cls = classes_.find(p.name);
        if (!cls) return fail("unknown class or global \"" + p.name + "\"");
        // Class.field can name a field of Global scope, which needs no instance in the scene. With
        // an ordinal, or with an index first, the path means a particular behaviour and this
        // shortcut is passed over.
        if (!p.ordinal && !p.steps.empty() && !p.steps[0].is_index) {
            const FieldInfo* f = cls->find_field(p.steps[0].member);
            if (f && f->scope == Scope::Global) {
                n = field_node(*f, {});
                first = 1;
                prefix += "." + f->name;
                return true;
            }
        }
        n.shape.kind = ShapeKind::Behaviour;
        n.shape.cls = cls;
        if (!live()) return true;
        // Without an ordinal the first match is taken, the same as #1.
        int k = p.ordinal ? p.ordinal : 1, seen = 0;
        for (BehaviourId id : world().behaviours_in_order()) {
            Behaviour* b = world().resolve(id);
            // The class must match exactly, so a behaviour of a derived class is not counted.
            // Hidden objects are skipped before `seen` grows and thus do not use up an ordinal.
            if (!b || &b->class_info() != cls || is_hidden(b->object().index())) continue;
            if (++seen == k) {
                n.place.value = id;
                return true;
            }
        }
        // Not an error, since the scene may hold one at another time: the value stays none and the
        // reason goes with it. Asking for #3 when two exist ends with seen at 2 and says "no 3rd",
        // "2 found".
        n.place.why_none = seen == 0 ? "there is no " + cls->name + " in the scene"
                                     : "there is no " + ordinal_words(k) + " " + cls->name + " in the scene (" +
                                           std::to_string(seen) + " found)";
        return true;
    }

    // Fills in the value of a global by its name and, for time_scale, a writer. It reads the
    // runtime throughout, so root() calls it only when there is one.
    void global_value(std::string_view name, Node& n) {
        if (name == "scene") {
            n.place.value = rt_->active_scene();
        } else if (name == "build") {
            ValueList l;
            // Without a scene source the build list is empty rather than none.
            if (rt_->scene_source())
                for (auto& s : rt_->scene_source()->build_list())
                    l.push_back(s);
            n.place.value = std::move(l);
        } else if (name == "time_scale") {
            n.place.value = rt_->clock().scale;
            // Copied into a local so that the writer captures the runtime and not this Walker,
            // which is gone once resolve() returns.
            Runtime* rt = rt_;
            n.place.write = [rt](const Value& v) {
                return set_as<float>(v, [rt](float f) {
                    std::string problem = time_scale_problem(f);
                    if (problem.empty()) rt->set_time_scale(f);
                    return problem;
                });
            };
        } else if (name == "frame") {
            n.place.value = static_cast<int>(rt_->clock().frame_number);
        } else if (name == "time") {
            n.place.value = static_cast<float>(rt_->clock().game_time);
        } else if (name == "quit_requested") {
            n.place.value = rt_->quit_requested;
        } else if (name == "ad_covering") {
            n.place.value = rt_->game_covered();
        } else if (const ConsoleListInfo* l = find_console_list(name)) {
            // A list without a record member is the runtime's own log; the others are read from
            // the records through their member pointer.
            n.place.value = string_list(l->record ? records_->*(l->record) : &rt_->log_lines());
        }
    }

    bool object_root(const ConsolePath& p, Node& n) {
        n.shape.kind = ShapeKind::Object;
        if (p.ordinal) return fail(p.text + ": #<n> goes with a class or a tag, not with an object path");
        if (!live()) return true;
        // Hidden objects are passed to the walk so that it can leave them out. `matched` counts
        // the names that were found from the start of the path.
        World::PathWalk walk = world().walk_path(p.names, hidden_ ? std::span<const SceneObject>(*hidden_)
                                                                  : std::span<const SceneObject>());
        // Only part of the path exists. For /Farm/Tractor/Wheel with no Wheel, `matched` is 2, so
        // names[2] is the one reported, under the path of the last object reached. When not even
        // the first name matched, `reached` is empty and the message speaks of the scene.
        if (walk.matched < p.names.size()) {
            const std::string& name = p.names[walk.matched];
            n.place.why_none = walk.reached ? "there is no object " + quote_text(name) + " under " +
                                                  ConsolePaths::object_path(walk.reached)
                                            : "there is no object /" + path_name(name) + " in the scene";
            return true;
        }
        n.place.value = walk.found;
        return true;
    }

    bool tag_root(const ConsolePath& p, Node& n) {
        n.shape.kind = ShapeKind::Object;
        if (!live()) return true;
        int k = p.ordinal ? p.ordinal : 1, seen = 0;
        for (std::uint32_t i : world().order()) {
            const ObjectData& o = world().slot(i);
            // Destroyed and hidden objects are passed over before counting, so tag:Enemy#2 means
            // the second one that can still be seen.
            if (o.destroyed || o.tag != p.name || is_hidden(i)) continue;
            if (++seen == k) {
                n.place.value = world().handle(i);
                return true;
            }
        }
        n.place.why_none = seen == 0 ? "there is no object tagged " + quote_text(p.name)
                                     : "there is no " + ordinal_words(k) + " object tagged " + quote_text(p.name) +
                                           " (" + std::to_string(seen) + " found)";
        return true;
    }

    // The shape of a live value, which may say more than the declared shape (the class of
    // the behaviour a reference actually holds).
    static bool present(const Value& v) {
        // A handle whose object or behaviour is gone counts as absent, like none. Other values are
        // present even when empty or zero, such as a list with no entries.
        if (std::holds_alternative<std::monostate>(v)) return false;
        if (auto* o = std::get_if<SceneObject>(&v)) return data_of(*o) != nullptr;
        if (auto* b = std::get_if<BehaviourId>(&v)) return resolve(*b) != nullptr;
        return true;
    }

    // Takes one member or index from `n` and puts the result back into `n`. The result is built in
    // a separate node because the old value and writer are still needed while it is made.
    bool step(Node& n, const ConsolePath::Step& s, const std::string& prefix) {
        // What we have to take the member of: a live value, or only its shape.
        bool has_value = live() && n.place.missing.empty() && present(n.place.value);
        // Keeps the earliest reason known, so a later step repeats why the chain broke:
        // /Farm.parent.name on a root object says that /Farm.parent is none.
        std::string absent = !n.place.missing.empty()    ? n.place.missing
                             : !n.place.why_none.empty() ? n.place.why_none
                                                         : prefix + " is none";
        Shape shape = n.shape;
        if (has_value) {
            const Value& v = n.place.value;
            // The value of a component part is the object that holds it. Going by the value would
            // turn the shape into Object and lose the part, so the declared shape stands.
            if (n.shape.kind == ShapeKind::Part) {
            } else if (std::holds_alternative<SceneObject>(v)) {
                shape.kind = ShapeKind::Object;
            } else if (auto* b = std::get_if<BehaviourId>(&v)) {
                shape.kind = ShapeKind::Behaviour;
                // May be more derived than the class the field declares, so its additional fields
                // become reachable when there is a live value.
                shape.cls = &resolve(*b)->class_info();
            } else if (std::holds_alternative<ValueList>(v)) {
                shape.kind = ShapeKind::List;
            } else if (std::holds_alternative<Vec3>(v)) {
                shape.kind = ShapeKind::Vector;
            } else if (std::holds_alternative<Quat>(v)) {
                shape.kind = ShapeKind::Quaternion;
            } else {
                shape.kind = ShapeKind::Scalar;
            }
        }
        Node out;
        // A list takes an index or .count and nothing else. Both are settled here, so the code
        // further down can treat any index as an error.
        if (shape.kind == ShapeKind::List) {
            if (!s.is_index && s.member != "count")
                return fail(prefix + " is a list: use [<index>] or .count, not ." + s.member);
            if (!s.is_index) {
                out.shape.kind = ShapeKind::Scalar;
                if (has_value)
                    out.place.value = static_cast<int>(std::get<ValueList>(n.place.value).size());
                else
                    out.place.missing = absent;
                n = std::move(out);
                return true;
            }
            out.shape.kind = shape.elem;
            out.shape.cls = shape.cls;
            // An entry can be set when its list can, since the write goes through the list's own
            // writer.
            out.writable = n.writable;
            if (!has_value) {
                out.place.missing = absent;
            } else {
                const ValueList& l = std::get<ValueList>(n.place.value);
                // The length belongs to the moment, so an index past the end gives a reason and
                // not an error. A list of 3 takes [0] to [2], and [3] is missing.
                if (s.index >= l.size()) {
                    out.place.missing = prefix + " has " + std::to_string(l.size()) + " entries, so no [" +
                                        std::to_string(s.index) + "]";
                } else {
                    out.place.value = l[s.index];
                    // An entry is set by writing the whole list back with that entry replaced:
                    // with [a, b, c], setting [1] to x writes [a, x, c]. The copy dates from when
                    // the path was resolved, and the list's writer still checks the value.
                    if (n.place.write) {
                        Writer whole = n.place.write;
                        ValueList copy = l;
                        std::size_t at = s.index;
                        out.place.write = [whole, copy, at](const Value& v) mutable {
                            copy[at] = v;
                            return whole(Value(copy));
                        };
                    }
                }
            }
            n = std::move(out);
            return true;
        }
        if (s.is_index) return fail(prefix + " is not a list, so [" + std::to_string(s.index) + "] names nothing");
        const std::string& m = s.member;
        switch (shape.kind) {
        case ShapeKind::Part:
            return part_step(n, m, prefix, has_value, absent);
        case ShapeKind::Vector:
        case ShapeKind::Quaternion: {
            bool quat = shape.kind == ShapeKind::Quaternion;
            // The number of the axis is also its position in the array below. `w` belongs to a
            // quaternion alone, and -1 marks a name that is no axis.
            int axis = m == "x" ? 0 : m == "y" ? 1 : m == "z" ? 2 : (quat && m == "w") ? 3 : -1;
            if (axis < 0)
                return fail(
                    prefix + " is a " +
                    (quat ? "quaternion: its members are x, y, z and w" : "vector: its members are x, y and z") +
                    ", not " + m);
            // `writable` stays false, so /Tractor.position.x can be read but not set; the vector
            // is set as a whole.
            out.shape.kind = ShapeKind::Scalar;
            if (has_value) {
                float c[4] = {};
                if (quat) {
                    Quat q = std::get<Quat>(n.place.value);
                    c[0] = q.x, c[1] = q.y, c[2] = q.z, c[3] = q.w;
                } else {
                    Vec3 v = std::get<Vec3>(n.place.value);
                    c[0] = v.x, c[1] = v.y, c[2] = v.z;
                }
                out.place.value = c[axis];
            } else {
                out.place.missing = absent;
            }
            n = std::move(out);
            return true;
        }
        case ShapeKind::Scalar:
            return fail(prefix + " is a plain value and has no member " + m);
        case ShapeKind::Behaviour:
            return behaviour_step(n, shape.cls, m, prefix, has_value, absent);
        case ShapeKind::Object:
            // The empty handle only fills the argument when there is no value. object_step then
            // goes by has_value and sets a reason instead of reading.
            return object_step(n, has_value ? std::get<SceneObject>(n.place.value) : SceneObject(), m, prefix,
                               has_value, absent);
        case ShapeKind::Unknown:
        case ShapeKind::List:
            break;
        }
        // Nothing is known about what is not there: the member cannot be checked.
        out.place.missing = absent;
        n = std::move(out);
        return true;
    }

    // Looks a name up in the class's fields and operations first, then `object` and `enabled`,
    // then the members of the behaviour's object. An earlier match hides a later one, so a field
    // called `speed` wins over the object's.
    bool behaviour_step(Node& n, const ClassInfo* cls, const std::string& m, const std::string& prefix, bool has_value,
                        const std::string& absent) {
        BehaviourId id = has_value ? std::get<BehaviourId>(n.place.value) : BehaviourId{};
        Behaviour* b = has_value ? resolve(id) : nullptr;
        if (cls) {
            if (const FieldInfo* f = cls->find_field(m)) {
                Node out = field_node(*f, id);
                // Without a live behaviour the field keeps its shape and writability for checking,
                // but value and writer are cleared and the reason takes their place. A field of
                // Global scope needs no behaviour and keeps them.
                if (!has_value && f->scope != Scope::Global) {
                    out.place.value = {};
                    out.place.write = nullptr;
                    out.place.missing = absent;
                }
                n = std::move(out);
                return true;
            }
            // An operation is a real name in the wrong place, so the error shows how to run it
            // instead of calling it unknown.
            if (cls->find_operation(m))
                return fail(prefix + "." + m + " is an operation: run it with call " + prefix + "." + m);
        }
        Node out;
        if (m == "object") {
            out.shape.kind = ShapeKind::Object;
            if (b)
                out.place.value = b->object();
            else
                out.place.missing = absent;
            n = std::move(out);
            return true;
        }
        if (m == "enabled") {
            out.shape.kind = ShapeKind::Scalar;
            out.writable = true;
            if (b) {
                out.place.value = b->enabled();
                // Captures the id and not the pointer, which could dangle if the behaviour were
                // destroyed before the write.
                out.place.write = [id](const Value& v) {
                    return set_as<bool>(v, [id](bool on) {
                        if (Behaviour* target = resolve(id)) target->set_enabled(on);
                    });
                };
            } else {
                out.place.missing = absent;
            }
            n = std::move(out);
            return true;
        }
        // With neither a class nor a value there is nothing to compare the name with, so it passes
        // with a reason rather than being called unknown.
        if (!cls && !has_value) {
            out.place.missing = absent;
            n = std::move(out);
            return true;
        }
        // Anything else is a member of the behaviour's object.
        if (is_object_member(m))
            return object_step(n, b ? b->object() : SceneObject(), m, prefix, b != nullptr, absent);
        return fail((cls ? cls->name : prefix) + " has no field, operation or member \"" + m + "\"");
    }

    // Must accept the same names as object_step. It is asked first so that an unknown name gets
    // the behaviour's error message, not the object's.
    bool is_object_member(const std::string& m) const {
        for (const ObjectMember& om : object_members)
            if (om.name == m) return true;
        for (const SettingShortcut& sc : setting_shortcuts)
            if (sc.name == m) return true;
        return !component_part(m).empty() || classes_.find(m) != nullptr;
    }

    // Looks a name up in the object's own members, then the shortcuts, then its components, then
    // the behaviour classes. An earlier match hides a later one, so a new row in the first tables
    // can make a component or class of that name unreachable.
    bool object_step(Node& n, SceneObject obj, const std::string& m, const std::string& prefix, bool has_value,
                     const std::string& absent) {
        Node out;
        for (const ObjectMember& om : object_members) {
            if (om.name != m) continue;
            out.shape.kind = om.shape;
            out.shape.elem = om.elem;
            out.writable = om.set != nullptr;
            // Two absences are told apart: no object at all passes on the earlier reason, while an
            // object without the needed component is named along with what it lacks.
            ObjectData* d = has_value ? data_of(obj) : nullptr;
            if (!d) {
                out.place.missing = absent;
            } else if (!om.component.empty() && !has_component_named(*d, om.component)) {
                out.place.missing =
                    ConsolePaths::object_path(obj) + " has no " + std::string(component_noun(om.component));
            } else {
                out.place.value = om.get(obj);
                if (om.set) {
                    auto set = om.set;
                    out.place.write = [set, obj](const Value& v) {
                        // Tested at the moment of writing, because several setters dereference the
                        // object's data directly.
                        if (!data_of(obj)) return std::string("the object is gone");
                        return set(obj, v);
                    };
                }
            }
            n = std::move(out);
            return true;
        }
        for (const SettingShortcut& sc : setting_shortcuts)
            if (sc.name == m) {
                // Passes false for `offered`, so a shortcut also reaches a setting that its table
                // does not offer the console.
                with_setting(sc.component, sc.setting, false, [&](const auto& table, const auto& s) {
                    n = setting_node(table, s, obj, has_value, sc.writable, absent);
                });
                return true;
            }
        // The part's value is the object itself, and the component's key goes into both the shape
        // and the place: part_step needs it for the next step, and format_part to print the part
        // when the path ends here.
        if (std::string_view key = component_part(m); !key.empty()) {
            out.shape.kind = ShapeKind::Part;
            out.shape.part = out.place.part = ConsolePart::Component;
            out.shape.component = out.place.component = key;
            ObjectData* d = has_value ? data_of(obj) : nullptr;
            if (!d)
                out.place.missing = absent;
            else if (!has_component_named(*d, key))
                out.place.missing = ConsolePaths::object_path(obj) + " has no " + std::string(component_noun(key));
            else
                out.place.value = obj;
            n = std::move(out);
            return true;
        }
        if (const ClassInfo* cls = classes_.find(m)) {
            out.shape.kind = ShapeKind::Behaviour;
            out.shape.cls = cls;
            if (ObjectData* d = has_value ? data_of(obj) : nullptr) {
                // Takes the first behaviour on the object whose class matches exactly; others of
                // the same class cannot be picked out this way.
                for (std::uint32_t slot : d->behaviours) {
                    BehaviourId id = world().behaviour_id(slot);
                    Behaviour* b = world().resolve(id);
                    if (b && &b->class_info() == cls) {
                        out.place.value = id;
                        break;
                    }
                }
                // The object is there but lacks such a behaviour, so the value is none with an
                // explanation. `missing` is kept for when the object itself is absent.
                if (!present(out.place.value))
                    out.place.why_none = ConsolePaths::object_path(obj) + " has no " + cls->name + " behaviour";
            } else {
                out.place.missing = absent;
            }
            n = std::move(out);
            return true;
        }
        return fail("an object has no member \"" + m + "\" (in " + prefix + "." + m + ")");
    }

    bool part_step(Node& n, const std::string& m, const std::string& prefix, bool has_value,
                   const std::string& absent) {
        ConsolePart part = n.shape.part;
        std::string_view key = n.shape.component;
        // The engine-wide groups have no object in their value, so it is not read for them.
        SceneObject obj = has_value && !is_global_part(part) ? std::get<SceneObject>(n.place.value) : SceneObject();
        // The component's table is asked before part_members, and only for settings it offers the
        // console. Whether one can be set follows from its console access.
        if (part == ConsolePart::Component && with_setting(key, m, true, [&](const auto& table, const auto& s) {
                n = setting_node(table, s, obj, has_value, s.console == ConsoleAccess::Write, absent);
            }))
            return true;
        for (const PartMember& pm : part_members) {
            if (pm.part != part || pm.component != key || pm.name != m) continue;
            Node out;
            out.shape.kind = pm.shape;
            out.shape.elem = pm.elem;
            out.writable = pm.set != nullptr;
            bool global = is_global_part(part);
            SceneObject obj;
            if (has_value && !global) obj = std::get<SceneObject>(n.place.value);
            // The engine-wide groups never have a value of their own, so has_value is false for
            // them and a runtime is enough. A component's member needs the live object.
            if (!has_value && !(global && live())) {
                out.place.missing = absent;
            } else {
                out.place.value = pm.get(obj);
                if (pm.set) {
                    auto set = pm.set;
                    out.place.write = [set, obj, global](const Value& v) {
                        // An engine-wide group has no object that could be gone, so the test
                        // applies to components alone.
                        if (!global && !data_of(obj)) return std::string("the object is gone");
                        return set(obj, v);
                    };
                }
            }
            n = std::move(out);
            return true;
        }
        // Lists the valid names, so a mistyped member can be corrected from the message.
        return fail(prefix + " is a " + std::string(part_name(part, key)) + ": its members are " +
                    member_list(part, key) + ", not " + m);
    }

    const ClassTable& classes_;
    // Null during a check; live() tests it before the world is read.
    Runtime* rt_;
    const ConsoleRecords* records_;
    const std::vector<SceneObject>* hidden_;
    // Set by fail() and read by run(), which copies it into the resolution as soon as a step
    // returns false.
    std::string error_;
};

} // namespace

// The hidden list is used through its pointer at each resolve, so it must outlive this object;
// null means that nothing is hidden.
ConsolePaths::ConsolePaths(Runtime& rt, ConsoleRecords records, const std::vector<SceneObject>* hidden)
    : rt_(rt), records_(records), hidden_(hidden) {}

// The Walker ends with this call. The writers in the result capture handles, ids and table
// addresses, not the Walker, so they can be run afterwards.
ConsoleResolution ConsolePaths::resolve(const ConsolePath& path, bool writing) const {
    Walker w(rt_.classes(), &rt_, &records_, hidden_);
    return w.run(path, writing);
}

// Gives an empty text when the names fit. /Tractor.position.w is refused, as a vector has no w,
// while /Tractor.children[9] passes because the number of children is not known.
std::string check_console_path(const ConsolePath& path, const ClassTable& classes, bool writing) {
    Walker w(classes, nullptr, nullptr, nullptr);
    return w.run(path, writing).error;
}

std::string ConsolePaths::object_path(SceneObject obj) {
    if (!data_of(obj)) return "none";
    std::vector<std::string> names;
    // Climbs from the object to its root, so the names come out backwards and are read in reverse
    // below: Wheel, Tractor gives /Tractor/Wheel.
    for (SceneObject o = obj; o; o = o.parent())
        names.push_back(o.name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        out += "/" + path_name(*it);
    return out;
}

std::string ConsolePaths::format(const Value& v) {
    // Needs an overload for each type a Value can hold. The cast at the visit hands over the
    // variant that Value is built on.
    struct Visitor {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return format_float(f); }
        std::string operator()(const std::string& s) const { return quote_text(s); }
        std::string operator()(SceneObject o) const { return object_path(o); }
        std::string operator()(BehaviourId id) const {
            // Qualified because the plain name would find ConsolePaths::resolve, which takes a
            // path.
            Behaviour* b = hb::resolve(id);
            return b ? b->class_info().name + " on " + object_path(b->object()) : "none";
        }
        std::string operator()(Vec3 p) const {
            return "(" + format_float(p.x) + ", " + format_float(p.y) + ", " + format_float(p.z) + ")";
        }
        std::string operator()(Quat q) const {
            return "(" + format_float(q.x) + ", " + format_float(q.y) + ", " + format_float(q.z) + ", " +
                   format_float(q.w) + ")";
        }
        // Formats the entries through format() again, so texts in a list are quoted and nested
        // lists work; an empty list gives [].
        std::string operator()(const ValueList& l) const {
            std::string out = "[";
            for (std::size_t k = 0; k < l.size(); ++k)
                out += (k ? ", " : "") + format(l[k]);
            return out + "]";
        }
    };
    return std::visit(Visitor{}, static_cast<const Value::variant&>(v));
}

// Prints a part as its members in braces, for example {wheel true, tilt false}, in the order in
// which part_member_names lists them.
std::string ConsolePaths::format_part(const ConsolePlace& place) {
    std::string out;
    SceneObject obj;
    if (auto* o = std::get_if<SceneObject>(&place.value)) obj = *o;
    bool global = is_global_part(place.part);
    ObjectData* d = data_of(obj);
    // Past this test `d` can be null only for an engine-wide group, and the table loop that
    // dereferences it runs only for a component.
    if (!global && !d) return "none";
    auto add = [&out](std::string_view name, const Value& v) {
        out += (out.empty() ? "" : ", ") + std::string(name) + " " + format(v);
    };
    if (place.part == ConsolePart::Component)
        for_each_component_table([&](const auto& table) {
            if (table.key != place.component || !(d->*table.member)) return;
            for (const auto& s : table.settings)
                if (s.console != ConsoleAccess::None) add(s.key, setting_value(s, *(d->*table.member)));
        });
    for (const PartMember& pm : part_members)
        if (pm.part == place.part && pm.component == place.component) add(pm.name, pm.get(obj));
    return "{" + out + "}";
}

std::string ConsolePaths::line(const Value& v) {
    // A text on its own is printed bare, for reading. Within a list it still goes through format()
    // and keeps its quotes.
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return format(v);
}

} // namespace hb::engine
