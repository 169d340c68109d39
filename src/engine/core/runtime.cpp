#include "engine/core/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/time_scale.hpp"

namespace hb::engine {

namespace {
Runtime* g_current = nullptr;
} // namespace

std::uint32_t AssetTable::find(FieldKind kind, std::string_view name) const {
    const std::vector<std::string>* list = kind == FieldKind::Material    ? &materials
                                           : kind == FieldKind::AudioClip ? &clips
                                                                          : &sprites;
    for (std::size_t i = 1; i < list->size(); ++i)
        if ((*list)[i] == name) return static_cast<std::uint32_t>(i);
    return 0;
}

std::uint32_t AssetTable::add(FieldKind kind, std::string name) {
    if (std::uint32_t id = find(kind, name)) return id;
    if (kind == FieldKind::Material) {
        materials.push_back(std::move(name));
        material_colors.push_back({0.7f, 0.7f, 0.7f, 1});
        return static_cast<std::uint32_t>(materials.size() - 1);
    }
    if (kind == FieldKind::AudioClip) {
        clips.push_back(std::move(name));
        clip_files.emplace_back();
        return static_cast<std::uint32_t>(clips.size() - 1);
    }
    sprites.push_back(std::move(name));
    return static_cast<std::uint32_t>(sprites.size() - 1);
}

const std::string& AssetTable::name(FieldKind kind, std::uint32_t id) const {
    static const std::string none;
    const std::vector<std::string>& list = kind == FieldKind::Material    ? materials
                                           : kind == FieldKind::AudioClip ? clips
                                                                          : sprites;
    return id < list.size() ? list[id] : none;
}

Runtime::Runtime(const ClassTable& classes, Services services)
    : classes_(classes), services_(services), scheduler_(world_), animations_(world_) {
    previous_ = g_current;
    g_current = this;
    classes_.reset_globals();
    // A new runtime is a new process: subscriptions an earlier one left on the services
    // belong to behaviours that are gone, whose ids this runtime hands out afresh.
    if (services_.ads) services_.ads->drop_subscribers();
    world_.on_behaviour_destroyed = [this](BehaviourId id) { scheduler_.behaviour_destroyed(id); };
}

Runtime::~Runtime() {
    // Behaviours go before the scheduler's frames and while this runtime is current (a newer
    // one may be, when runtimes end out of order), so that their destructors may use handles.
    Runtime* newest = g_current;
    g_current = this;
    world_.destroy_scene_objects();
    for (std::uint32_t i : world_.order())
        world_.destroy(world_.handle(i));
    world_.flush_destroyed();
    scheduler_.collect();
    // Out of the chain of live runtimes; the newest live one stays current.
    g_current = newest == this ? previous_ : newest;
    for (Runtime* r = g_current; r; r = r->previous_)
        if (r->previous_ == this) {
            r->previous_ = previous_;
            break;
        }
}

Runtime* Runtime::current() {
    return g_current;
}

void Runtime::set_physics(PhysicsSystem* p) {
    physics_ = p;
    world_.set_listener(p);
}

bool Runtime::request_load(std::string_view name) {
    if (!scenes_) return false;
    for (const std::string& s : scenes_->build_list())
        if (s == name) {
            pending_load_ = std::string(name);
            has_pending_load_ = true;
            return true;
        }
    hb::log("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build list");
    return false;
}

bool Runtime::request_load_at(int build_index) {
    if (!scenes_) return false;
    auto list = scenes_->build_list();
    if (build_index < 0 || build_index >= static_cast<int>(list.size())) {
        hb::log("Scene #" + std::to_string(build_index) + " couldn't be loaded: the build list has " +
                std::to_string(list.size()) + " scenes");
        return false;
    }
    pending_load_ = list[static_cast<std::size_t>(build_index)];
    has_pending_load_ = true;
    return true;
}

bool Runtime::load_now(std::string_view name, std::string& error) {
    if (!scenes_) {
        error = "no scene source";
        return false;
    }
    auto list = scenes_->build_list();
    int index = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) index = static_cast<int>(i);
    if (index < 0) {
        error = "unknown scene \"" + std::string(name) + "\"";
        return false;
    }
    std::unique_ptr<PreparedScene> prepared = scenes_->prepare(name, error);
    if (!prepared) return false;
    has_pending_load_ = false;
    world_.destroy_scene_objects();
    world_.flush_destroyed();
    scheduler_.collect();
    std::size_t first_new = world_.order().size();
    active_index_ = index;
    active_name_ = std::string(name);
    prepared->build(*this);
    std::vector<SceneObject> roots;
    for (std::size_t k = first_new; k < world_.order().size(); ++k) {
        std::uint32_t i = world_.order()[k];
        if (world_.slot(i).parent == 0) roots.push_back(world_.handle(i));
    }
    for (SceneObject r : roots)
        world_.run_creation(r);
    return true;
}

void Runtime::apply_load() {
    if (!has_pending_load_) return;
    has_pending_load_ = false;
    std::string name = pending_load_;
    std::string error;
    if (!load_now(name, error)) {
        hb::log("Scene '" + name + "' couldn't be loaded: " + error);
        std::fprintf(stderr, "haybrook: scene %s couldn't be loaded: %s\n", name.c_str(), error.c_str());
    }
}

void Runtime::invoke(const Binding& b) {
    if (!b.operation) return;
    if (Behaviour* target = world_.resolve(b.target)) b.operation->invoke(*target, b.argument);
}

bool Runtime::press(SceneObject button) {
    ObjectData* o = world_.get(button);
    if (!o || !o->button || !o->button->interactable || !world_.active_in_hierarchy(button.index())) return false;
    auto listeners = o->button->listeners;
    auto bindings = o->button->on_click;
    for (auto& [owner, fn] : listeners)
        if (world_.resolve(owner)) fn();
    for (const Binding& b : bindings)
        invoke(b);
    return true;
}

void Runtime::run_first_frames() {
    // In the order behaviours were created; behaviours created by these calls get theirs in
    // this same pass.
    auto& pending = world_.start_pending();
    if (pending.empty()) return;
    for (std::size_t k = 0; k < pending.size(); ++k) {
        BehaviourId id = pending[k];
        BehaviourSlot* s = world_.behaviour_slot(id);
        if (!s || s->started || !s->behaviour->enabled() || !world_.active_in_hierarchy(s->object)) continue;
        s->started = true;
        if (s->behaviour->class_info().overrides(Moment::FirstFrame)) s->behaviour->on_first_frame();
    }
    std::erase_if(pending, [&](BehaviourId id) {
        BehaviourSlot* s = world_.behaviour_slot(id);
        return !s || s->started;
    });
}

struct HookToken::Entry {
    std::function<void()> run;
    std::function<bool()> ask;
    bool* ended = nullptr; // the runtime's flag, told when this entry is cleared
};

HookToken::HookToken(HookToken&& other) noexcept : entry_(std::move(other.entry_)) {
    other.entry_.reset();
}

HookToken& HookToken::operator=(HookToken&& other) noexcept {
    if (this != &other) {
        end();
        entry_ = std::move(other.entry_);
        other.entry_.reset();
    }
    return *this;
}

void HookToken::end() {
    if (auto e = entry_.lock()) {
        // Cleared now, dropped by the runtime after the walk it may be in.
        e->run = nullptr;
        e->ask = nullptr;
        *e->ended = true;
    }
    entry_.reset();
}

HookToken Runtime::add_hook(std::vector<std::shared_ptr<HookToken::Entry>>& list, std::function<void()> run,
                            std::function<bool()> ask) {
    auto e = std::make_shared<HookToken::Entry>();
    e->run = std::move(run);
    e->ask = std::move(ask);
    e->ended = &hooks_ended_;
    list.push_back(e);
    return HookToken(e);
}

HookToken Runtime::add_event_pump(std::function<void()> pump) {
    return add_hook(pumps_, std::move(pump), nullptr);
}
HookToken Runtime::add_cover(std::function<bool()> covered) {
    return add_hook(covers_, nullptr, std::move(covered));
}
HookToken Runtime::add_after_frame(std::function<void()> after) {
    return add_hook(after_frame_, std::move(after), nullptr);
}

bool Runtime::game_covered() const {
    for (const auto& e : covers_)
        if (e->ask && e->ask()) return true;
    return false;
}

std::size_t Runtime::covers() const {
    return static_cast<std::size_t>(
        std::count_if(covers_.begin(), covers_.end(), [](const auto& e) { return e->ask != nullptr; }));
}
std::size_t Runtime::after_frame_observers() const {
    return static_cast<std::size_t>(
        std::count_if(after_frame_.begin(), after_frame_.end(), [](const auto& e) { return e->run != nullptr; }));
}

void Runtime::run_hooks(std::vector<std::shared_ptr<HookToken::Entry>>& list) {
    // By index and each entry held: an observer may register or end others meanwhile.
    for (std::size_t k = 0; k < list.size(); ++k) {
        std::shared_ptr<HookToken::Entry> e = list[k];
        if (e->run) e->run();
    }
    drop_ended_hooks();
}

void Runtime::drop_ended_hooks() {
    if (!hooks_ended_) return;
    hooks_ended_ = false;
    for (auto* list : {&pumps_, &covers_, &after_frame_})
        std::erase_if(*list, [](const std::shared_ptr<HookToken::Entry>& e) { return !e->run && !e->ask; });
}

void Runtime::log(std::string_view line) {
    log_lines_.emplace_back(line);
    if (echo_log_) std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Runtime::keep_time_scale(float scale) {
    float kept = std::isnan(scale) ? clock_.scale : std::clamp(scale, 0.0f, max_time_scale);
    if (!(kept == scale) && !time_scale_kept_logged_) {
        time_scale_kept_logged_ = true;
        char line[160];
        std::snprintf(line, sizeof line, "set_time_scale(%g): %s; the time scale is %g (said once)",
                      static_cast<double>(scale), time_scale_problem(scale).c_str(), static_cast<double>(kept));
        hb::log(line);
    }
    clock_.scale = kept;
}

void Runtime::frame(float unscaled_seconds) {
    drop_ended_hooks();
    if (game_covered()) {
        clock_.unscaled_delta = unscaled_seconds;
        clock_.delta = 0;
        clock_.real_time += unscaled_seconds;
        run_hooks(pumps_);
        run_hooks(after_frame_);
        return;
    }
    ++clock_.frame_number;
    clock_.unscaled_delta = unscaled_seconds;
    clock_.delta = unscaled_seconds * clock_.scale;
    clock_.game_time += clock_.delta;
    clock_.real_time += unscaled_seconds;
    scheduler_.begin_frame(clock_.game_time, clock_.frame_number);

    // 1. A load asked for during the last frame.
    apply_load();

    // 2. Outside services' events, on this thread.
    run_hooks(pumps_);

    // 3. First-frame calls, before physics: a behaviour has had its first frame before any
    // trigger report reaches it (a zone arms itself there, then hears what is already in it).
    run_first_frames();

    // 4. Physics at the fixed rate of scaled time; its step reports trigger enters and leaves.
    // Behaviours that the reports bring to life get their first frames before the next step.
    if (physics_) {
        physics_accumulator_ += clock_.delta;
        int steps = 0;
        while (physics_accumulator_ >= fixed_step * 0.999f && steps < 4) {
            if (steps > 0) run_first_frames();
            physics_->step(fixed_step);
            physics_accumulator_ -= fixed_step;
            ++steps;
        }
        if (steps == 4) physics_accumulator_ = 0;
        if (steps > 0) run_first_frames();
    }

    // 5. Every-frame calls. Behaviours added meanwhile have not started and wait.
    auto& updates = world_.update_list();
    for (std::size_t k = 0; k < updates.size(); ++k) {
        BehaviourSlot* s = world_.behaviour_slot(updates[k]);
        if (!s || !s->started || !s->behaviour->enabled() || !world_.active_in_hierarchy(s->object)) continue;
        s->behaviour->on_update();
    }

    // 6. Delayed calls and routines that fall due.
    scheduler_.run_due();

    // Animators move their clips on by the frame's scaled time.
    animations_.advance(clock_.delta);

    // 7. After-update calls.
    auto& lates = world_.late_list();
    for (std::size_t k = 0; k < lates.size(); ++k) {
        BehaviourSlot* s = world_.behaviour_slot(lates[k]);
        if (!s || !s->started || !s->behaviour->enabled() || !world_.active_in_hierarchy(s->object)) continue;
        s->behaviour->on_late_update();
    }

    // 8. What was destroyed during the frame.
    world_.flush_destroyed();
    scheduler_.collect();
    scheduler_.end_frame();

    // 9. Drawing, in the desktop player.
    run_hooks(after_frame_);
}

} // namespace hb::engine
