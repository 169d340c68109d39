#pragma once
// Who pairs with whom in the physics world (Bullet collision groups and masks).
//
// Static: a collider with no rigid body on its object or above it. Moving: a rigid body's
// own collider (dynamic or kinematic) or a collider riding on one (a child of a body).
// Solids collide; triggers report. The rule:
//   - static pairs with static never (ground, obstacles, field patches, stalks, zones);
//   - a trigger pairs with everything else, trigger or not (a cutter volume over stalks, a
//     hitch collider into an attach zone, an implement over field patches, the tractor into
//     a completion zone);
//   - solids pair where Bullet must push: dynamic with anything solid, kinematic with
//     dynamic (kinematic against static or kinematic does nothing, so it does not pair);
//   - colliders of one body (the body and what rides on it) never pair with each other.
// The wheel rays of a vehicle see solids only.
// Scenery (static solids on the scenery layer: fences, buildings, trees) only stops what
// moves: no trigger pairs with it, so no trigger report ever names it.
namespace hb::engine::bullet_groups {

constexpr int static_solid = 1 << 0;
constexpr int static_trigger = 1 << 1;
constexpr int dynamic_solid = 1 << 2;
constexpr int kinematic_solid = 1 << 3; // kinematic bodies and solids riding on bodies
constexpr int moving_trigger = 1 << 4;  // triggers on bodies or riding on them
constexpr int wheel_ray = 1 << 5;
constexpr int scenery = 1 << 6;
constexpr int scenery_layer = 9; // the object layer that makes a static solid scenery

constexpr int static_solid_mask = dynamic_solid | moving_trigger | wheel_ray;
constexpr int scenery_mask = dynamic_solid | wheel_ray;
constexpr int static_trigger_mask = dynamic_solid | kinematic_solid | moving_trigger;
constexpr int dynamic_solid_mask =
    static_solid | static_trigger | dynamic_solid | kinematic_solid | moving_trigger | wheel_ray | scenery;
constexpr int kinematic_solid_mask = static_trigger | dynamic_solid | moving_trigger | wheel_ray;
constexpr int moving_trigger_mask = static_solid | static_trigger | dynamic_solid | kinematic_solid | moving_trigger;
constexpr int wheel_ray_mask = static_solid | dynamic_solid | kinematic_solid | scenery;

} // namespace hb::engine::bullet_groups
