#pragma once
// Animators: a trigger that a clip listens for starts that clip, which moves, turns or
// scales its target over scaled time through its keys, then holds the last key (or loops).
// A trigger that no clip listens for stays set, as an animator's trigger does until reset.
#include <cstdint>
#include <vector>

namespace hb::engine {

class World;

class AnimationSystem {
public:
    explicit AnimationSystem(World& world) : world_(world) {}
    // An animator had a trigger set: look at it on the next advance.
    void wake(std::uint32_t object);
    // Starts clips for set triggers and moves playing clips on by `seconds`.
    void advance(float seconds);
    std::size_t awake() const { return awake_.size(); }

private:
    World& world_;
    std::vector<std::uint32_t> awake_;
};

} // namespace hb::engine
