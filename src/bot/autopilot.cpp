#include "bot/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.hpp"

namespace hb::bot {

Autopilot::Autopilot(engine::Runtime& rt, Plan plan)
    : rt_(rt), own_hands_(std::make_unique<DirectHands>(rt)), hands_(own_hands_.get()), plan_(std::move(plan)),
      driver_(*hands_) {}

Autopilot::Autopilot(engine::Runtime& rt, Plan plan, Hands& hands)
    : rt_(rt), hands_(&hands), plan_(std::move(plan)), driver_(hands) {}

SceneObject PathCache::find(engine::Runtime& rt, const std::string& path) {
    SceneObject& o = found_[path];
    if (!o) o = rt.world().find_path(path); // not found yet, or destroyed (a new load)
    return o;
}

SceneObject Autopilot::visible(const std::string& path) const {
    SceneObject o = paths_.find(rt_, path);
    return o.active_in_hierarchy() ? o : SceneObject();
}

SceneObject Autopilot::vehicle(const Step& s) const {
    return visible(s.vehicle.empty() ? plan_.vehicle : s.vehicle);
}

bool Autopilot::fail(const Step& s, const std::string& why) {
    failure_ = plan_.file + ":" + std::to_string(s.line) + ": " + why;
    return false;
}

std::vector<Point> Autopilot::lanes(const Step& s) {
    // Lanes run along the rectangle's longer side, the first one at the `from` corner, the
    // last at the `to` corner. Each is driven from a short lead-in before the edge to the
    // overrun past the far edge; the turn to the next lane is a half circle outside the
    // rectangle, wide enough for the vehicle's lock (a lane narrower than the turn starts it
    // a little outside the lane and ends it a little beyond the next, the lead-in closes
    // the gap).
    bool along_x = std::fabs(s.to.x - s.from.x) >= std::fabs(s.to.z - s.from.z);
    float along_from = along_x ? s.from.x : s.from.z, along_to = along_x ? s.to.x : s.to.z;
    float across_from = along_x ? s.from.z : s.from.x, across_to = along_x ? s.to.z : s.to.x;
    float width = std::fabs(across_to - across_from);
    float across_dir = across_to >= across_from ? 1.0f : -1.0f;
    int count = std::max(1, static_cast<int>(std::ceil(width / s.lane - 1e-3f)));
    // Lane centres: half a lane in from the `from` edge, never beyond the `to` edge.
    std::vector<float> centres;
    for (int k = 0; k < count; ++k) {
        float c = std::min(s.lane * (static_cast<float>(k) + 0.5f), std::max(0.0f, width - s.lane * 0.25f));
        centres.push_back(across_from + across_dir * c);
    }
    constexpr float lead = 3;           // metres before the edge where a lane starts
    constexpr float turn_radius = 3.8f; // the tightest half circle the tractors hold
    std::vector<Point> out;
    auto at = [&](float along, float across) { out.push_back(along_x ? Point{along, across} : Point{across, along}); };
    for (int k = 0; k < count; ++k) {
        bool forward = k % 2 == 0;
        float a = forward ? along_from : along_to, b = forward ? along_to : along_from;
        float dir = b >= a ? 1.0f : -1.0f;
        float c = centres[static_cast<std::size_t>(k)];
        at(a - dir * lead, c);
        at(b + dir * s.overrun, c);
        if (k + 1 == count) break;
        float next = centres[static_cast<std::size_t>(k) + 1];
        float mid = (c + next) / 2, half = std::fabs(next - c) / 2;
        float r = std::max(half, turn_radius);
        float toward = next >= c ? 1.0f : -1.0f;
        for (int step = 1; step < 6; ++step) {
            float theta = -1.5707964f + 3.1415927f * static_cast<float>(step) / 6;
            at(b + dir * (s.overrun + r * std::cos(theta)), mid + toward * r * std::sin(theta));
        }
    }
    return out;
}

bool Autopilot::run(const Step& s, float dt) {
    switch (s.kind) {
    case StepKind::Press: {
        // Wait until it can be pressed. Hands that take time to reach it are asked about the
        // button they set out for, which the press itself may close (a menu that goes).
        SceneObject b = visible(s.target);
        if (b && b.button() && b.button().interactable()) pressing_ = b;
        return pressing_ && hands_->press(*pressing_);
    }
    case StepKind::WaitVisible:
        return static_cast<bool>(visible(s.target));
    case StepKind::WaitText: {
        SceneObject l = visible(s.target);
        return l && l.text_label().text().find(s.text) != std::string::npos;
    }
    case StepKind::Wait:
        return step_time_ >= s.seconds;
    case StepKind::Stop: {
        SceneObject v = vehicle(s);
        driver_.stop(v);
        return std::fabs(v.vehicle().speed_kmh()) < 0.5f;
    }
    case StepKind::DriveTo:
    case StepKind::Reverse: {
        SceneObject v = vehicle(s);
        if (!v) return false;
        if (!s.until.empty() && visible(s.until)) return true;
        Point goal;
        if (s.point) {
            goal = *s.point;
        } else {
            SceneObject t = visible(s.target);
            if (!t) return false; // not on screen yet
            goal = {t.position().x, t.position().z};
        }
        return driver_.towards(v, goal, s.speed_kmh, s.tolerance, s.kind == StepKind::Reverse, dt);
    }
    case StepKind::Follow:
    case StepKind::Sweep: {
        SceneObject v = vehicle(s);
        if (!v) return false;
        if (!s.until.empty() && visible(s.until)) {
            route_.clear();
            return true;
        }
        if (route_.empty()) {
            route_ = s.kind == StepKind::Follow ? s.path : lanes(s);
            waypoint_ = 0;
            route_start_ = {v.position().x, v.position().z};
        }
        // Waypoints count as passed within the tolerance; the last one must be reached.
        while (waypoint_ < route_.size()) {
            bool last = waypoint_ + 1 == route_.size();
            if (!last && Driver::behind(v, route_[waypoint_], 5)) {
                ++waypoint_;
                continue;
            }
            Point from = waypoint_ == 0 ? route_start_ : route_[waypoint_ - 1];
            if (driver_.along(v, from, route_[waypoint_], s.speed_kmh, last ? s.tolerance : std::max(s.tolerance, 2.5f),
                              last, dt))
                ++waypoint_;
            else
                return false;
        }
        route_.clear();
        return true;
    }
    }
    return false;
}

Autopilot::Status Autopilot::tick(float dt) {
    if (!failure_.empty()) return Status::Failed;
    while (index_ < plan_.steps.size()) {
        const Step& s = plan_.steps[index_];
        step_time_ += dt;
        if (s.kind != StepKind::Wait && s.seconds > 0 && step_time_ > s.seconds) {
            fail(s, "the step did not finish within " + std::to_string(static_cast<int>(s.seconds)) + " s");
            return Status::Failed;
        }
        if (!run(s, dt)) return Status::Running;
        ++index_;
        step_time_ = 0;
        pressing_.reset();
        dt = 0;
    }
    return Status::Done;
}

} // namespace hb::bot
