#pragma once
// One vehicle (the tractor, the harvester) as a Bullet raycast vehicle on its rigid body:
// wheels hang on springs from the object's origin plane at (±half_track, ±half_wheelbase),
// the front axle steers, every wheel drives. The controller's input is read each step.
#include <memory>

#include "engine/core/world.hpp"

class btDynamicsWorld;
class btRigidBody;
class btRaycastVehicle;
struct btVehicleRaycaster;

namespace hb::engine {

class VehicleSimulation {
public:
    // Suspension and grip shared by every vehicle (the scene chooses mass, engine, brakes,
    // steering, top speed and the wheel layout).
    static constexpr float suspension_rest = 0.3f;       // metres
    static constexpr float suspension_stiffness = 20.0f; // per unit of chassis mass
    static constexpr float damping_compression = 3.0f;
    static constexpr float damping_relaxation = 3.5f;
    static constexpr float friction_slip = 1.5f;
    static constexpr float roll_influence = 0.1f;
    static constexpr float steer_rate = 2.5f;         // radians per second
    // Letting go of the throttle brakes as an engine does: this share of the brake at rest,
    // rising with the speed to engine_brake at the top speed.
    static constexpr float coast_brake = 0.12f;
    static constexpr float engine_brake = 0.36f;
    static constexpr float reverse_share = 0.5f;      // top speed in reverse
    static constexpr float steer_at_top_speed = 0.5f; // share of the steering lock

    // `chassis_offset`: where the chassis body's centre sits in the object's frame (the
    // collider's centre); `owner`: the tag the physics gives the vehicle's own colliders,
    // which its wheels do not stand on.
    VehicleSimulation(btDynamicsWorld& world, btRigidBody& chassis, const VehicleParams& params, Vec3 chassis_offset,
                      int owner);
    ~VehicleSimulation();
    VehicleSimulation(const VehicleSimulation&) = delete;
    VehicleSimulation& operator=(const VehicleSimulation&) = delete;

    // The vehicle drives only while its body is dynamic and in the world.
    void set_driving(bool on);
    bool driving() const { return driving_; }
    // Before a step of `seconds`: engine, brakes and steering from the controller. A disabled
    // controller applies no input and brakes. `working`: an implement is at work, the
    // vehicle keeps to its working speed.
    void apply(const VehicleData& v, float seconds, bool working);
    // Speed along the ground as the last step left it, km/h (negative in reverse).
    float forward_speed_kmh() const;
    // The wheels' steering angle, radians (+ turns right, towards the chassis' +X).
    float steering() const { return steer_; }
    int wheels_on_ground() const;

    // Whether an active object below `vehicle` carries one of its working tags.
    static bool implement_at_work(World& world, std::uint32_t vehicle, const VehicleParams& p);
    // Scene values made safe: positive masses and sizes, a steering lock of at most 60°.
    static VehicleParams clamped(const VehicleParams& p);

private:
    btDynamicsWorld& world_;
    VehicleParams params_;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    float steer_ = 0;
    bool driving_ = false;
};

} // namespace hb::engine
