#pragma once
// Plays one level's plan as a player would: it looks only at what is on screen (visible
// objects and widgets, where they are, what labels say) and acts through its hands: the
// vehicle's controls and button presses. It never reads the game's own state.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bot/direct_hands.hpp"
#include "bot/driver.hpp"
#include "bot/plan.hpp"

namespace hb::engine {
class Runtime;
}

namespace hb::bot {

// Objects by scene path, looked up once while they live (a path walk every frame for every
// step would cost more than the physics).
class PathCache {
public:
    SceneObject find(engine::Runtime& rt, const std::string& path);

private:
    std::unordered_map<std::string, SceneObject> found_;
};

class Autopilot {
public:
    enum class Status { Running, Done, Failed };

    // Headless: hands that act at once.
    Autopilot(engine::Runtime& rt, Plan plan);
    Autopilot(engine::Runtime& rt, Plan plan, Hands& hands);
    // Before each frame: look, decide, act.
    Status tick(float dt);
    const std::string& failure() const { return failure_; }
    std::size_t step() const { return index_; }
    const Plan& plan() const { return plan_; }

    // What a player can see: an active object, found by its scene path.
    SceneObject visible(const std::string& path) const;
    // The waypoints of a sweep: lanes along the longer side from the `from` corner, each
    // with its lead-in and overrun, half-circle turns outside the rectangle.
    static std::vector<Point> lanes(const Step& s);

private:
    bool run(const Step& s, float dt); // true when the step is done
    bool fail(const Step& s, const std::string& why);
    SceneObject vehicle(const Step& s) const;

    engine::Runtime& rt_;
    std::unique_ptr<DirectHands> own_hands_;
    Hands* hands_;
    mutable PathCache paths_;
    Plan plan_;
    std::size_t index_ = 0;
    std::size_t waypoint_ = 0;
    std::vector<Point> route_;
    Point route_start_; // where the vehicle was when the route began
    float step_time_ = 0;
    std::optional<SceneObject> pressing_; // the button a press step set out to press
    Driver driver_;
    std::string failure_;
};

} // namespace hb::bot
