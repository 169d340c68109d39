#pragma once
// Describing a behaviour class: its fields and its named operations, listed once in the
// class's `describe`. One registry built from these serves the scene loader, button and
// slider bindings, delayed calls and the console. The game names `Describe`, `ClassTable`
// and `Need`; the records they build and the machinery behind them are in detail/.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/detail/class_info.hpp"
#include "platform/detail/field_traits.hpp"
#include "platform/detail/moments.hpp"

namespace hb {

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

    // A named operation without an argument: buttons, delayed calls and the console run it.
    void op(std::string name, void (T::*fn)()) {
        add_op(std::move(name), ArgKind::None, [fn](Behaviour& b, const Value&) { (static_cast<T&>(b).*fn)(); });
    }
    // An operation a button or the console calls with a whole number.
    void op_int(std::string name, void (T::*fn)(int)) {
        add_op(std::move(name), ArgKind::Int,
               [fn](Behaviour& b, const Value& v) { (static_cast<T&>(b).*fn)(as_int(v)); });
    }
    // An operation a button or the console calls with a number.
    void op_float(std::string name, void (T::*fn)(float)) {
        add_op(std::move(name), ArgKind::Float,
               [fn](Behaviour& b, const Value& v) { (static_cast<T&>(b).*fn)(as_float(v)); });
    }
    // An operation a button or the console calls with a text.
    void op_string(std::string name, void (T::*fn)(std::string)) {
        add_op(std::move(name), ArgKind::String, [fn](Behaviour& b, const Value& v) {
            auto* s = std::get_if<std::string>(&v);
            (static_cast<T&>(b).*fn)(s ? *s : std::string());
        });
    }
    // An operation a slider calls with itself when its value changes.
    void op_slider(std::string name, void (T::*fn)(Slider)) {
        add_op(std::move(name), ArgKind::Slider, [fn](Behaviour& b, const Value& v) {
            auto* o = std::get_if<SceneObject>(&v);
            (static_cast<T&>(b).*fn)(o ? o->slider() : Slider());
        });
    }
    // A timed routine startable by name: it runs as a routine of the behaviour.
    void routine(std::string name, Routine (T::*fn)()) {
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
