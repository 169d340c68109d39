#pragma once
// Stands between the runtime and its physics system while the player runs, to time the
// physics steps for the frame-time split. Everything is passed straight through.
#include "engine/core/runtime.hpp"

namespace hb::desktop {

class TimedPhysics : public engine::PhysicsSystem {
public:
    explicit TimedPhysics(engine::PhysicsSystem& inner) : inner_(inner) {}

    void step(float seconds) override;
    void object_changed(std::uint32_t object) override { inner_.object_changed(object); }
    void object_destroyed(std::uint32_t object) override { inner_.object_destroyed(object); }

    engine::PhysicsSystem& inner() const { return inner_; }
    // Seconds spent stepping since the last call.
    double take_seconds();

private:
    engine::PhysicsSystem& inner_;
    double seconds_ = 0;
};

} // namespace hb::desktop
