/*
 * Builds a validated plan into a runtime in passes: asset tables, then every object with its
 * components and behaviours, then references and field values, then event bindings. The passes
 * share two tables filled while objects are created, the object handles and the behaviour ids,
 * both indexed like the plan's objects; a resolved reference is a pair of positions into them. The
 * order matters, because a pass looks up what an earlier one made.
 */
#include "engine/scene/scene_plan.hpp"

#include "engine/core/component_table.hpp"

namespace hb::engine {

namespace {

class Builder {
public:
    Builder(const ScenePlan& plan, Runtime& rt) : plan_(plan), rt_(rt), world_(rt.world()) {}

    void run() {
        add_assets();
        handles_.reserve(plan_.objects.size());
        // One list per object, empty for an object without behaviours, so a reference's pair
        // (object, position) can index it directly.
        behaviours_.resize(plan_.objects.size());
        for (std::size_t i = 0; i < plan_.objects.size(); ++i)
            create(i);
        for (std::size_t i = 0; i < plan_.objects.size(); ++i)
            wire(i);
        for (const PlannedBinding& b : plan_.bindings)
            bind(b);
        // The passes above write object data through plain references, so the world is told of
        // each object once, after its last write.
        for (SceneObject h : handles_)
            world_.changed(h.index());
    }

private:
    void add_assets() {
        AssetTable& assets = rt_.assets();
        for (const auto& m : plan_.materials) {
            std::uint32_t id = assets.add(FieldKind::Material, m.name);
            assets.material_colors[id] = m.color;
        }
        for (const auto& c : plan_.clips) {
            std::uint32_t id = assets.add(FieldKind::AudioClip, c.name);
            assets.clip_files[id] = c.file;
        }
        for (const auto& s : plan_.sprites)
            assets.add(FieldKind::Sprite, s);
        assets.lighting = plan_.lighting;
    }

    void create(std::size_t i) {
        const PlannedObject& p = plan_.objects[i];
        // handles_ holds only the objects before i, so the plan has to list a parent ahead of its
        // children.
        SceneObject parent = p.parent == no_object ? SceneObject() : handles_[p.parent];
        SceneObject h = world_.create_object(p.name, parent);
        handles_.push_back(h);
        ObjectData& o = *world_.get(h);
        o.tag = p.tag;
        o.layer = p.layer;
        o.active_self = p.active;
        o.local_position = p.position;
        o.local_rotation = p.rotation;
        o.local_scale = p.scale;
        // Copies just the component part of the planned object. It must come before the links,
        // which write into the copied components; done afterwards, the copy would wipe the
        // materials and sprites they set.
        static_cast<Components&>(o) = p;
        for (const PlannedLink& l : p.links) {
            if (l.ref) continue;
            if (auto* m = setting_place<Material>(o, l.component, l.setting))
                *m = Material{rt_.assets().find(FieldKind::Material, l.asset)};
            if (auto* s = setting_place<Sprite>(o, l.component, l.setting))
                *s = Sprite{rt_.assets().find(FieldKind::Sprite, l.asset)};
        }
        // Behaviours are added in scene order; their fields wait until every object exists.
        for (const PlannedBehaviour& b : p.behaviours) {
            Behaviour* made = world_.add_behaviour(h, *b.cls);
            if (!b.enabled) made->set_enabled(false);
            // Stored at the behaviour's position in the plan, which is how wire and target_value
            // find it again.
            behaviours_[i].push_back(made->id());
        }
    }

    SceneObject object_of(std::uint32_t ref) const { return handles_[plan_.refs[ref].targets.front().first]; }

    void wire(std::size_t i) {
        const PlannedObject& p = plan_.objects[i];
        ObjectData& o = *world_.get(handles_[i]);
        for (const PlannedLink& l : p.links)
            if (l.ref)
                if (auto* target = setting_place<SceneObject>(o, l.component, l.setting)) *target = object_of(*l.ref);
        // clip_target_refs runs parallel to the animator's clips, so one index serves both; when
        // it is empty the animator is not touched.
        for (std::size_t c = 0; c < p.clip_target_refs.size(); ++c)
            if (p.clip_target_refs[c]) o.animator->clips[c].target = object_of(*p.clip_target_refs[c]);
        for (std::size_t k = 0; k < p.behaviours.size(); ++k) {
            Behaviour* b = world_.resolve(behaviours_[i][k]);
            for (const PlannedField& f : p.behaviours[k].fields) {
                std::string e = f.field->set(b, value(f.value, f.field->kind));
                // Validation has checked every value, so this is a fault of the loader itself.
                if (!e.empty())
                    hb::log("Error: " + plan_.file + ": " + p.behaviours[k].cls->name + "." + f.field->name + ": " + e);
            }
        }
    }

    Value target_value(std::pair<std::uint32_t, std::uint32_t> t, FieldKind kind) const {
        if (kind == FieldKind::Behaviour) return behaviours_[t.first][t.second];
        return handles_[t.first];
    }

    Value value(const PlannedValue& v, FieldKind kind) const {
        return std::visit(
            [&](const auto& x) -> Value {
                using X = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<X, RefValue>) {
                    return target_value(plan_.refs[x.ref].targets.front(), kind);
                } else if constexpr (std::is_same_v<X, PlannedList>) {
                    ValueList out;
                    for (const PlannedValue& e : x) {
                        if (auto* r = std::get_if<RefValue>(&e)) {
                            // A "/*" entry stands for every child.
                            for (auto t : plan_.refs[r->ref].targets)
                                out.push_back(target_value(t, kind));
                        } else {
                            out.push_back(value(e, kind));
                        }
                    }
                    return out;
                } else {
                    return x;
                }
            },
            static_cast<const PlannedValue::variant&>(v));
    }

    void bind(const PlannedBinding& b) {
        Binding made;
        made.target = behaviours_[b.target_object][b.target_behaviour];
        made.operation = b.operation;
        // A slider argument is planned as a reference; converted as an Object it arrives as the
        // handle of the object that carries the slider.
        made.argument = value(b.argument, FieldKind::Object);
        ObjectData& o = *world_.get(handles_[b.owner]);
        // The plan must give the owner a button for a click and a slider for a value change;
        // neither is tested here.
        if (b.event == BindingEvent::Click)
            o.button->on_click.push_back(std::move(made));
        else
            o.slider->on_value_changed.push_back(std::move(made));
    }

    const ScenePlan& plan_;
    Runtime& rt_;
    World& world_;
    std::vector<SceneObject> handles_;
    std::vector<std::vector<BehaviourId>> behaviours_;
};

} // namespace

void ScenePlan::build_into(Runtime& rt) const {
    Builder(*this, rt).run();
}

} // namespace hb::engine
