/*
 * Drives one vehicle in a Bullet world by steering a btRaycastVehicle built on a given rigid body.
 * The constructor limits the parameters and hangs the wheels but leaves the vehicle out of the
 * world; set_driving adds or removes it as an action. While it drives, apply must run before a
 * physics step: it turns the controller's input into engine force, brake and steering per wheel,
 * using the speed the last step left behind. implement_at_work is a separate search through the
 * object tree, whose answer suits the working argument of apply.
 */
#include "engine/physics/vehicle_simulation.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_groups.hpp"

namespace hb::engine {

namespace {

constexpr float deg = 3.14159265358979f / 180.0f;

float finite_or(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
// The check for finite values comes first because std::clamp hands a NaN straight back. An
// infinity also takes the fallback, not the nearer limit.
float clamped_to(float v, float lo, float hi, float fallback) {
    return std::clamp(finite_or(v, fallback), lo, hi);
}

// The wheels see solids only, and never the vehicle's own colliders (the rays start inside
// the chassis, and an implement on the hitch must not hold the tractor up).
struct SolidGround : btVehicleRaycaster {
    SolidGround(btDynamicsWorld& world, int owner) : world(world), owner(owner) {}

    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        Closest(const btVector3& from, const btVector3& to, int owner)
            : ClosestRayResultCallback(from, to), owner(owner) {
            m_collisionFilterGroup = bullet_groups::wheel_ray;
            m_collisionFilterMask = bullet_groups::wheel_ray_mask;
        }
        // Bullet asks this for objects the ray may meet. Groups and masks decide first, then the
        // owner tag in user index 2, then contact response, so a ray passes through objects that
        // only report overlaps and finds the ground behind them.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->getUserIndex2() != owner && o->hasContactResponse();
        }
        int owner;
    };

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Closest ray(from, to, owner);
        world.rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        // The vehicle only asks whether something was hit; it treats the ground as fixed.
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

    btDynamicsWorld& world;
    int owner;
};

// Full force up to 80 % of the top speed, none at it.
float taper(float speed, float top) {
    // Keeps the division below from a zero top speed. With top 40, a speed of 32 gives 1, 36 gives
    // 0.5 and 44 gives 0; a speed in the opposite direction is negative and is held at 1.
    if (top <= 0) return 0;
    return std::clamp((top - speed) / (0.2f * top), 0.0f, 1.0f);
}

} // namespace

VehicleParams VehicleSimulation::clamped(const VehicleParams& p) {
    // A default VehicleParams supplies the fallback for values that are not finite.
    VehicleParams c;
    c.mass = clamped_to(p.mass, 1.0f, 1e6f, c.mass);
    c.engine_force = clamped_to(p.engine_force, 0.0f, 1e7f, c.engine_force);
    c.brake_force = clamped_to(p.brake_force, 0.0f, 1e6f, c.brake_force);
    c.max_steer_degrees = clamped_to(p.max_steer_degrees, 0.0f, 60.0f, c.max_steer_degrees);
    c.top_speed_kmh = clamped_to(p.top_speed_kmh, 0.0f, 300.0f, c.top_speed_kmh);
    c.wheel_radius = clamped_to(p.wheel_radius, 0.05f, 5.0f, c.wheel_radius);
    c.half_track = clamped_to(p.half_track, 0.1f, 10.0f, c.half_track);
    c.half_wheelbase = clamped_to(p.half_wheelbase, 0.1f, 20.0f, c.half_wheelbase);
    // Whole axles only, two to four of them: 5 wheels become 4, 7 become 6 and 10 become 8. The
    // constructor divides by axles - 1, so at least two axles are required.
    c.wheels = std::clamp(p.wheels / 2, 2, 4) * 2;
    // Must follow top_speed_kmh, whose limited value is the ceiling here. A value that is not
    // finite becomes 0, which means no working speed.
    c.working_speed_kmh = clamped_to(p.working_speed_kmh, 0.0f, c.top_speed_kmh, 0.0f);
    c.working_tags = p.working_tags;
    return c;
}

VehicleSimulation::VehicleSimulation(btDynamicsWorld& world, btRigidBody& chassis, const VehicleParams& params,
                                     Vec3 chassis_offset, int owner)
    : world_(world), params_(clamped(params)) {
    // Made before the vehicle, which keeps a plain pointer to it. The members are declared in the
    // same order, so the vehicle is destroyed first.
    raycaster_ = std::make_unique<SolidGround>(world, owner);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspension_stiffness;
    tuning.m_suspensionCompression = damping_compression;
    tuning.m_suspensionDamping = damping_relaxation;
    // Bullet takes the travel in centimetres: 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = suspension_rest * 100.0f;
    tuning.m_frictionSlip = friction_slip;
    // Room for three times the vehicle's weight on one wheel.
    tuning.m_maxSuspensionForce = params_.mass * 9.81f * 3.0f;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, &chassis, raycaster_.get());
    vehicle_->setCoordinateSystem(0, 1, 2); // right +X, up +Y, forward +Z

    int axles = params_.wheels / 2;
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    // With half_wheelbase 1.5 and three axles, z comes out as 1.5, 0 and -1.5.
    for (int a = 0; a < axles; ++a) {
        // From the front axle (+Z) to the rear one, evenly.
        float z = params_.half_wheelbase * (1.0f - 2.0f * static_cast<float>(a) / static_cast<float>(axles - 1));
        for (float side : {-1.0f, 1.0f}) {
            // Wheel positions are given in the object's frame, while Bullet wants them relative to
            // the chassis body's centre, hence the subtraction.
            btVector3 at(side * params_.half_track - chassis_offset.x, -chassis_offset.y, z - chassis_offset.z);
            // The last argument marks the first axle as the front one; apply steers only wheels
            // with that mark.
            btWheelInfo& w = vehicle_->addWheel(at, down, axle, suspension_rest, params_.wheel_radius, tuning, a == 0);
            w.m_rollInfluence = roll_influence;
        }
    }
    // A body that has fallen asleep would not answer to engine force, so this one is kept awake.
    chassis.setActivationState(DISABLE_DEACTIVATION);
}

VehicleSimulation::~VehicleSimulation() {
    // The world holds a plain pointer to the action, so it has to be removed before vehicle_ is
    // freed.
    set_driving(false);
}

void VehicleSimulation::set_driving(bool on) {
    // Repeated calls with the same value do nothing, so the action is never added twice.
    if (on == driving_) return;
    driving_ = on;
    if (on) {
        // Suspension state and forces from an earlier drive are cleared before the first step can
        // use them.
        vehicle_->resetSuspension();
        for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
            btWheelInfo& w = vehicle_->getWheelInfo(i);
            w.m_deltaRotation = 0;
            w.m_engineForce = 0;
            w.m_brake = 0;
        }
        world_.addAction(vehicle_.get());
    } else {
        world_.removeAction(vehicle_.get());
    }
}

float VehicleSimulation::forward_speed_kmh() const {
    // Bullet refreshes its speed only while the action runs, so a parked vehicle reports 0 instead
    // of an old value.
    return driving_ ? vehicle_->getCurrentSpeedKmHour() : 0.0f;
}

int VehicleSimulation::wheels_on_ground() const {
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i)
        n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

bool VehicleSimulation::implement_at_work(World& world, std::uint32_t vehicle, const VehicleParams& p) {
    if (p.working_speed_kmh <= 0 || p.working_tags.empty()) return false;
    // The implements hang a level or two below the vehicle; inactive branches are skipped
    // whole, so a step looks at a few dozen objects at most.
    for (std::uint32_t c : world.slot(vehicle).children) {
        // Depth first, stopping at the first match. The vehicle's own tag is not looked at, only
        // those of objects below it.
        const ObjectData& o = world.slot(c);
        if (!o.alive || o.destroyed || !o.active_self) continue;
        if (std::find(p.working_tags.begin(), p.working_tags.end(), o.tag) != p.working_tags.end()) return true;
        if (implement_at_work(world, c, p)) return true;
    }
    return false;
}

void VehicleSimulation::apply(const VehicleData& v, float seconds, bool working) {
    if (!driving_) return;
    float road_top = params_.top_speed_kmh;
    // The working speed replaces the road speed as the limit for engine force and overspeed, but
    // engine braking and steering lock below still scale with road_top.
    float top = working && params_.working_speed_kmh > 0 ? params_.working_speed_kmh : road_top;
    float speed = forward_speed_kmh();
    // Starting the target at the current angle means a disabled controller leaves the wheels
    // turned as they are.
    float engine = 0, brake = 0, target = steer_;
    if (!v.enabled) {
        brake = 1;
    } else {
        float throttle = std::clamp(finite_or(v.throttle, 0), -1.0f, 1.0f);
        if (throttle > 0) {
            // Throttle against the motion brakes first, then drives the other way.
            if (speed < -1)
                brake = throttle;
            else
                engine = throttle * taper(speed, top);
        } else if (throttle < 0) {
            // The band of 1 km/h either side of zero lets the vehicle change direction without
            // braking against tiny speeds. At 5 km/h a throttle of -0.6 brakes with 0.6; at 0.5
            // km/h it already drives backwards.
            if (speed > 1)
                brake = -throttle;
            else
                engine = throttle * taper(-speed, top * reverse_share);
        } else {
            float revs = road_top > 0 ? std::min(std::fabs(speed) / road_top, 1.0f) : 0.0f;
            // At half the road speed this is 0.12 + 0.24 * 0.5 = 0.24 of the full brake.
            brake = coast_brake + (engine_brake - coast_brake) * revs;
        }
        // Slows a vehicle that is more than a tenth over its limit, as when an implement starts
        // work at road speed. With top 10 this begins above 11 km/h forward or 5.5 in reverse.
        if (speed > top * 1.1f || speed < -top * reverse_share * 1.1f) brake = std::max(brake, 0.3f);
        // The larger brake wins, so the pedal can add to the braking chosen above but never weaken
        // it.
        brake = std::max(brake, std::clamp(finite_or(v.brake, 0), 0.0f, 1.0f));
        float pace = road_top > 0 ? std::min(std::fabs(speed) / road_top, 1.0f) : 0.0f;
        // The lock narrows with speed: 40 degrees at rest become 20 at the top road speed.
        float lock = params_.max_steer_degrees * deg * (1.0f - (1.0f - steer_at_top_speed) * pace);
        target = std::clamp(finite_or(v.steer, 0), -1.0f, 1.0f) * lock;
    }
    // Limits how far the wheels turn in one step: at 1/60 s about 0.042 radians.
    float turn = steer_rate * seconds;
    steer_ += std::clamp(target - steer_, -turn, turn);

    int n = vehicle_->getNumWheels();
    // The raycast vehicle takes brakes as an impulse per step; keep them per second.
    float brake_impulse = brake * params_.brake_force * seconds * 60.0f;
    for (int i = 0; i < n; ++i) {
        // The engine force is shared among the wheels, while the brake impulse goes to each wheel
        // in full.
        vehicle_->applyEngineForce(engine * params_.engine_force / static_cast<float>(n), i);
        vehicle_->setBrake(brake_impulse, i);
        if (vehicle_->getWheelInfo(i).m_bIsFrontWheel) vehicle_->setSteeringValue(steer_, i);
    }
}

} // namespace hb::engine
