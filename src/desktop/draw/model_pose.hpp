#pragma once
// How a model's moving parts stand this frame, from the state of the vehicle the model
// belongs to (its object's nearest ancestor with a vehicle, the object itself included):
//   wheel*  rolls about its own x with the ground speed (how far the object moved along its
//           forward since the last frame; one turn per 2 pi radius, the radius being half
//           the wheel's drawn height)
//   steer*  turns about its own y by the steering (steer times the vehicle's full lock;
//           + is to the right)
//   reel*   turns about its own x while the vehicle moves, as fast as a wheel of its radius
//   pipe*   swings out about its own y, a quarter turn over two seconds, while a particle
//           emitter on the vehicle plays (the grain stream), and back when it stops
//   sway*   bends in the wind (the renderer's vertex shader, not a pose): each vertex
//           sideways by the square of its height above the model's foot, as a share of
//           the model's height; what hangs from it sways with it
// Names match from their start, in any case. Angles are kept per object and advance in game
// time, so they hold while the game is paused.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/components.hpp"

namespace hb::desktop {

enum class NodeMotion { None, Wheel, Steer, Reel, Pipe };

NodeMotion node_motion(std::string_view node_name);
bool node_sways(std::string_view node_name);

struct PoseAngles {
    float roll = 0;  // radians travelled by a wheel of unit radius
    float steer = 0; // radians, + to the right
    float pipe = 0;  // radians swung out
};

class ModelPose {
public:
    // Advances the object's angles to where it stands now, `seconds` of game time after the
    // last frame: `forward` is its world +Z, `steer` the vehicle's input (-1..1) and
    // `max_steer_degrees` its lock. An object seen for the first time starts at rest.
    const PoseAngles& advance(std::uint32_t object, std::uint32_t generation, float seconds, Vec3 position,
                              Vec3 forward, float steer, float max_steer_degrees, bool unloading);
    // The angle a part of the given motion turns by, for a drawn radius in metres.
    static float angle(const PoseAngles& a, NodeMotion motion, float radius);

private:
    struct Entry {
        std::uint32_t generation = 0;
        Vec3 position;
        PoseAngles angles;
    };
    std::vector<Entry> entries_;
};

} // namespace hb::desktop
