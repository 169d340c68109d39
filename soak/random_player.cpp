/*
 * Plays the game by itself through the runtime's buttons, vehicle input, named operations and
 * scene requests, and also stirs the preference store and the simulated ad network. Each tick
 * first deals with a covering ad; otherwise it counts down to the next action, lets one dice roll
 * choose it, and then writes the held controls to the vehicles. Every choice draws from the one
 * generator, so adding, dropping or reordering a draw changes all later play for a given seed.
 */
#include "random_player.hpp"

#include <cstdio>
#include <vector>

#include "engine/core/world.hpp"
#include "platform/services.hpp"

namespace hb::soak {

// Sums the players of successive sessions into one total. A new counter has to be added here and
// in line(), or the soak's report leaves it out.
void PlayCounts::add(const PlayCounts& o) {
    presses += o.presses, drives += o.drives, pauses += o.pauses, resumes += o.resumes;
    restarts += o.restarts, nexts += o.nexts, menus += o.menus, scene_changes += o.scene_changes;
    store_pokes += o.store_pokes, ad_failures += o.ad_failures, ad_closes += o.ad_closes;
    stopwatches += o.stopwatches;
}

// Twelve counts of up to 20 characters take 240 and the labels and spaces 122, so the longest line
// fits the 400 bytes with its terminator.
std::string PlayCounts::line() const {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "presses=%ld drives=%ld pauses=%ld resumes=%ld restarts=%ld nexts=%ld menus=%ld scene_changes=%ld "
                  "store_pokes=%ld ad_failures=%ld ad_closes=%ld stopwatches=%ld",
                  presses, drives, pauses, resumes, restarts, nexts, menus, scene_changes, store_pokes, ad_failures,
                  ad_closes, stopwatches);
    return buf;
}

// Keeps references only, so the runtime and the ad network must outlive the player; the soak drops
// the player before its session.
RandomPlayer::RandomPlayer(engine::Runtime& rt, engine::SimulatedAdNetwork& ads, std::uint64_t seed)
    : rt_(rt), ads_(ads), rng_(seed) {}

void RandomPlayer::tick(float dt) {
    // A covering ad: the player waits, and now and then closes it before it goes.
    if (ads_.covering()) {
        // Zero marks the first covered tick, so the closing time is drawn once per ad and not
        // again on each frame.
        if (covered_for_ == 0) close_at_ = uniform(0.5, 8);
        covered_for_ += dt;
        // If close_shown() refuses, the elapsed time stays past the mark and the next tick tries
        // again.
        if (covered_for_ >= close_at_ && ads_.close_shown()) {
            ++counts_.ad_closes;
            covered_for_ = 0;
        }
        // Leaving here freezes the action countdown and sends no vehicle input while the ad is up.
        return;
    }
    covered_for_ = 0;
    next_action_ -= dt;
    // At most one action runs per tick, and since the countdown starts at 0 the first uncovered
    // tick acts at once.
    if (next_action_ <= 0) {
        act();
        // A player acts about once a second and a half, in bursts and lulls.
        next_action_ = std::exponential_distribution<double>(1 / 1.5)(rng_);
    }
    // The keys stay down between actions.
    for (std::uint32_t i : rt_.world().order()) {
        engine::ObjectData& o = rt_.world().slot(i);
        if (o.vehicle && o.vehicle->enabled && rt_.world().active_in_hierarchy(i))
            rt_.world().handle(i).vehicle().set_input(throttle_, brake_, steer_);
    }
}

void RandomPlayer::act() {
    // The roll is 0 to 99, so the width of each band is its percentage: 65 to 69 pauses (5%), 79
    // alone goes to the menu (1%), and 93 to 99 tries a stop watch (7%).
    int roll = pick(100);
    if (roll < 45) {
        if (press_any()) ++counts_.presses;
    } else if (roll < 65) {
        drive();
    } else if (roll < 70) {
        if (call("Cutter", "Pause")) ++counts_.pauses;
    } else if (roll < 75) {
        if (call("Cutter", "Back")) ++counts_.resumes;
    } else if (roll < 77) {
        if (call("Cutter", "Restart")) ++counts_.restarts;
    } else if (roll < 79) {
        if (call("Cutter", "Next")) ++counts_.nexts;
    } else if (roll < 80) {
        if (call("Cutter", "MainMenu")) ++counts_.menus;
    } else if (roll < 83) {
        change_scene();
    } else if (roll < 86) {
        poke_store();
    } else if (roll < 93) {
        fail_ads();
    } else if (pick_up_stopwatch()) {
        ++counts_.stopwatches;
    }
}

// A click on any button the player can see and use.
bool RandomPlayer::press_any() {
    std::vector<SceneObject> usable;
    engine::World& w = rt_.world();
    for (std::uint32_t i : w.order()) {
        const engine::ObjectData& o = w.slot(i);
        if (o.button && o.button->interactable && !o.destroyed && w.active_in_hierarchy(i))
            usable.push_back(w.handle(i));
    }
    // The empty test must come first, because pick(0) would ask for a range from 0 to -1, which
    // the distribution does not allow.
    return !usable.empty() && rt_.press(usable[pick(static_cast<int>(usable.size()))]);
}

void RandomPlayer::drive() {
    ++counts_.drives;
    // Draws 2 and 3 both fall to the default, so half of the calls drive forward.
    switch (pick(4)) {
    case 0: // stop
        throttle_ = 0, brake_ = 1, steer_ = 0;
        break;
    case 1: // reverse
        throttle_ = static_cast<float>(uniform(-1, 0)), brake_ = 0, steer_ = static_cast<float>(uniform(-1, 1));
        break;
    default:
        throttle_ = static_cast<float>(uniform(0, 1)), brake_ = 0, steer_ = static_cast<float>(uniform(-1, 1));
    }
}

// Runs a named operation of the first behaviour of a class, as a button bound to it would.
bool RandomPlayer::call(std::string_view cls, std::string_view operation) {
    engine::World& w = rt_.world();
    for (BehaviourId id : w.behaviours_in_order()) {
        Behaviour* b = w.resolve(id);
        if (!b || b->class_info().name != cls) continue;
        const OperationInfo* op = b->class_info().find_operation(operation);
        if (!op) return false;
        // Returns right after the call, so the walk over the behaviours does not go on once the
        // operation may have changed them. True means it was invoked, not that it had an effect.
        op->invoke(*b, Value{});
        return true;
    }
    return false;
}

void RandomPlayer::change_scene() {
    auto* source = rt_.scene_source();
    if (!source) return;
    auto build = source->build_list();
    if (build.empty()) return;
    if (rt_.request_load(build[pick(static_cast<int>(build.size()))])) ++counts_.scene_changes;
}

// Stored keys as a player's old or edited file may hold them: levels out of range, the
// other mode, keys of the wrong type.
void RandomPlayer::poke_store() {
    PreferenceStore* prefs = rt_.services().prefs;
    if (!prefs) return;
    ++counts_.store_pokes;
    const int levels[] = {-1, 0, 1, 2, 5, 9, 10, 14, 15, 16, 17, 1000};
    switch (pick(6)) {
    case 0:
        prefs->set_int("LevelNumber", levels[pick(std::size(levels))]);
        break;
    case 1:
        prefs->set_int("LevelUnlocked", levels[pick(std::size(levels))]);
        break;
    case 2:
        prefs->set_int("Simul", pick(3));
        break;
    case 3:
        prefs->set_int(pick(2) ? "Sound" : "sound", pick(3));
        break;
    case 4:
        prefs->set_string("audio1", pick(2) ? "off" : "on");
        break;
    default:
        prefs->set_string("LevelNumber", "3"); // a string where an integer belongs reads 0
    }
}

void RandomPlayer::fail_ads() {
    ++counts_.ad_failures;
    const AdErrorCode codes[] = {AdErrorCode::NoFill,       AdErrorCode::NetworkTimeout, AdErrorCode::NoNetwork,
                                 AdErrorCode::AdLoadFailed, AdErrorCode::NetworkError,   AdErrorCode::AdDisplayFailed};
    // Nothing here is undone afterwards: once fill is off, this player turns it on again only when
    // a later call draws 2.
    switch (pick(5)) {
    case 0:
        ads_.fail_next(1 + pick(4), codes[pick(std::size(codes))]);
        break;
    case 1:
        ads_.set_fill(false);
        break;
    case 2:
        ads_.set_fill(true);
        break;
    case 3:
        ads_.set_latency(static_cast<float>(uniform(0, 4)));
        break;
    default:
        ads_.set_close_after(pick(3) == 0 ? -1.0f : static_cast<float>(uniform(0, 6)));
    }
}

// The tractor's sensor meets a stop watch that is out on the field.
bool RandomPlayer::pick_up_stopwatch() {
    engine::World& w = rt_.world();
    SceneObject sensor;
    for (BehaviourId id : w.behaviours_in_order())
        if (Behaviour* b = w.resolve(id); b && b->class_info().name == "fail" && w.can_report(b->object())) {
            sensor = b->object();
            break;
        }
    if (!sensor) return false;
    std::vector<SceneObject> watches;
    for (std::uint32_t i : w.order())
        if (w.slot(i).tag == "StopWatch" && w.can_report(w.handle(i))) watches.push_back(w.handle(i));
    if (watches.empty()) return false;
    // Delivered straight to the world, with no look at positions, so the tractor need not have
    // driven to the watch.
    w.deliver_trigger(sensor, watches[pick(static_cast<int>(watches.size()))], true);
    return true;
}

} // namespace hb::soak
