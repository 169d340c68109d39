/*
 * Keeps a roll distance, a steering angle and a pipe angle per object and turns them into the
 * angle of each moving node. advance is meant to run once a frame per object, since it measures
 * travel from the position stored by the call before; angle then reads the result for each node,
 * with the motion that node_motion found in its name.
 */
#include "desktop/draw/model_pose.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hb::desktop {

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float pipe_out = pi / 2;   // a quarter turn
constexpr float pipe_rate = pi / 4;  // radians a second: out in two seconds
constexpr float longest_step = 2.0f; // metres: more in one frame is a jump (a respawn), not rolling

bool starts_with(std::string_view name, std::string_view prefix) {
    // Only the name is lowered, so prefixes must be given in lower case; the size test keeps the
    // comparison inside the name.
    return name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin(), [](char p, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == p;
           });
}

} // namespace

NodeMotion node_motion(std::string_view name) {
    if (starts_with(name, "wheel")) return NodeMotion::Wheel;
    if (starts_with(name, "steer")) return NodeMotion::Steer;
    if (starts_with(name, "reel")) return NodeMotion::Reel;
    if (starts_with(name, "pipe")) return NodeMotion::Pipe;
    return NodeMotion::None;
}

bool node_sways(std::string_view name) {
    return starts_with(name, "sway");
}

const PoseAngles& ModelPose::advance(std::uint32_t object, std::uint32_t generation, float seconds, Vec3 position,
                                     Vec3 forward, float steer, float max_steer_degrees, bool unloading) {
    // Growing may move the entries, so a reference returned earlier does not outlive a call for a
    // higher object index.
    if (object >= entries_.size()) entries_.resize(object + 1);
    Entry& e = entries_[object];
    // A different generation means the slot now holds another object: it starts at rest here,
    // without rolling over the distance from the old one's place.
    if (e.generation != generation) {
        e = Entry{generation, position, {}};
        return e.angles;
    }
    Vec3 moved = position - e.position;
    e.position = position;
    // Reversing gives a negative distance and rolls the wheels back; sideways sliding adds
    // nothing.
    float along = dot(moved, forward);
    if (std::fabs(along) < longest_step) e.angles.roll += along;
    e.angles.steer = std::clamp(steer, -1.0f, 1.0f) * max_steer_degrees * pi / 180;
    float target = unloading ? pipe_out : 0.0f;
    float step = pipe_rate * std::max(seconds, 0.0f);
    // Limits the change to one step and lands exactly on the target: a frame of 0.1 s moves the
    // pipe by at most 0.079 radians. With zero seconds it holds.
    e.angles.pipe += std::clamp(target - e.angles.pipe, -step, step);
    return e.angles;
}

float ModelPose::angle(const PoseAngles& a, NodeMotion motion, float radius) {
    switch (motion) {
    case NodeMotion::Wheel:
    case NodeMotion::Reel:
        // Distance over radius is the angle in radians: 3 m on a 0.5 m wheel is 6. A node without
        // geometry has radius 0 and stays still.
        return radius > 1e-3f ? a.roll / radius : 0.0f;
    case NodeMotion::Steer:
        return a.steer;
    case NodeMotion::Pipe:
        return a.pipe;
    case NodeMotion::None:
        break;
    }
    return 0;
}

} // namespace hb::desktop
