#pragma once
// The runtime's physics on Bullet: the colliders of the world's objects, trigger reports,
// rigid bodies (dynamic or kinematic), the vehicles and the chase cameras.
//
// Bullet follows the world lazily: each step first picks up objects made since the last
// one (scene loads, copies) and the objects the world said had changed (active flag,
// collider enabled, kinematic flag, transform, and everything below them), so a frame
// costs nothing for the colliders that do not move. Static colliders (no rigid body on the
// object or above it) sit in Bullet's broadphase only, outside the simulated object list:
// two thousand stalks add no work to a step. Kinematic bodies and colliders riding on a
// body take their objects' transforms before the step; dynamic bodies write theirs back.
//
// Solids riding on a vehicle (an implement's frame, a trailer) are carried in its chassis
// shape: they stop the vehicle at fences and buildings as its own collider does, while its
// wheels and its trigger reports stay the chassis' own (what only they overlap is not
// reported), and they are not in the world by themselves.
//
// Trigger reports: after each step the overlapping pairs that involve a trigger (with a
// real overlap, not a touch) are diffed against the last step's; leaves then enters are
// delivered, each to the behaviours of both objects (the trigger's first). Which pairs
// exist is in bullet_groups.hpp. A pair ends without a leave, on both sides, when one
// side's collider is disabled, its object deactivated or destroyed; a collider enabled or
// an object activated again while overlapping reports a new enter. A report is skipped when
// a handler earlier in the same batch made either side unable to report.
//
// A pile: moving bodies heaped in one place would each touch every other, and Bullet keeps
// a contact (its pair, algorithm and manifold, a few KiB) for every two of them. Each moving
// body keeps at most `contact_bound` contacts with solids; beyond it, new contacts are not
// made (it passes through the rest of the pile) until some of its own end, and the first
// body to reach the bound is named in one log line per pile.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/bullet_shape_cache.hpp"
#include "engine/physics/chase_camera_rig.hpp"
#include "engine/physics/vehicle_simulation.hpp"

class btCollisionObject;
class btCompoundShape;
class btTransform;
struct btDbvtNode;
struct btDbvtAabbMm;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace hb::engine {

class BulletPhysics : public PhysicsSystem {
public:
    static constexpr float gravity = 9.81f;
    // A pick-up of at least this many new objects (a scene load) files its static colliders
    // into the broadphase's tree of still ones together, as one balanced tree whatever the
    // layout, and settles the broadphase at once instead of over the following steps (so
    // does one of at least this many new static colliders).
    static constexpr std::size_t settle_batch = 256;
    // The most contacts with solids one moving body keeps. A body in a stack of boxes touches
    // at most 26 others (faces, edges and corners); a tractor touches its ground and a few
    // fences. Beyond it lies a pile: 5 000 bodies in one place would want 12.5 million.
    static constexpr std::uint32_t contact_bound = 32;

    explicit BulletPhysics(Runtime& rt);
    // Detaches from the runtime if still attached. Destroy the physics before its runtime.
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    void step(float seconds) override;
    void object_changed(std::uint32_t object) override;
    void object_destroyed(std::uint32_t object) override;

    // Brings Bullet up to date with the world now, as the start of each step does (new
    // objects, changes). For set-up outside a frame, so that the first step does no more.
    void sync();

    struct Counts {
        std::size_t in_world = 0;  // colliders in the physics world
        std::size_t statics = 0;   // of which static
        std::size_t followers = 0; // kinematic bodies and colliders riding on bodies
        std::size_t simulated = 0; // dynamic bodies
        std::size_t vehicles = 0;
        std::size_t trigger_pairs = 0; // overlapping after the last step
        std::size_t shapes = 0;
        std::uint64_t steps = 0; // physics steps taken
        // The depths at which colliders' leaves went into the broadphase's trees, summed: the
        // work of taking them in (a balanced tree keeps each about log2 of its size).
        std::uint64_t insert_depths = 0;
        // Contacts between solids in the broadphase now, and the most of them any one moving
        // body has (read from the broadphase's own pairs).
        std::size_t contacts = 0;
        std::uint32_t most_contacts = 0;
        std::uint64_t piles = 0; // pile lines logged
    };
    Counts counts() const;
    // Whether the object's collider takes part in the physics world now.
    bool in_world(SceneObject obj) const;
    // The vehicle simulated for this object, or null.
    const VehicleSimulation* vehicle(SceneObject obj) const;
    ChaseCameraRig& cameras() { return cameras_; }
    // How far the line from `from` to `to` runs clear of the solids that stand still (the
    // ground, buildings, fences, trees), 0 to 1; triggers and bodies are seen through. For
    // keeping the player's eye out of walls.
    float clear_sight(Vec3 from, Vec3 to) const;

private:
    enum class Kind : std::uint8_t { Static, Dynamic, Kinematic, Riding };
    struct Body {
        SceneObject object;
        Kind kind = Kind::Static;
        bool trigger = false;
        bool scenery = false; // a static solid on the scenery layer
        bool in_world = false;
        std::uint32_t serial = 0; // which stay in the world this is; 0 while out of it
        std::uint32_t owner = 0;  // the object of the body it belongs to, 0 when static
        std::uint32_t contacts = 0; // pairs with solids in the broadphase, while it moves
        int list_slot = -1;       // in followers_ or simulated_
        int vehicle_slot = -1;    // in vehicles_
        btCollisionShape* shape = nullptr;
        Vec3 offset; // the collider's centre in the object's frame, scaled
        std::unique_ptr<btCollisionObject> bt;
        std::unique_ptr<VehicleSimulation> vehicle;
        // A driven vehicle's chassis with the solids riding on it (an implement's frame, a
        // trailer), and their objects in the compound's order after the chassis.
        std::unique_ptr<btCompoundShape> carrying;
        std::vector<std::uint32_t> carried;
    };
    struct Wanted {
        Kind kind = Kind::Static;
        bool trigger = false;
        bool scenery = false;
        std::uint32_t owner = 0;
        btCollisionShape* shape = nullptr;
        Vec3 offset;
        float mass = 1;
        const VehicleParams* vehicle = nullptr;
    };
    struct Pair {
        std::uint64_t key;  // the two serials, lower first
        std::uint32_t a, b; // bodies, a with the lower serial
    };
    struct Report {
        Pair pair;
        bool enter;
    };
    class PairRules;
    struct LoadedStatic {
        std::uint32_t body;
        int group, mask;
    };

    void pick_up_new();
    void apply_changes();
    void settle_broadphase();
    void refresh_subtree(std::uint32_t object);
    void refresh(std::uint32_t object);
    bool reportable(std::uint32_t object, const ObjectData& o) const;
    Wanted wanted(std::uint32_t object, const ObjectData& o);
    int body_of(std::uint32_t object) const;
    std::uint32_t make_body(SceneObject obj);
    void rebuild(std::uint32_t body, const Wanted& w);
    void put_in(std::uint32_t body, std::uint32_t serial);
    void add_static_proxy(btCollisionObject* o, int group, int mask);
    void add_loaded_statics();
    btDbvtNode* new_node(const btDbvtAabbMm& volume);
    btDbvtNode* build_tree(std::size_t from, std::size_t to, int depth);
    void take_out(Body& b);
    void leave(Body& b);
    void release(std::uint32_t body);
    void place(Body& b, bool reset_motion);
    void follow();
    void carry_solids();
    void gather_carried(std::uint32_t object, std::vector<std::uint32_t>& out);
    btTransform carried_transform(const Body& chassis, std::uint32_t object);
    bool carried_by_vehicle(const Wanted& w) const;
    void write_back();
    bool contact_allowed(std::uint32_t a, std::uint32_t b);
    void count_contact(std::uint32_t a, std::uint32_t b, int by);
    void log_pile();
    void collect_pairs();
    void report();
    void add_to(std::vector<std::uint32_t>& list, int Body::*slot, std::uint32_t body);
    void remove_from(std::vector<std::uint32_t>& list, int Body::*slot, Body& b);

    Runtime& rt_;
    World& scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> bt_world_;
    std::unique_ptr<PairRules> rules_;
    BulletShapeCache shapes_;
    ChaseCameraRig cameras_;

    std::vector<Body> bodies_;
    std::vector<std::uint32_t> free_bodies_;
    std::vector<int> body_of_object_; // by object slot, -1 for none
    std::vector<std::uint32_t> followers_, simulated_, vehicles_;
    std::size_t in_world_ = 0;
    std::uint32_t last_serial_ = 0;
    std::uint64_t seen_order_ = 0; // creation order of the last object picked up
    std::uint64_t steps_ = 0;
    std::size_t fresh_statics_ = 0; // static colliders put in since the broadphase last settled
    std::uint64_t insert_depths_ = 0;
    // While a load is picked up, its static colliders wait here and go into the broadphase
    // together, as one balanced tree (leaves_ is the room for building it).
    bool loading_ = false;
    std::vector<LoadedStatic> loaded_statics_;
    std::vector<btDbvtNode*> leaves_;

    std::vector<std::uint32_t> dirty_, stack_, carried_now_;
    std::vector<std::uint8_t> dirty_flag_;
    bool writing_back_ = false;

    std::vector<Pair> pairs_, current_;
    std::vector<Report> reports_;
    std::vector<std::uint64_t> undelivered_;

    std::size_t at_contact_bound_ = 0; // moving bodies holding contact_bound contacts
    std::uint32_t pile_body_ = 0;     // the first to reach the bound, +1; 0 for none
    bool pile_logged_ = false;         // until no body has been at the bound for a second
    std::uint32_t steps_off_bound_ = 0;
    std::uint64_t piles_ = 0;
};

// Gives the runtime its physics; keep the result alive while the runtime runs.
std::unique_ptr<BulletPhysics> attach_physics(Runtime& rt);

} // namespace hb::engine
