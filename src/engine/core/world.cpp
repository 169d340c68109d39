/*
 * Keeps a tree of objects and their behaviours in reusable slots, addressed by index and
 * generation, with index 0 standing for no object or no parent. Creating and copying feed order_
 * and the behaviour lists; destroying marks a whole subtree and queues it until flush_destroyed
 * empties the slots and purges those lists. Transforms are stored relative to the parent, and
 * world values are worked out by walking up the parents at each call. Handlers may change the
 * world in mid-loop, so the loops that run them work from copied ids and look each one up again.
 */
#include "engine/core/world.hpp"

#include "engine/core/component_table.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace hb::engine {

World::World() {
    objects_.emplace_back();    // slot 0 is "none"
    behaviours_.emplace_back(); // likewise
}

World::~World() = default;

// An empty, stale or destroyed parent is no error: the object then becomes a root.
SceneObject World::create_object(std::string name, SceneObject parent) {
    std::uint32_t index;
    if (!free_objects_.empty()) {
        index = free_objects_.back();
        free_objects_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(objects_.size());
        objects_.emplace_back();
    }
    ObjectData& o = objects_[index];
    std::uint32_t gen = o.generation;
    // A reused slot is wiped to defaults, but its generation must survive. After one flush it is
    // 2, and an old handle still carrying 1 has to keep failing in get().
    o = ObjectData{};
    o.generation = gen;
    o.alive = true;
    o.name = std::move(name);
    o.order = next_order_++;
    order_.push_back(index);
    if (ObjectData* p = get(parent)) {
        o.parent = parent.index();
        p->children.push_back(index);
    }
    return {index, gen};
}

ObjectData* World::get(SceneObject obj) {
    if (obj.index() == 0 || obj.index() >= objects_.size()) return nullptr;
    ObjectData& o = objects_[obj.index()];
    if (!o.alive || o.destroyed || o.generation != obj.generation()) return nullptr;
    return &o;
}

const ObjectData* World::get(SceneObject obj) const {
    return const_cast<World*>(this)->get(obj);
}

// An object marked destroyed but not yet flushed still gets a handle here, although get() already
// refuses that handle.
SceneObject World::handle(std::uint32_t index) const {
    if (index == 0 || index >= objects_.size() || !objects_[index].alive) return {};
    return {index, objects_[index].generation};
}

Behaviour* World::add_behaviour(SceneObject obj, const ClassInfo& info) {
    ObjectData* o = get(obj);
    if (!o) return nullptr;
    std::uint32_t index;
    if (!free_behaviours_.empty()) {
        index = free_behaviours_.back();
        free_behaviours_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(behaviours_.size());
        behaviours_.emplace_back();
    }
    BehaviourSlot& s = behaviours_[index];
    s.behaviour = info.make();
    s.object = obj.index();
    s.created = s.started = s.destroyed = false;
    BehaviourId id{index, s.generation};
    Behaviour& b = *s.behaviour;
    // These are assigned only after make() has returned, so a behaviour's constructor cannot rely
    // on them.
    b.object_ = obj;
    b.id_ = id;
    b.class_ = &info;
    o = get(obj); // make() may not touch the world, but stay safe
    o->behaviours.push_back(index);
    all_.push_back(id);
    if (info.overrides(Moment::Update)) update_.push_back(id);
    if (info.overrides(Moment::LateUpdate)) late_.push_back(id);
    return &b;
}

BehaviourSlot* World::behaviour_slot(BehaviourId id) {
    if (id.index == 0 || id.index >= behaviours_.size()) return nullptr;
    BehaviourSlot& s = behaviours_[id.index];
    if (!s.behaviour || s.destroyed || s.generation != id.generation) return nullptr;
    return &s;
}

Behaviour* World::resolve(BehaviourId id) const {
    auto* s = const_cast<World*>(this)->behaviour_slot(id);
    return s ? s->behaviour.get() : nullptr;
}

// Index 0 ends the walk, so a root depends on its own flag alone and index 0 itself counts as
// active. One inactive or destroyed ancestor is enough for false.
bool World::active_in_hierarchy(std::uint32_t index) const {
    while (index != 0) {
        const ObjectData& o = objects_[index];
        if (!o.alive || o.destroyed || !o.active_self) return false;
        index = o.parent;
    }
    return true;
}

void World::set_active(SceneObject obj, bool on) {
    ObjectData* o = get(obj);
    if (!o || o->active_self == on) return;
    o->active_self = on;
    changed(obj.index());
    // Under an inactive ancestor this does nothing yet. Creation waits until that ancestor is
    // switched on and its own walk comes down to this object.
    if (on) run_creation(obj);
}

void World::set_parent(SceneObject obj, SceneObject parent) {
    ObjectData* o = get(obj);
    if (!o) return;
    // Under itself or one of its own children there is no place for it.
    for (std::uint32_t a = get(parent) ? parent.index() : 0; a != 0; a = objects_[a].parent)
        if (a == obj.index()) return;
    // It stays where it is, as it is turned and as large as it is.
    Vec3 p = world_position(obj.index());
    Quat r = world_rotation(obj.index());
    Vec3 s = world_scale(obj.index());
    // The world values had to be read before this point: once the parent changes, the same local
    // values give another place, rotation and size.
    if (o->parent) std::erase(objects_[o->parent].children, obj.index());
    o->parent = 0;
    if (ObjectData* np = get(parent)) {
        o->parent = parent.index();
        np->children.push_back(obj.index());
    }
    // A world scale of 6 under a parent of scale 3 becomes a local scale of 2. A parent axis of 0
    // cannot be divided by, so there the world value itself becomes the local one.
    Vec3 ps = world_scale(o->parent);
    o->local_scale = {ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z};
    // Both setters convert through the new parent, so they must follow the relinking. They also
    // notify the listener, which is why there is no changed() call here.
    set_world_position(obj.index(), p);
    set_world_rotation(obj.index(), r);
}

void World::run_creation(SceneObject root) {
    if (!get(root) || !active_in_hierarchy(root.index())) return;
    // Collect first: creation moments may activate, destroy or create objects.
    std::vector<BehaviourId> todo;
    std::vector<std::uint32_t> stack{root.index()};
    while (!stack.empty()) {
        std::uint32_t i = stack.back();
        stack.pop_back();
        ObjectData& o = objects_[i];
        // Skipping an object here also skips everything below it, since its children are never
        // pushed.
        if (!o.alive || o.destroyed || !o.active_self) continue;
        // An effect that plays on awake starts each time its object comes into play.
        if (o.particles && o.particles->play_on_awake) o.particles->playing = true;
        for (std::uint32_t b : o.behaviours)
            if (!behaviours_[b].created) todo.push_back({b, behaviours_[b].generation});
        // Children are pushed in reverse because the stack hands back the last one first: with
        // children A and B, A and its whole subtree come before B.
        for (auto it = o.children.rbegin(); it != o.children.rend(); ++it)
            stack.push_back(*it);
    }
    for (BehaviourId id : todo) {
        // An earlier on_create may have destroyed this behaviour, created it through a nested
        // run_creation, or switched its object off. One skipped as inactive stays uncreated, so a
        // later activation picks it up.
        BehaviourSlot* s = behaviour_slot(id);
        if (!s || s->created || !active_in_hierarchy(s->object)) continue;
        // Set before on_create runs, so a handler that switches its own object off and on again
        // does not start its creation a second time.
        s->created = true;
        start_pending_.push_back(id);
        if (s->behaviour->class_info().overrides(Moment::Create)) s->behaviour->on_create();
    }
}

void World::mark_destroyed(std::uint32_t index) {
    ObjectData& o = objects_[index];
    if (!o.alive || o.destroyed) return;
    // Marking comes before the callbacks and the recursion, so a repeated call for this object
    // returns at once and the slot is queued only once. Were it queued twice, the flush would put
    // it on the free list twice.
    o.destroyed = true;
    destroyed_.push_back(index);
    for (std::uint32_t b : o.behaviours) {
        BehaviourSlot& s = behaviours_[b];
        if (s.destroyed) continue;
        s.destroyed = true;
        if (on_behaviour_destroyed) on_behaviour_destroyed({b, s.generation});
    }
    if (listener_) listener_->object_destroyed(index);
    for (std::uint32_t c : o.children)
        mark_destroyed(c);
}

void World::destroy(SceneObject obj) {
    if (get(obj)) mark_destroyed(obj.index());
}

// Only roots are examined, and a root decides for its whole subtree: a kept child under a root
// that is not kept goes with it, and any child of a kept root stays.
void World::destroy_scene_objects() {
    for (std::uint32_t i : order_) {
        const ObjectData& o = objects_[i];
        if (o.destroyed || o.parent != 0) continue;
        if (!o.kept) mark_destroyed(i);
    }
}

// Works in three steps: free the behaviours, wipe the object slots, then purge the lists. Wiping
// first would lose the behaviour indices that the first step needs.
void World::flush_destroyed() {
    if (destroyed_.empty()) return;
    auto dead_behaviour = [&](BehaviourId id) {
        const BehaviourSlot& s = behaviours_[id.index];
        return !s.behaviour || s.destroyed || s.generation != id.generation;
    };
    // Behaviours go first, while their objects' slots still hold their data.
    for (std::uint32_t i : destroyed_) {
        ObjectData& o = objects_[i];
        for (std::uint32_t b : o.behaviours) {
            BehaviourSlot& s = behaviours_[b];
            s.behaviour.reset();
            // The raised generation makes every id held elsewhere stale, even once the slot has a
            // new behaviour.
            s.generation++;
            s.destroyed = false;
            free_behaviours_.push_back(b);
        }
    }
    for (std::uint32_t i : destroyed_) {
        ObjectData& o = objects_[i];
        // Only a surviving parent needs unlinking. A parent destroyed in the same frame loses its
        // child list when its own slot is wiped.
        if (o.parent && objects_[o.parent].alive && !objects_[o.parent].destroyed)
            std::erase(objects_[o.parent].children, i);
        std::uint32_t gen = o.generation + 1;
        o = ObjectData{};
        o.generation = gen;
        free_objects_.push_back(i);
    }
    destroyed_.clear();
    // The purge must come before any freed slot is reused. Otherwise the old entry would look
    // alive again and the new object would be listed twice.
    std::erase_if(order_, [&](std::uint32_t i) { return !objects_[i].alive; });
    std::erase_if(all_, dead_behaviour);
    std::erase_if(update_, dead_behaviour);
    std::erase_if(late_, dead_behaviour);
    std::erase_if(start_pending_, dead_behaviour);
}

Vec3 World::world_scale(std::uint32_t index) const {
    Vec3 s{1, 1, 1};
    while (index != 0) {
        const ObjectData& o = objects_[index];
        s = {s.x * o.local_scale.x, s.y * o.local_scale.y, s.z * o.local_scale.z};
        index = o.parent;
    }
    return s;
}

Quat World::world_rotation(std::uint32_t index) const {
    Quat r;
    while (index != 0) {
        const ObjectData& o = objects_[index];
        // The ancestor goes on the left, so the object's own rotation applies first and the root's
        // last.
        r = o.local_rotation * r;
        index = o.parent;
    }
    return r;
}

Vec3 World::world_position(std::uint32_t index) const {
    if (index == 0) return {};
    // The object's place in its parent, then scaled, turned and moved by each level above in
    // turn: a stretch high up does not bend a turn made below it.
    Vec3 p = objects_[index].local_position;
    for (std::uint32_t a = objects_[index].parent; a != 0; a = objects_[a].parent) {
        // A child at x = 1 under an unrotated root at x = 5 with scale 2 lands at 5 + 1 * 2 = 7.
        const ObjectData& o = objects_[a];
        p = o.local_position +
            rotate(o.local_rotation, {p.x * o.local_scale.x, p.y * o.local_scale.y, p.z * o.local_scale.z});
    }
    return p;
}

namespace {
// A point of the world in the frame that object `index` gives its children: world_position's
// steps undone from the root down.
Vec3 to_local(const std::vector<ObjectData>& objects, std::uint32_t index, Vec3 p) {
    if (index == 0) return p;
    const ObjectData& o = objects[index];
    // The recursion first brings p into the parent's frame; then position, rotation and scale are
    // taken off in that order. With an unrotated root at x = 5 and scale 2, x = 7 gives (7 - 5) /
    // 2 = 1.
    Vec3 l = rotate(inverse(o.local_rotation), to_local(objects, o.parent, p) - o.local_position);
    Vec3 s = o.local_scale;
    // A zero scale flattens every local value onto one point, so there is no inverse and 0 is
    // used.
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}
} // namespace

void World::set_world_position(std::uint32_t index, Vec3 p) {
    ObjectData& o = objects_[index];
    o.local_position = to_local(objects_, o.parent, p);
    changed(index);
}

void World::set_world_rotation(std::uint32_t index, Quat q) {
    ObjectData& o = objects_[index];
    Quat unit = normalized(q, world_rotation(index));
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    o.local_rotation = o.parent == 0 ? unit : normalized(inverse(world_rotation(o.parent)) * unit);
    changed(index);
}

std::uint32_t World::copy_subtree(std::uint32_t src, std::uint32_t parent, Copied& copied) {
    SceneObject made = create_object(objects_[src].name, handle(parent));
    // These references are taken after create_object, which may grow objects_ and move every slot.
    // The recursion below can move them again, so it works from the copied child list and plain
    // indices.
    ObjectData& copy = objects_[made.index()];
    const ObjectData& from = objects_[src];
    std::uint32_t gen = copy.generation;
    std::uint64_t order = copy.order;
    std::vector<std::uint32_t> children_src = from.children;
    std::vector<std::uint32_t> behaviours_src = from.behaviours;
    // This overwrites the new slot's identity and links with the original's, so generation, order
    // and parent are put back and both lists emptied. Keeping the old behaviour indices would make
    // two objects share the same behaviours.
    copy = from;
    copy.generation = gen;
    copy.order = order;
    copy.parent = parent;
    copy.children.clear();
    copy.behaviours.clear();
    copy.kept = false;
    if (copy.collider) copy.collider->physics_id = -1;
    // Listeners stay with the original button, while its on_click bindings are copied and later
    // redirected by instantiate.
    if (copy.button) copy.button->listeners.clear();
    copied.objects.emplace_back(src, made.index());
    for (std::uint32_t b : behaviours_src) {
        if (!behaviours_[b].behaviour || behaviours_[b].destroyed) continue;
        const ClassInfo& info = behaviours_[b].behaviour->class_info();
        BehaviourId original = behaviour_id(b);
        Behaviour* nb = add_behaviour(made, info);
        nb->set_enabled(behaviours_[b].behaviour->enabled());
        copied.behaviours.emplace_back(original, nb->id());
    }
    // A child destroyed this frame is gone already: it is not copied.
    for (std::uint32_t c : children_src)
        if (objects_[c].alive && !objects_[c].destroyed) copy_subtree(c, made.index(), copied);
    return made.index();
}

// Runs in passes: copy the tree, map originals to copies, rewrite the references, place the root,
// run creation. Creation comes last so that on_create finds the fields already wired.
SceneObject World::instantiate(SceneObject original, Vec3 position, Quat rotation) {
    if (!get(original)) return {};
    Copied copied;
    std::uint32_t index = copy_subtree(original.index(), 0, copied);

    // References to the template's own objects and behaviours point at their copies, as a
    // copy of a prefab is wired to its own parts; references outside it stay as they are.
    std::unordered_map<std::uint32_t, SceneObject> object_of;
    for (auto [src, made] : copied.objects)
        object_of[src] = handle(made);
    std::unordered_map<std::uint32_t, std::pair<BehaviourId, BehaviourId>> behaviour_of;
    for (auto [src, made] : copied.behaviours)
        behaviour_of[src.index] = {src, made};
    auto object = [&](SceneObject o) {
        auto it = object_of.find(o.index());
        // The index alone is not enough: a stale handle may share a slot with a template object.
        // Only a handle of the current generation is redirected, and others are returned
        // unchanged.
        return it != object_of.end() && handle(o.index()) == o ? it->second : o;
    };
    std::function<Value(const Value&)> remap = [&](const Value& v) -> Value {
        if (auto* o = std::get_if<SceneObject>(&v)) return object(*o);
        if (auto* b = std::get_if<BehaviourId>(&v)) {
            auto it = behaviour_of.find(b->index);
            return it != behaviour_of.end() && it->second.first == *b ? Value(it->second.second) : v;
        }
        // Lists are rebuilt element by element, and nested lists are reached through the
        // recursion.
        if (auto* l = std::get_if<ValueList>(&v)) {
            ValueList out;
            out.reserve(l->size());
            for (const Value& e : *l)
                out.push_back(remap(e));
            return Value(std::move(out));
        }
        return v;
    };
    auto rebind = [&](std::vector<Binding>& bindings) {
        for (Binding& b : bindings) {
            // remap keeps the kind of value it is given, so the std::get below finds a BehaviourId
            // again.
            Value target = remap(Value(b.target));
            b.target = std::get<BehaviourId>(target);
            b.argument = remap(b.argument);
        }
    };
    for (auto [src, made] : copied.objects) {
        ObjectData& o = objects_[made];
        if (o.button) rebind(o.button->on_click);
        if (o.slider) rebind(o.slider->on_value_changed);
        if (o.animator)
            for (AnimClip& c : o.animator->clips)
                c.target = object(c.target);
        for_each_object_setting(o, [&](SceneObject& target) { target = object(target); });
    }
    // The scene-assigned fields, once every copy exists.
    for (auto [src, made] : copied.behaviours) {
        const Behaviour* from = resolve(src);
        Behaviour* to = resolve(made);
        // Only scene-scoped fields are carried over, with the values the original holds now. Other
        // fields keep what construction gave them.
        for (const FieldInfo& f : to->class_info().fields)
            if (f.scope == Scope::Scene) f.set(to, remap(f.get(from)));
    }

    // The copy is a root even when the original had a parent, so its local values are its world
    // values.
    objects_[index].local_position = position;
    objects_[index].local_rotation = normalized(rotation);
    SceneObject made = handle(index);
    changed(index);
    // A handler may destroy the copy during this call, in which case get() already refuses the
    // returned handle.
    run_creation(made);
    return made;
}

SceneObject World::find_path(std::string_view path) const {
    if (path.empty() || path.front() != '/') return {};
    std::vector<std::string> names;
    std::size_t k = 1;
    // For "/Root/Child", k goes from 1 to 6 to 13 and yields "Root" and "Child". A trailing slash
    // adds an empty name, because k may equal the size once.
    while (k <= path.size()) {
        std::size_t end = path.find('/', k);
        if (end == std::string_view::npos) end = path.size();
        names.emplace_back(path.substr(k, end - k));
        k = end + 1;
    }
    return walk_path(names).found;
}

// Each level settles on its first match and never goes back: with two roots of one name, a child
// found only under the second is not reached.
World::PathWalk World::walk_path(std::span<const std::string> names, std::span<const SceneObject> skip) const {
    PathWalk walk;
    std::uint32_t at = 0;
    for (const std::string& name : names) {
        std::uint32_t found = 0;
        if (at == 0) {
            for (std::uint32_t i : order_) {
                const ObjectData& o = objects_[i];
                // Destroyed objects stay in order_ and in child lists until the flush, so both
                // searches must pass over them.
                if (o.parent == 0 && !o.destroyed && o.name == name &&
                    std::none_of(skip.begin(), skip.end(), [&](SceneObject s) { return s.index() == i; })) {
                    found = i;
                    break;
                }
            }
        } else {
            for (std::uint32_t c : objects_[at].children)
                if (!objects_[c].destroyed && objects_[c].name == name) {
                    found = c;
                    break;
                }
        }
        if (!found) return walk;
        at = found;
        walk.reached = handle(at);
        ++walk.matched;
    }
    walk.found = walk.reached;
    return walk;
}

bool World::can_report(SceneObject obj) const {
    const ObjectData* o = get(obj);
    if (!o || !active_in_hierarchy(obj.index())) return false;
    // An object without a collider can report as long as it is active; a disabled collider
    // prevents it.
    return !o->collider || o->collider->enabled;
}

void World::deliver_trigger(SceneObject trigger, SceneObject other, bool enter) {
    const ObjectData* t = get(trigger);
    const ObjectData* x = get(other);
    if (!t || !x) return;
    TriggerInfo info{other, x->tag, x->layer};
    // The ids are copied because a handler may add or destroy behaviours, which could disturb the
    // object's own list during the loop.
    std::vector<BehaviourId> targets;
    for (std::uint32_t b : t->behaviours)
        targets.push_back({b, behaviours_[b].generation});
    Moment moment = enter ? Moment::TriggerEnter : Moment::TriggerExit;
    for (BehaviourId id : targets) {
        BehaviourSlot* s = behaviour_slot(id);
        // Behaviours destroyed by an earlier handler fail the lookup, and those whose creation has
        // not run yet receive no trigger.
        if (!s || !s->created || !s->behaviour->class_info().overrides(moment)) continue;
        if (enter)
            s->behaviour->on_trigger_enter(info);
        else
            s->behaviour->on_trigger_exit(info);
    }
}

} // namespace hb::engine
