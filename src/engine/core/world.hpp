#pragma once
// The scene graph: objects in slots with generations, their behaviours and components.
// Destruction is marked at once (handles go empty) and carried out by flush_destroyed()
// at the end of the frame, so a behaviour that destroys itself in a handler stays valid
// until its handler returns.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/components.hpp"
#include "platform/describe.hpp"

namespace hb::engine {

// An object's slot; its components are the Components it derives from.
struct ObjectData : Components {
    std::uint32_t generation = 1;
    bool alive = false;     // the slot holds an object
    bool destroyed = false; // destroy() was called; freed at the end of the frame
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active_self = true;
    bool kept = false;       // survives scene loads
    std::uint64_t order = 0; // creation order, which is scene order
    std::uint32_t parent = 0;
    std::vector<std::uint32_t> children;
    Vec3 local_position;
    Quat local_rotation;
    Vec3 local_scale{1, 1, 1};
    std::vector<std::uint32_t> behaviours; // behaviour slots, in the order added
};

struct BehaviourSlot {
    std::uint32_t generation = 1;
    std::unique_ptr<Behaviour> behaviour; // null when the slot is free
    std::uint32_t object = 0;
    bool created = false;
    bool started = false;
    bool destroyed = false;
};

// Told about changes that concern the physics world.
class WorldListener {
public:
    virtual ~WorldListener() = default;
    virtual void object_changed(std::uint32_t /*object*/) {} // active flag, collider, body, transform
    virtual void object_destroyed(std::uint32_t /*object*/) {}
};

class World {
public:
    World();
    ~World();

    SceneObject create_object(std::string name, SceneObject parent = {});
    // The object's data, or null for an empty, stale or destroyed handle.
    ObjectData* get(SceneObject obj);
    const ObjectData* get(SceneObject obj) const;
    ObjectData& slot(std::uint32_t index) { return objects_[index]; }
    SceneObject handle(std::uint32_t index) const;

    // Constructs the behaviour on the object; its creation moment runs when the object is
    // (or becomes) active in the hierarchy, through run_creation().
    Behaviour* add_behaviour(SceneObject obj, const ClassInfo& info);
    Behaviour* resolve(BehaviourId id) const;
    BehaviourId behaviour_id(std::uint32_t slot) const { return {slot, behaviours_[slot].generation}; }
    BehaviourSlot* behaviour_slot(BehaviourId id);

    bool active_in_hierarchy(std::uint32_t index) const;
    void set_active(SceneObject obj, bool on);
    void set_parent(SceneObject obj, SceneObject parent);
    // Creation moments for every behaviour under `root` that is active in the hierarchy
    // and not yet created, in hierarchy order.
    void run_creation(SceneObject root);

    void destroy(SceneObject obj);
    void flush_destroyed();
    // Marks every object that is not kept across loads as destroyed.
    void destroy_scene_objects();

    Vec3 world_position(std::uint32_t index) const;
    Quat world_rotation(std::uint32_t index) const;
    Vec3 world_scale(std::uint32_t index) const;
    void set_world_position(std::uint32_t index, Vec3 p);
    void set_world_rotation(std::uint32_t index, Quat q);

    SceneObject instantiate(SceneObject original, Vec3 position, Quat rotation);
    // The object at "/Root/Child/Leaf" (names from a root down), or empty. With several
    // objects of one name at a level, the first in scene order is taken.
    SceneObject find_path(std::string_view path) const;
    // How far names from a root down lead, as find_path takes them; roots in `skip` are
    // passed over (the console's own probes).
    struct PathWalk {
        SceneObject found;       // what the whole path names; empty when a name is missing
        SceneObject reached;     // the last object found on the way; empty: not even the root
        std::size_t matched = 0; // how many of the names were found
    };
    PathWalk walk_path(std::span<const std::string> names, std::span<const SceneObject> skip = {}) const;

    // Live objects in scene order (creation order).
    const std::vector<std::uint32_t>& order() const { return order_; }
    // The behaviour slots in scene order, and those with every-frame and after-update moments.
    const std::vector<BehaviourId>& behaviours_in_order() const { return all_; }
    std::vector<BehaviourId>& update_list() { return update_; }
    std::vector<BehaviourId>& late_list() { return late_; }
    std::vector<BehaviourId>& start_pending() { return start_pending_; }

    // Deliver a trigger report to the behaviours of `trigger` (enabled or not).
    void deliver_trigger(SceneObject trigger, SceneObject other, bool enter);
    // Both objects active and, where they have colliders, the colliders enabled.
    bool can_report(SceneObject obj) const;

    void set_listener(WorldListener* l) { listener_ = l; }
    void changed(std::uint32_t index) {
        if (listener_) listener_->object_changed(index);
    }
    std::size_t live_objects() const { return order_.size(); }
    // Called for each behaviour as it is destroyed (the scheduler drops its entries).
    std::function<void(BehaviourId)> on_behaviour_destroyed;

private:
    void mark_destroyed(std::uint32_t index);
    // What instantiate made: (template slot, copy slot) of each object, and the behaviours'
    // (template, copy) pairs, both in creation order.
    struct Copied {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> objects;
        std::vector<std::pair<BehaviourId, BehaviourId>> behaviours;
    };
    std::uint32_t copy_subtree(std::uint32_t src, std::uint32_t parent, Copied& copied);

    std::vector<ObjectData> objects_;
    std::vector<std::uint32_t> free_objects_;
    std::vector<BehaviourSlot> behaviours_;
    std::vector<std::uint32_t> free_behaviours_;
    std::vector<std::uint32_t> order_;
    std::vector<BehaviourId> all_, update_, late_, start_pending_;
    std::vector<std::uint32_t> destroyed_;
    std::uint64_t next_order_ = 1;
    WorldListener* listener_ = nullptr;
    bool dirty_order_ = false;
};

} // namespace hb::engine
