#include "engine/physics/bullet_physics.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/physics/bullet_groups.hpp"

namespace hb::engine {

namespace {

btVector3 to_bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion to_bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 from_bt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quat from_bt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

std::uint32_t serial_low(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t serial_high(std::uint64_t key) {
    return static_cast<std::uint32_t>(key);
}

int depth_of(const btBroadphaseProxy* proxy) {
    int d = 0;
    for (const btDbvtNode* n = static_cast<const btDbvtProxy*>(proxy)->leaf; n->parent; n = n->parent)
        ++d;
    return d;
}

// The world, with one rule for the solids a vehicle carries (an implement's frame, the
// combine's header; children 1 on of the vehicle's compound): they stop it where they run
// into something ahead or behind, never sideways. Pushed sideways against a fence, a frame
// wider than the vehicle pinned it there: every turn away swung the frame into the fence.
class CarryingWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void solveConstraints(btContactSolverInfo& info) override {
        for (int m = 0; m < m_dispatcher1->getNumManifolds(); ++m)
            drop_sideways_carried(*m_dispatcher1->getManifoldByIndexInternal(m));
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

private:
    // A contact whose normal is within 60 degrees of the carrier's sides is dropped.
    static void drop_sideways_carried(btPersistentManifold& pm) {
        const btCollisionObject* o0 = pm.getBody0();
        const btCollisionObject* o1 = pm.getBody1();
        bool carry0 = o0->getCollisionShape()->isCompound(), carry1 = o1->getCollisionShape()->isCompound();
        if (!carry0 && !carry1) return;
        for (int c = pm.getNumContacts() - 1; c >= 0; --c) {
            const btManifoldPoint& pt = pm.getContactPoint(c);
            const btCollisionObject* carrier = carry0 && pt.m_index0 > 0 ? o0 : carry1 && pt.m_index1 > 0 ? o1 : nullptr;
            if (!carrier) continue;
            btVector3 forward = carrier->getWorldTransform().getBasis().getColumn(2);
            if (std::fabs(pt.m_normalWorldOnB.dot(forward)) < 0.5f) pm.removeContactPoint(c);
        }
    }
};

} // namespace

// Groups and masks, then the rules they cannot say: colliders of one body never pair, and a
// moving body at its bound of contacts takes no new ones. Hears every pair the broadphase
// makes and ends, to keep the bodies' counts of contacts.
class BulletPhysics::PairRules : public btOverlapFilterCallback, public btOverlappingPairCallback {
public:
    explicit PairRules(BulletPhysics& physics) : physics_(physics) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const btCollisionObject* o0 = object(p0);
        const btCollisionObject* o1 = object(p1);
        int owner = o0->getUserIndex2();
        if (owner != 0 && owner == o1->getUserIndex2()) return false;
        return physics_.contact_allowed(body(o0), body(o1));
    }
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        physics_.count_contact(body(object(p0)), body(object(p1)), 1);
        return nullptr;
    }
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
        physics_.count_contact(body(object(p0)), body(object(p1)), -1);
        return nullptr;
    }
    // The pair cache calls removeOverlappingPair for each pair it removes.
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}

private:
    static const btCollisionObject* object(const btBroadphaseProxy* p) {
        return static_cast<const btCollisionObject*>(p->m_clientObject);
    }
    static std::uint32_t body(const btCollisionObject* o) { return static_cast<std::uint32_t>(o->getUserIndex()); }

    BulletPhysics& physics_;
};

BulletPhysics::BulletPhysics(Runtime& rt) : rt_(rt), scene_(rt.world()), cameras_(rt.world()) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    bt_world_ = std::make_unique<CarryingWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    bt_world_->setGravity(btVector3(0, -gravity, 0));
    // Static colliders never move on their own; one that is moved gets its bounds then.
    bt_world_->setForceUpdateAllAabbs(false);
    rules_ = std::make_unique<PairRules>(*this);
    bt_world_->getPairCache()->setOverlapFilterCallback(rules_.get());
    bt_world_->getPairCache()->setInternalGhostPairCallback(rules_.get());
}

BulletPhysics::~BulletPhysics() {
    if (rt_.physics() == this) rt_.set_physics(nullptr);
    for (Body& b : bodies_) {
        take_out(b);
        b.vehicle.reset();
        b.bt.reset();
    }
    bt_world_->getPairCache()->setInternalGhostPairCallback(nullptr);
    bt_world_.reset();
}

std::unique_ptr<BulletPhysics> attach_physics(Runtime& rt) {
    auto physics = std::make_unique<BulletPhysics>(rt);
    rt.set_physics(physics.get());
    return physics;
}

// ---- Following the world

void BulletPhysics::object_changed(std::uint32_t object) {
    if (writing_back_) return;
    if (object >= dirty_flag_.size()) dirty_flag_.resize(object + 1 + object / 2, 0);
    if (dirty_flag_[object]) return;
    dirty_flag_[object] = 1;
    dirty_.push_back(object);
}

void BulletPhysics::object_destroyed(std::uint32_t object) {
    if (int b = body_of(object); b >= 0) release(static_cast<std::uint32_t>(b));
}

void BulletPhysics::sync() {
    pick_up_new();
    apply_changes();
    if (fresh_statics_ >= settle_batch || broadphase_->m_deferedcollide) settle_broadphase();
}

void BulletPhysics::settle_broadphase() {
    // New proxies made the usual way start in the broadphase's tree of moving ones and move,
    // untouched for a few passes, to its tree of still ones in the steps that follow. After a
    // load, do the passes now (the first finds the load's pairs in one sweep over both trees),
    // then rebuild the tree of still ones balanced.
    // (Top-down with small bottom-up groups: Bullet's default of 128 is cubic in the group.)
    broadphase_->m_sets[btDbvtBroadphase::DYNAMIC_SET].optimizeTopDown(8);
    for (int k = 0; k <= btDbvtBroadphase::STAGECOUNT; ++k)
        broadphase_->calculateOverlappingPairs(dispatcher_.get());
    broadphase_->m_deferedcollide = false;
    // A load's own colliders came in balanced; ones that came the usual way did not.
    if (fresh_statics_ > 0) broadphase_->m_sets[btDbvtBroadphase::FIXED_SET].optimizeTopDown(8);
    broadphase_->m_fixedleft = 0; // the tree needs no incremental passes
    fresh_statics_ = 0;
}

void BulletPhysics::pick_up_new() {
    // The world keeps its objects in creation order: the new ones are at the end.
    const std::vector<std::uint32_t>& order = scene_.order();
    std::size_t k = order.size();
    while (k > 0 && scene_.slot(order[k - 1]).order > seen_order_)
        --k;
    // A scene load: let the broadphase find the new pairs in one pass over its trees when it
    // settles, not with one query per new collider.
    loading_ = order.size() - k >= settle_batch;
    if (loading_) broadphase_->m_deferedcollide = true;
    for (; k < order.size(); ++k) {
        std::uint32_t i = order[k];
        const ObjectData& o = scene_.slot(i);
        seen_order_ = std::max(seen_order_, o.order);
        if (o.chase_camera) cameras_.add(i);
        if (o.collider || o.vehicle) refresh(i);
    }
    if (loading_) add_loaded_statics();
    loading_ = false;
}

void BulletPhysics::apply_changes() {
    for (std::size_t k = 0; k < dirty_.size(); ++k) {
        std::uint32_t i = dirty_[k];
        dirty_flag_[i] = 0;
        refresh_subtree(i);
    }
    dirty_.clear();
}

void BulletPhysics::refresh_subtree(std::uint32_t object) {
    // A change of an object's transform or active flag is a change of everything below it.
    const ObjectData& top = scene_.slot(object);
    if (top.children.empty()) {
        refresh(object);
        return;
    }
    stack_.assign(1, object);
    while (!stack_.empty()) {
        std::uint32_t i = stack_.back();
        stack_.pop_back();
        refresh(i);
        const ObjectData& o = scene_.slot(i);
        if (o.alive) stack_.insert(stack_.end(), o.children.begin(), o.children.end());
    }
}

int BulletPhysics::body_of(std::uint32_t object) const {
    if (object >= body_of_object_.size()) return -1;
    int b = body_of_object_[object];
    if (b < 0) return -1;
    const ObjectData& o = scene_.slot(object);
    return bodies_[static_cast<std::size_t>(b)].object.generation() == o.generation ? b : -1;
}

bool BulletPhysics::reportable(std::uint32_t object, const ObjectData& o) const {
    return (!o.collider || o.collider->enabled) && scene_.active_in_hierarchy(object);
}

void BulletPhysics::refresh(std::uint32_t object) {
    SceneObject h = scene_.handle(object);
    ObjectData* o = scene_.get(h);
    int found = body_of(object);
    if (!o || (!o->collider && !o->vehicle)) {
        if (found >= 0) release(static_cast<std::uint32_t>(found));
        return;
    }
    if (!reportable(object, *o)) {
        if (found >= 0) leave(bodies_[static_cast<std::size_t>(found)]);
        return;
    }
    Wanted w = wanted(object, *o);
    if (carried_by_vehicle(w)) {
        if (found >= 0) leave(bodies_[static_cast<std::size_t>(found)]);
        return;
    }
    std::uint32_t e = found >= 0 ? static_cast<std::uint32_t>(found) : make_body(h);
    Body& b = bodies_[e];
    if (b.in_world && b.kind == w.kind && b.trigger == w.trigger && b.scenery == w.scenery && b.owner == w.owner &&
        b.shape == w.shape) {
        b.offset = w.offset;
        // Kinematic bodies and riders take their transforms before every step anyway.
        if (b.kind == Kind::Static || b.kind == Kind::Dynamic) place(b, false);
        return;
    }
    rebuild(e, w);
}

BulletPhysics::Wanted BulletPhysics::wanted(std::uint32_t object, const ObjectData& o) {
    Wanted w;
    Vec3 scale = scene_.world_scale(object);
    if (o.rigid_body || o.vehicle) {
        // A vehicle without a rigid body is driven as a dynamic one.
        w.kind = o.rigid_body && o.rigid_body->kinematic ? Kind::Kinematic : Kind::Dynamic;
        w.owner = object;
    } else {
        for (std::uint32_t p = o.parent; p != 0; p = scene_.slot(p).parent) {
            const ObjectData& up = scene_.slot(p);
            if (up.rigid_body || up.vehicle) {
                w.owner = p;
                break;
            }
        }
        w.kind = w.owner ? Kind::Riding : Kind::Static;
    }
    if (o.collider) {
        w.trigger = o.collider->trigger;
        w.shape = shapes_.shape_for(*o.collider, scale);
        w.offset = {o.collider->center.x * scale.x, o.collider->center.y * scale.y, o.collider->center.z * scale.z};
    } else {
        // A vehicle with no collider of its own: a chassis box standing on its wheels' plane.
        VehicleParams p = VehicleSimulation::clamped(o.vehicle->params);
        w.shape = shapes_.box({p.half_track * scale.x, 0.5f * scale.y, (p.half_wheelbase + 0.5f) * scale.z});
        w.offset = {0, 0.5f * scale.y, 0};
    }
    w.scenery = w.kind == Kind::Static && !w.trigger && o.layer == bullet_groups::scenery_layer;
    if (o.vehicle) {
        w.vehicle = &o.vehicle->params;
        w.mass = VehicleSimulation::clamped(o.vehicle->params).mass;
    } else if (o.rigid_body) {
        float m = o.rigid_body->mass;
        w.mass = std::isfinite(m) ? std::clamp(m, 0.001f, 1e6f) : 1.0f;
    }
    return w;
}

std::uint32_t BulletPhysics::make_body(SceneObject obj) {
    std::uint32_t e;
    if (!free_bodies_.empty()) {
        e = free_bodies_.back();
        free_bodies_.pop_back();
    } else {
        e = static_cast<std::uint32_t>(bodies_.size());
        bodies_.emplace_back();
    }
    bodies_[e] = Body{};
    bodies_[e].object = obj;
    if (obj.index() >= body_of_object_.size()) body_of_object_.resize(obj.index() + 1 + obj.index() / 2, -1);
    body_of_object_[obj.index()] = static_cast<int>(e);
    if (ObjectData* o = scene_.get(obj); o && o->collider) o->collider->physics_id = static_cast<int>(e);
    return e;
}

void BulletPhysics::rebuild(std::uint32_t e, const Wanted& w) {
    Body& b = bodies_[e];
    // Changing how a collider takes part (kinematic to dynamic, a new parent, a new size)
    // keeps its pairs going: it is the same stay in the world.
    std::uint32_t serial = b.in_world ? b.serial : ++last_serial_;
    take_out(b);
    bool rigid = w.kind == Kind::Dynamic || w.kind == Kind::Kinematic;
    bool reuse = b.bt && b.shape == w.shape && (b.bt->getInternalType() == btCollisionObject::CO_RIGID_BODY) == rigid;
    if (!reuse) {
        if (b.vehicle) remove_from(vehicles_, &Body::vehicle_slot, b);
        b.vehicle.reset();
        b.bt.reset();
        b.carrying.reset(); // after the body that used it
        b.carried.clear();
        if (rigid) {
            b.bt = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, w.shape));
        } else {
            b.bt = std::make_unique<btCollisionObject>();
            b.bt->setCollisionShape(w.shape);
        }
    }
    b.kind = w.kind;
    b.trigger = w.trigger;
    b.scenery = w.scenery;
    b.owner = w.owner;
    b.shape = w.shape;
    b.offset = w.offset;

    int flags = 0;
    if (w.kind == Kind::Static) flags = btCollisionObject::CF_STATIC_OBJECT;
    if (w.kind == Kind::Kinematic || w.kind == Kind::Riding) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (w.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (rigid) {
        auto* rb = static_cast<btRigidBody*>(b.bt.get());
        float mass = w.kind == Kind::Dynamic ? w.mass : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) w.shape->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia); // before the flags: a zero mass marks the body static
        rb->updateInertiaTensor();
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
        rb->setDamping(w.vehicle ? 0.02f : 0.05f, w.vehicle ? 0.3f : 0.05f);
    }
    b.bt->setCollisionFlags(flags);
    // Scenery is smooth: a vehicle that scrapes a fence or clips a post slides along it
    // rather than being held by the rub (it still stops dead when it drives straight in).
    b.bt->setFriction(w.scenery ? 0.0f : 0.5f);
    // Static colliders sleep, so that Bullet never looks at two of them together; everything
    // that moves stays awake (a parked tractor still sits in its zone).
    b.bt->forceActivationState(w.kind == Kind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    b.bt->setUserIndex(static_cast<int>(e));
    b.bt->setUserIndex2(static_cast<int>(w.owner));
    place(b, true);
    if (w.vehicle && rigid && !b.vehicle) {
        b.vehicle = std::make_unique<VehicleSimulation>(*bt_world_, *static_cast<btRigidBody*>(b.bt.get()), *w.vehicle,
                                                        w.offset, static_cast<int>(w.owner));
        add_to(vehicles_, &Body::vehicle_slot, e);
    }
    put_in(e, serial);
}

void BulletPhysics::put_in(std::uint32_t e, std::uint32_t serial) {
    namespace g = bullet_groups;
    Body& b = bodies_[e];
    int group = 0, mask = 0;
    if (b.trigger) {
        group = b.kind == Kind::Static ? g::static_trigger : g::moving_trigger;
        mask = b.kind == Kind::Static ? g::static_trigger_mask : g::moving_trigger_mask;
    } else if (b.kind == Kind::Static) {
        group = b.scenery ? g::scenery : g::static_solid;
        mask = b.scenery ? g::scenery_mask : g::static_solid_mask;
    } else if (b.kind == Kind::Dynamic) {
        group = g::dynamic_solid;
        mask = g::dynamic_solid_mask;
    } else {
        group = g::kinematic_solid;
        mask = g::kinematic_solid_mask;
    }
    btCollisionObject* o = b.bt.get();
    if (b.kind == Kind::Static) {
        // The broadphase only: Bullet's per-step loops over its object list never see it.
        if (loading_) {
            loaded_statics_.push_back({e, group, mask});
        } else {
            add_static_proxy(o, group, mask);
            ++fresh_statics_;
        }
    } else {
        if (auto* rb = btRigidBody::upcast(o))
            bt_world_->addRigidBody(rb, group, mask);
        else
            bt_world_->addCollisionObject(o, group, mask);
        insert_depths_ += static_cast<std::uint64_t>(depth_of(o->getBroadphaseHandle()));
    }
    b.in_world = true;
    b.serial = serial;
    if (b.kind == Kind::Dynamic)
        add_to(simulated_, &Body::list_slot, e);
    else if (b.kind != Kind::Static)
        add_to(followers_, &Body::list_slot, e);
    if (b.vehicle) b.vehicle->set_driving(b.kind == Kind::Dynamic);
    ++in_world_;
}

void BulletPhysics::add_static_proxy(btCollisionObject* o, int group, int mask) {
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    btBroadphaseProxy* proxy =
        broadphase_->createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o, group, mask, dispatcher_.get());
    o->setBroadphaseHandle(proxy);
    insert_depths_ += static_cast<std::uint64_t>(depth_of(proxy));
}

void BulletPhysics::add_loaded_statics() {
    // A proxy made the usual way starts in the broadphase's tree of moving ones and moves to
    // its tree of still ones a few passes later, going in beside the nearest leaf each time:
    // fed a row in the order of the file, that tree becomes a chain one level deeper per
    // collider, and a load of n costs n^2 / 2 steps down it. A load's static colliders are
    // filed straight into the tree of still ones, as a balanced tree of their own built in
    // one go, whatever the layout.
    if (loaded_statics_.empty()) return;
    btDbvt& still = broadphase_->m_sets[btDbvtBroadphase::FIXED_SET];
    btDbvtProxy*& filed = broadphase_->m_stageRoots[btDbvtBroadphase::STAGECOUNT];
    leaves_.clear();
    for (const LoadedStatic& l : loaded_statics_) {
        btCollisionObject* o = bodies_[l.body].bt.get();
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(lo, hi, o, l.group, l.mask);
        proxy->m_uniqueId = ++broadphase_->m_gid;
        proxy->stage = btDbvtBroadphase::STAGECOUNT;
        proxy->links[0] = nullptr;
        proxy->links[1] = filed;
        if (filed) filed->links[0] = proxy;
        filed = proxy;
        btDbvtNode* leaf = new_node(btDbvtVolume::FromMM(lo, hi));
        leaf->data = proxy;
        leaf->childs[1] = nullptr;
        proxy->leaf = leaf;
        leaves_.push_back(leaf);
        o->setBroadphaseHandle(proxy);
    }
    int below = still.m_root ? 1 : 0; // the load's tree goes in beside what is there
    btDbvtNode* top = build_tree(0, leaves_.size(), below);
    if (still.m_root) {
        btDbvtVolume both;
        Merge(still.m_root->volume, top->volume, both);
        btDbvtNode* join = new_node(both);
        join->childs[0] = still.m_root;
        join->childs[1] = top;
        still.m_root->parent = join;
        top->parent = join;
        top = join;
    }
    still.m_root = top;
    still.m_leaves += static_cast<int>(leaves_.size());
    loaded_statics_.clear();
    leaves_.clear();
}

btDbvtNode* BulletPhysics::new_node(const btDbvtVolume& volume) {
    // As the broadphase's own trees allocate them, which free them.
    auto* n = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    n->volume = volume;
    n->parent = nullptr;
    return n;
}

btDbvtNode* BulletPhysics::build_tree(std::size_t from, std::size_t to, int depth) {
    if (to - from == 1) {
        insert_depths_ += static_cast<std::uint64_t>(depth);
        return leaves_[from];
    }
    btDbvtVolume all = leaves_[from]->volume;
    for (std::size_t k = from + 1; k < to; ++k)
        Merge(all, leaves_[k]->volume, all);
    // Halves by count, split across the longest side at the middle centre.
    btVector3 size = all.Lengths();
    int axis = size.x() >= size.y() ? (size.x() >= size.z() ? 0 : 2) : (size.y() >= size.z() ? 1 : 2);
    std::size_t mid = from + (to - from) / 2;
    std::nth_element(
        leaves_.begin() + static_cast<std::ptrdiff_t>(from), leaves_.begin() + static_cast<std::ptrdiff_t>(mid),
        leaves_.begin() + static_cast<std::ptrdiff_t>(to), [axis](const btDbvtNode* a, const btDbvtNode* b) {
            return a->volume.Center()[axis] < b->volume.Center()[axis];
        });
    btDbvtNode* n = new_node(all);
    n->childs[0] = build_tree(from, mid, depth + 1);
    n->childs[1] = build_tree(mid, to, depth + 1);
    n->childs[0]->parent = n;
    n->childs[1]->parent = n;
    return n;
}

void BulletPhysics::take_out(Body& b) {
    if (!b.in_world) return;
    if (b.vehicle) b.vehicle->set_driving(false);
    if (b.kind == Kind::Dynamic)
        remove_from(simulated_, &Body::list_slot, b);
    else if (b.kind != Kind::Static)
        remove_from(followers_, &Body::list_slot, b);
    btCollisionObject* o = b.bt.get();
    if (b.kind == Kind::Static) {
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
        broadphase_->destroyProxy(proxy, dispatcher_.get());
        o->setBroadphaseHandle(nullptr);
    } else {
        bt_world_->removeCollisionObject(o);
    }
    b.in_world = false;
    --in_world_;
}

void BulletPhysics::leave(Body& b) {
    take_out(b);
    b.serial = 0;
    if (b.vehicle)
        if (ObjectData* o = scene_.get(b.object); o && o->vehicle) o->vehicle->speed_kmh = 0;
}

void BulletPhysics::release(std::uint32_t e) {
    Body& b = bodies_[e];
    leave(b);
    if (b.vehicle) remove_from(vehicles_, &Body::vehicle_slot, b);
    b.vehicle.reset();
    b.bt.reset();
    b.carrying.reset();
    b.carried.clear();
    std::uint32_t i = b.object.index();
    if (i < body_of_object_.size() && body_of_object_[i] == static_cast<int>(e)) body_of_object_[i] = -1;
    if (ObjectData* o = scene_.get(b.object); o && o->collider) o->collider->physics_id = -1;
    b.object = {};
    free_bodies_.push_back(e);
}

void BulletPhysics::place(Body& b, bool reset_motion) {
    std::uint32_t i = b.object.index();
    Quat r = scene_.world_rotation(i);
    Vec3 p = scene_.world_position(i) + rotate(r, b.offset);
    btTransform t(to_bt(r), to_bt(p));
    btCollisionObject* o = b.bt.get();
    o->setWorldTransform(t);
    if (reset_motion || b.kind == Kind::Dynamic) o->setInterpolationWorldTransform(t);
    if (b.kind == Kind::Static && b.in_world) {
        // Only when the bounds really change: Bullet takes any call as a move and files the
        // collider back into its tree of moving ones; a load's new colliders, refreshed once
        // more for having been placed, would go there one by one in the order of the file.
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(t, lo, hi);
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (lo != proxy->m_aabbMin || hi != proxy->m_aabbMax) {
            broadphase_->setAabb(proxy, lo, hi, dispatcher_.get());
            insert_depths_ += static_cast<std::uint64_t>(depth_of(proxy));
        }
    }
}

void BulletPhysics::add_to(std::vector<std::uint32_t>& list, int Body::*slot, std::uint32_t e) {
    bodies_[e].*slot = static_cast<int>(list.size());
    list.push_back(e);
}

void BulletPhysics::remove_from(std::vector<std::uint32_t>& list, int Body::*slot, Body& b) {
    int s = b.*slot;
    if (s < 0) return;
    std::uint32_t last = list.back();
    list[static_cast<std::size_t>(s)] = last;
    bodies_[last].*slot = s;
    list.pop_back();
    b.*slot = -1;
}

// ---- The step

void BulletPhysics::step(float seconds) {
    ++steps_;
    sync();
    follow();
    carry_solids();
    for (std::uint32_t e : vehicles_) {
        Body& b = bodies_[e];
        if (const ObjectData* o = scene_.get(b.object); o && o->vehicle)
            b.vehicle->apply(*o->vehicle, seconds,
                             VehicleSimulation::implement_at_work(scene_, b.object.index(), o->vehicle->params));
    }
    bt_world_->stepSimulation(seconds, 0);
    write_back();
    collect_pairs();
    report();
    log_pile();
    cameras_.update(seconds);
}

float BulletPhysics::clear_sight(Vec3 from, Vec3 to) const {
    btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    if (!(a - b).fuzzyZero() && std::isfinite(a.length2()) && std::isfinite(b.length2())) {
        btCollisionWorld::ClosestRayResultCallback ray(a, b);
        // The wheel rays' group: the still solids and the scenery take it, triggers do not.
        ray.m_collisionFilterGroup = bullet_groups::wheel_ray;
        ray.m_collisionFilterMask = bullet_groups::static_solid | bullet_groups::scenery;
        bt_world_->rayTest(a, b, ray);
        if (ray.hasHit()) return std::clamp(ray.m_closestHitFraction, 0.0f, 1.0f);
    }
    return 1.0f;
}

bool BulletPhysics::carried_by_vehicle(const Wanted& w) const {
    return w.kind == Kind::Riding && !w.trigger && scene_.slot(w.owner).vehicle.has_value();
}

void BulletPhysics::gather_carried(std::uint32_t object, std::vector<std::uint32_t>& out) {
    for (std::uint32_t c : scene_.slot(object).children) {
        const ObjectData& o = scene_.slot(c);
        // Another body below the vehicle carries its own.
        if (!o.alive || o.destroyed || !o.active_self || o.rigid_body || o.vehicle) continue;
        if (o.collider && o.collider->enabled && !o.collider->trigger) out.push_back(c);
        gather_carried(c, out);
    }
}

btTransform BulletPhysics::carried_transform(const Body& chassis, std::uint32_t object) {
    const ColliderData& c = *scene_.slot(object).collider;
    Vec3 s = scene_.world_scale(object);
    Quat r = scene_.world_rotation(object);
    Vec3 p = scene_.world_position(object) + rotate(r, {c.center.x * s.x, c.center.y * s.y, c.center.z * s.z});
    std::uint32_t v = chassis.object.index();
    Quat vr = scene_.world_rotation(v);
    btTransform body(to_bt(vr), to_bt(scene_.world_position(v) + rotate(vr, chassis.offset)));
    return body.inverse() * btTransform(to_bt(r), to_bt(p));
}

// Each step, for every driven vehicle: the solids riding on it now (an implement hitched or
// taken off changes them) and where they sit (an implement lowered by its animator).
void BulletPhysics::carry_solids() {
    for (std::uint32_t e : vehicles_) {
        Body& b = bodies_[e];
        if (b.kind != Kind::Dynamic || !b.in_world) continue;
        carried_now_.clear();
        gather_carried(b.object.index(), carried_now_);
        auto* rb = static_cast<btRigidBody*>(b.bt.get());
        if (carried_now_ == b.carried) {
            if (!b.carrying) continue;
            for (std::size_t k = 0; k < b.carried.size(); ++k)
                b.carrying->updateChildTransform(static_cast<int>(k + 1), carried_transform(b, b.carried[k]), false);
            b.carrying->recalculateLocalAabb();
            continue;
        }
        std::unique_ptr<btCompoundShape> old = std::move(b.carrying);
        b.carried = carried_now_;
        if (!b.carried.empty()) {
            b.carrying = std::make_unique<btCompoundShape>(true, static_cast<int>(b.carried.size() + 1));
            b.carrying->addChildShape(btTransform::getIdentity(), b.shape);
            for (std::uint32_t c : b.carried)
                b.carrying->addChildShape(carried_transform(b, c),
                                          shapes_.shape_for(*scene_.slot(c).collider, scene_.world_scale(c)));
            rb->setCollisionShape(b.carrying.get());
        } else {
            rb->setCollisionShape(b.shape);
        }
        // The pairs' collision algorithms were made for the old shape.
        broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(rb->getBroadphaseHandle(), dispatcher_.get());
        bt_world_->updateSingleAabb(rb);
        old.reset();
    }
}

void BulletPhysics::follow() {
    for (std::uint32_t e : followers_)
        place(bodies_[e], false);
}

void BulletPhysics::write_back() {
    writing_back_ = true;
    for (std::uint32_t e : simulated_) {
        Body& b = bodies_[e];
        const btTransform& t = b.bt->getWorldTransform();
        Quat r = from_bt(t.getRotation());
        std::uint32_t i = b.object.index();
        scene_.set_world_position(i, from_bt(t.getOrigin()) - rotate(r, b.offset));
        scene_.set_world_rotation(i, r);
    }
    writing_back_ = false;
    for (std::uint32_t e : vehicles_) {
        Body& b = bodies_[e];
        if (ObjectData* o = scene_.get(b.object); o && o->vehicle)
            o->vehicle->speed_kmh = std::fabs(b.vehicle->forward_speed_kmh());
    }
}

void BulletPhysics::collect_pairs() {
    current_.clear();
    int n = dispatcher_->getNumManifolds();
    btPersistentManifold** manifolds = dispatcher_->getInternalManifoldPointer();
    for (int m = 0; m < n; ++m) {
        const btPersistentManifold* pm = manifolds[m];
        int contacts = pm->getNumContacts();
        if (contacts == 0) continue;
        const btCollisionObject* o0 = pm->getBody0();
        const btCollisionObject* o1 = pm->getBody1();
        if (!((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
            continue;
        bool overlap = false;
        // A solid a vehicle carries (child 1 on of its compound) is not the vehicle's collider.
        bool carry0 = o0->getCollisionShape()->isCompound(), carry1 = o1->getCollisionShape()->isCompound();
        for (int c = 0; c < contacts && !overlap; ++c) {
            const btManifoldPoint& pt = pm->getContactPoint(c);
            overlap = pt.getDistance() < 0 && !(carry0 && pt.m_index0 > 0) && !(carry1 && pt.m_index1 > 0);
        }
        if (!overlap) continue;
        auto a = static_cast<std::uint32_t>(o0->getUserIndex());
        auto b = static_cast<std::uint32_t>(o1->getUserIndex());
        if (bodies_[a].serial > bodies_[b].serial) std::swap(a, b);
        current_.push_back({(std::uint64_t{bodies_[a].serial} << 32) | bodies_[b].serial, a, b});
    }
    std::sort(current_.begin(), current_.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    current_.erase(
        std::unique(current_.begin(), current_.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
        current_.end());
}

void BulletPhysics::report() {
    // Leaves (of pairs whose sides are both still in the world) first, then enters.
    reports_.clear();
    auto still_in = [&](const Pair& p) {
        return bodies_[p.a].serial == serial_low(p.key) && bodies_[p.b].serial == serial_high(p.key);
    };
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < current_.size()) {
        if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
            if (still_in(pairs_[i])) reports_.push_back({pairs_[i], false});
            ++i;
        } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    i = j = 0;
    while (j < current_.size()) {
        if (i < pairs_.size() && pairs_[i].key < current_[j].key) {
            ++i;
        } else if (i < pairs_.size() && pairs_[i].key == current_[j].key) {
            ++i;
            ++j;
        } else {
            reports_.push_back({current_[j], true});
            ++j;
        }
    }
    pairs_.swap(current_);
    if (reports_.empty()) return;

    // Handlers may destroy, disable or deactivate either side, or make new objects: every
    // delivery checks both sides again, and the bodies' storage does not move meanwhile.
    undelivered_.clear();
    for (const Report& r : reports_) {
        SceneObject first = bodies_[r.pair.a].object, second = bodies_[r.pair.b].object;
        if (!bodies_[r.pair.a].trigger && bodies_[r.pair.b].trigger) std::swap(first, second);
        if (!scene_.can_report(first) || !scene_.can_report(second)) {
            // Not told now, so not remembered: if it still overlaps it enters next step.
            if (r.enter) undelivered_.push_back(r.pair.key);
            continue;
        }
        scene_.deliver_trigger(first, second, r.enter);
        if (scene_.can_report(first) && scene_.can_report(second)) scene_.deliver_trigger(second, first, r.enter);
    }
    if (!undelivered_.empty())
        std::erase_if(pairs_, [&](const Pair& p) {
            return std::find(undelivered_.begin(), undelivered_.end(), p.key) != undelivered_.end();
        });
}

// ---- Piles

bool BulletPhysics::contact_allowed(std::uint32_t a, std::uint32_t b) {
    const Body& x = bodies_[a];
    const Body& y = bodies_[b];
    if (x.trigger || y.trigger) return true; // reports are never bounded here
    // Asked again about a pair it holds, a body at the bound says no as well: the broadphase
    // keeps the pair it has.
    for (const Body* m : {&x, &y})
        if (m->kind != Kind::Static && m->contacts >= contact_bound) {
            if (pile_body_ == 0) pile_body_ = (m == &x ? a : b) + 1;
            return false;
        }
    return true;
}

void BulletPhysics::count_contact(std::uint32_t a, std::uint32_t b, int by) {
    if (bodies_[a].trigger || bodies_[b].trigger) return;
    for (std::uint32_t e : {a, b}) {
        Body& m = bodies_[e];
        if (m.kind == Kind::Static) continue;
        if (by < 0 && m.contacts == contact_bound) --at_contact_bound_;
        m.contacts = static_cast<std::uint32_t>(static_cast<int>(m.contacts) + by);
        if (by > 0 && m.contacts == contact_bound) {
            ++at_contact_bound_;
            if (pile_body_ == 0) pile_body_ = e + 1;
        }
    }
}

void BulletPhysics::log_pile() {
    // One line a pile: again only after a second in which no body was at the bound (a pile
    // that churns drops below it now and then).
    steps_off_bound_ = at_contact_bound_ == 0 ? steps_off_bound_ + 1 : 0;
    if (steps_off_bound_ >= 60) pile_logged_ = false;
    if (pile_body_ == 0) return;
    std::uint32_t e = pile_body_ - 1;
    pile_body_ = 0;
    if (pile_logged_ || at_contact_bound_ == 0) return;
    pile_logged_ = true;
    ++piles_;
    const Body& b = bodies_[e];
    std::string path;
    for (std::uint32_t i = b.object.index(); i != 0; i = scene_.slot(i).parent)
        path.insert(0, "/" + scene_.slot(i).name);
    Vec3 at = scene_.world_position(b.object.index());
    char where[96];
    std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    hb::log("physics: a pile of bodies at " + std::string(where) + ": " + path + " touches " +
        std::to_string(contact_bound) + " others; each body keeps at most " + std::to_string(contact_bound) +
        " contacts, and passes through the rest of the pile");
}

// ---- Looking in

BulletPhysics::Counts BulletPhysics::counts() const {
    Counts c;
    c.in_world = in_world_;
    for (const Body& b : bodies_)
        c.statics += b.in_world && b.kind == Kind::Static;
    c.followers = followers_.size();
    c.simulated = simulated_.size();
    c.vehicles = vehicles_.size();
    c.trigger_pairs = pairs_.size();
    c.shapes = shapes_.size();
    c.steps = steps_;
    c.insert_depths = insert_depths_;
    // From the broadphase's own pairs, not from the counts the bound keeps.
    btOverlappingPairCache* cache = broadphase_->getOverlappingPairCache();
    std::vector<std::uint32_t> per_body(bodies_.size(), 0);
    for (int k = 0; k < cache->getNumOverlappingPairs(); ++k) {
        const btBroadphasePair& p = cache->getOverlappingPairArrayPtr()[k];
        auto a = static_cast<std::uint32_t>(static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject)->getUserIndex());
        auto b = static_cast<std::uint32_t>(static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject)->getUserIndex());
        if (bodies_[a].trigger || bodies_[b].trigger) continue;
        ++c.contacts;
        for (std::uint32_t e : {a, b})
            if (bodies_[e].kind != Kind::Static) c.most_contacts = std::max(c.most_contacts, ++per_body[e]);
    }
    c.piles = piles_;
    return c;
}

bool BulletPhysics::in_world(SceneObject obj) const {
    if (!scene_.get(obj)) return false;
    int b = body_of(obj.index());
    return b >= 0 && bodies_[static_cast<std::size_t>(b)].in_world;
}

const VehicleSimulation* BulletPhysics::vehicle(SceneObject obj) const {
    if (!scene_.get(obj)) return nullptr;
    int b = body_of(obj.index());
    return b >= 0 ? bodies_[static_cast<std::size_t>(b)].vehicle.get() : nullptr;
}

} // namespace hb::engine
