#pragma once
// The vehicle package's follow camera: every object with a chase camera moves, smoothed,
// to `distance` behind and `height` above its target (behind along the target's heading on
// the ground plane) and looks at a point a metre above the target and `look_ahead` times
// `distance` ahead of it, so that the view shows the ground the vehicle is heading for and
// the vehicle sits in the lower half. Runs after the physics step, so it sees where the
// vehicle ended up. A new target is met with a cut, not a pan, and so is a target turned
// further in one step than any vehicle turns by driving (a hitch that sets the tractor's
// heading): the camera is behind the new heading at once instead of swinging round to it.
#include <cstdint>
#include <vector>

#include "engine/core/world.hpp"

namespace hb::engine {

class ChaseCameraRig {
public:
    static constexpr float look_above = 1.0f;   // metres above the target's origin
    static constexpr float look_ahead = 0.375f; // of `distance`, ahead of the target
    static constexpr float cut_turn_degrees = 20; // in one step: the target was set, not driven

    explicit ChaseCameraRig(World& world) : world_(world) {}

    // Starts following with the camera on this object (objects without one are ignored).
    void add(std::uint32_t object);
    // Moves every camera on by `seconds`. Cameras of destroyed objects are dropped; one with
    // no target stays where it is.
    void update(float seconds);
    std::size_t cameras() const { return rigs_.size(); }

private:
    struct Rig {
        SceneObject camera;
        SceneObject target; // the one last followed: another one means a cut
        Vec3 heading{0, 0, 1};
        bool placed = false;
    };
    World& world_;
    std::vector<Rig> rigs_;
};

} // namespace hb::engine
