#include "bot/autopilot.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime.hpp"

namespace hb::bot {

Autopilot::Autopilot(engine::Runtime& rt, Plan plan) : rt_(rt), plan_(std::move(plan)) {}

SceneObject Autopilot::visible(const std::string& path) const {
    SceneObject o = rt_.world().find_path(path);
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
    float x0 = std::min(s.from.x, s.to.x), x1 = std::max(s.from.x, s.to.x);
    float z0 = std::min(s.from.z, s.to.z), z1 = std::max(s.from.z, s.to.z);
    bool along_x = (x1 - x0) >= (z1 - z0);
    float across0 = along_x ? z0 : x0, across1 = along_x ? z1 : x1;
    float along0 = along_x ? x0 : z0, along1 = along_x ? x1 : z1;
    int count = std::max(1, static_cast<int>(std::ceil((across1 - across0) / s.lane - 1e-3f)));
    const float margin = 6; // room to turn outside the rectangle
    std::vector<Point> out;
    auto at = [&](float along, float across) {
        out.push_back(along_x ? Point{along, across} : Point{across, along});
    };
    for (int k = 0; k < count; ++k) {
        float c = std::min(across0 + s.lane * (static_cast<float>(k) + 0.5f), across1 - s.lane * 0.25f);
        bool up = k % 2 == 0;
        float a = up ? along0 : along1, b = up ? along1 : along0;
        float out_dir = up ? 1.0f : -1.0f;
        at(a - out_dir * 2, c);
        at(b + out_dir * 1, c);
        if (k + 1 < count) {
            float next = std::min(across0 + s.lane * (static_cast<float>(k) + 1.5f), across1 - s.lane * 0.25f);
            at(b + out_dir * margin, c + (next - c) * 0.25f);
            at(b + out_dir * margin, next);
        }
    }
    return out;
}

bool Autopilot::run(const Step& s, float dt) {
    switch (s.kind) {
    case StepKind::Press: {
        SceneObject b = visible(s.target);
        if (!b || !b.button() || !b.button().interactable()) return false; // wait until it can be pressed
        return rt_.press(b);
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
        if (route_.empty()) {
            route_ = s.kind == StepKind::Follow ? s.path : lanes(s);
            waypoint_ = 0;
        }
        // Waypoints count as passed within the tolerance; the last one must be reached.
        while (waypoint_ < route_.size()) {
            bool last = waypoint_ + 1 == route_.size();
            if (driver_.towards(v, route_[waypoint_], s.speed_kmh, last ? s.tolerance : std::max(s.tolerance, 2.5f),
                                false, dt))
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
        dt = 0;
    }
    return Status::Done;
}

} // namespace hb::bot
