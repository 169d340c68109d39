/*
 * Turns a YAML plan file into the list of steps the autopilot runs. The name is checked before the
 * file is opened, the text is parsed as YAML, and a reader then converts it step by step with the
 * level number filled in. The reader keeps only its first error, with file and line, and its
 * methods return false so that callers can stop at once. A plan comes back whole or not at all.
 */
#include "bot/plan.hpp"

#include <yaml-cpp/yaml.h>

#include <algorithm>

#include "engine/scene/asset_files.hpp"

namespace hb::bot {

namespace {

// State for reading one plan. An empty `error` means that all is well so far.
struct Reader {
    std::string file;
    int level;
    std::string error;

    // Keeps the first error, which is nearest the cause, and always returns false so that a caller
    // can write `return fail(...)`.
    bool fail(const YAML::Node& n, const std::string& what) {
        if (error.empty()) error = file + ":" + std::to_string(n.Mark().line + 1) + ": " + what;
        return false;
    }
    // Replaces every {n} with the level number: at level 3, "Level{n}/Go" becomes "Level3/Go". The
    // digits put in can never form a new {n}, so the loop ends.
    std::string text(const YAML::Node& n) {
        std::string s = n.as<std::string>();
        for (std::size_t k; (k = s.find("{n}")) != std::string::npos;)
            s.replace(k, 3, std::to_string(level));
        return s;
    }
    // Catches the conversion error here so that the message carries the line of the value itself.
    bool number(const YAML::Node& n, float& out) {
        try {
            out = n.as<float>();
            return true;
        } catch (const YAML::Exception&) {
            return fail(n, "expected a number");
        }
    }
    bool point(const YAML::Node& n, Point& out) {
        if (!n.IsSequence() || n.size() != 2) return fail(n, "expected a point [x, z]");
        return number(n[0], out.x) && number(n[1], out.z);
    }
    // A goal: a point [x, z] or an object path.
    bool goal(const YAML::Node& n, Step& s) {
        // The form decides: a list sets `point`, a plain string sets `target`. The autopilot uses
        // the point if there is one and otherwise looks the object up each frame.
        if (n.IsSequence()) {
            Point p;
            if (!point(n, p)) return false;
            s.point = p;
            return true;
        }
        if (!n.IsScalar()) return fail(n, "expected a point [x, z] or an object path");
        s.target = text(n);
        return true;
    }

    // The first key of the map is the verb and the keys after it are options, so order matters:
    // {drive_to: [3, 4], speed: 12} is a step, but with speed first it is an unknown one.
    bool step(const YAML::Node& n, Step& s) {
        // A step with nothing to say is written bare: `- stop`.
        if (n.IsScalar() && n.as<std::string>() == "stop") {
            s.line = n.Mark().line + 1;
            s.kind = StepKind::Stop;
            return true;
        }
        if (!n.IsMap() || n.size() == 0) return fail(n, "a step is a map such as {drive_to: [x, z]}");
        s.line = n.Mark().line + 1;
        const std::string verb = n.begin()->first.as<std::string>();
        const YAML::Node arg = n.begin()->second;
        if (verb == "press") {
            s.kind = StepKind::Press;
            s.target = text(arg);
        } else if (verb == "drive_to") {
            s.kind = StepKind::DriveTo;
            if (!goal(arg, s)) return false;
        } else if (verb == "reverse_to") {
            s.kind = StepKind::Reverse;
            if (!goal(arg, s)) return false;
        } else if (verb == "follow") {
            s.kind = StepKind::Follow;
            // An empty list is refused because the autopilot takes an empty route to mean one not
            // yet set up.
            if (!arg.IsSequence() || arg.size() == 0) return fail(arg, "expected a list of points");
            for (const auto& p : arg) {
                Point q;
                if (!point(p, q)) return false;
                s.path.push_back(q);
            }
        } else if (verb == "sweep") {
            s.kind = StepKind::Sweep;
            if (!arg["from"] || !arg["to"]) return fail(arg, "a sweep needs from: [x, z] and to: [x, z]");
            if (!point(arg["from"], s.from) || !point(arg["to"], s.to)) return false;
            // Lane and overrun are optional and keep the defaults of Step when absent.
            if (arg["lane"] && !number(arg["lane"], s.lane)) return false;
            // Written as a negated "greater than" so that a lane that is not a number fails as
            // well. Autopilot::lanes divides the width by this value to count its lanes.
            if (!(s.lane > 0.5f)) return fail(arg, "a lane must be wider than half a metre");
            if (arg["overrun"] && !number(arg["overrun"], s.overrun)) return false;
            if (s.overrun < 0) return fail(arg, "an overrun cannot be negative");
        } else if (verb == "wait_visible") {
            s.kind = StepKind::WaitVisible;
            s.target = text(arg);
        } else if (verb == "wait_text") {
            s.kind = StepKind::WaitText;
            if (!arg["label"] || !arg["shows"]) return fail(arg, "wait_text needs label: and shows:");
            s.target = text(arg["label"]);
            s.text = text(arg["shows"]);
        } else if (verb == "wait") {
            // For a wait, `seconds` is how long it lasts; for the other steps the same field is
            // the time limit, set by the timeout option below.
            s.kind = StepKind::Wait;
            if (!number(arg, s.seconds)) return false;
        } else if (verb == "stop") {
            s.kind = StepKind::Stop;
        } else {
            return fail(n, "unknown step \"" + verb + "\"");
        }
        // Options beside the verb.
        for (auto it = std::next(n.begin()); it != n.end(); ++it) {
            const std::string key = it->first.as<std::string>();
            if (key == "speed") {
                if (!number(it->second, s.speed_kmh)) return false;
            } else if (key == "within") {
                if (!number(it->second, s.tolerance)) return false;
            } else if (key == "timeout") {
                if (!number(it->second, s.seconds)) return false;
            } else if (key == "vehicle") {
                s.vehicle = text(it->second);
            } else if (key == "until") {
                s.until = text(it->second);
            } else {
                return fail(it->first, "unknown option \"" + key + "\"");
            }
        }
        return true;
    }
};

} // namespace

// Compares whole path parts, so "a..b.yaml" and "sub/a.yaml" pass, while "../a.yaml",
// "sub/../a.yaml" and "/a.yaml" do not.
bool is_plan_name(std::string_view name) {
    std::filesystem::path p(name);
    return !name.empty() && !p.has_root_path() &&
           std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

std::optional<std::string> read_plan_file(const std::filesystem::path& plans, const std::string& name,
                                          const std::string& what, std::string& error) {
    const std::string file = (plans / name).string();
    // Must come before the read, so that a refused name never reaches the file system.
    if (!is_plan_name(name)) {
        error = plans.string() + ": \"" + name + "\" is not a file name inside the plans directory";
        return std::nullopt;
    }
    std::string why;
    // max_plan_bytes is handed on as the size limit, and the reason for a failure comes back in
    // `why`.
    auto text = engine::read_asset_file(plans, name, max_plan_bytes, what, why);
    if (!text) error = file + ": " + (what == "the campaign" ? "the campaign " : "the plan ") + why;
    return text;
}

// The file's own directory serves as the plans directory.
std::optional<Plan> load_plan(const std::filesystem::path& file, int level, std::string& error) {
    return load_plan_in(file.parent_path(), file.filename().string(), level, error);
}

std::optional<Plan> load_plan_in(const std::filesystem::path& plans, const std::string& name, int level,
                                 std::string& error) {
    const std::filesystem::path file = plans / name;
    auto text = read_plan_file(plans, name, "a plan", error);
    if (!text) return std::nullopt;
    Reader r{file.string(), level, {}};
    YAML::Node root;
    // Only syntax errors are caught here, with the line where parsing stopped; errors in the
    // content are left to the reader below.
    try {
        root = YAML::Load(*text);
    } catch (const YAML::Exception& e) {
        error = file.string() + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg;
        return std::nullopt;
    }
    Plan plan;
    plan.file = file.string();
    try {
        if (root["vehicle"]) plan.vehicle = r.text(root["vehicle"]);
        const YAML::Node steps = root["steps"];
        // A list with no steps is accepted, and the autopilot reports such a plan done on its
        // first tick.
        if (!steps || !steps.IsSequence()) {
            r.fail(root, "a plan needs a list of steps");
        } else {
            for (const auto& n : steps) {
                Step s;
                // The reader already holds the error, so leaving the loop is enough.
                if (!r.step(n, s)) break;
                plan.steps.push_back(std::move(s));
            }
        }
    } catch (const YAML::Exception& e) {
        // Conversions that throw, such as a list where a text belongs, end up here and are
        // reported at the line of the root.
        r.fail(root, e.msg);
    }
    // All failures after parsing meet here, and the steps read so far are dropped.
    if (!r.error.empty()) {
        error = r.error;
        return std::nullopt;
    }
    return plan;
}

} // namespace hb::bot
