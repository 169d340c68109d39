/*
 * Runs the threshing task as a chain of button presses and timed routines. Arrival in the zone
 * shows the walk button; `StartWalking` and `Delay` lead to the thresher button, and
 * `StartThressher` and `Delay2` lead back to the walk button or, after the last pile, on to the
 * bale button. Each handler hides its own button before its routine starts, which keeps two runs
 * from overlapping. `i` carries the current pile through both routines and is advanced only by
 * `Delay2`; `j` counts the bales and leads to `LevelCompleteFunc`.
 */
#include "fieldwork/thresher_control.hpp"

#include <array>

#include "state/level_controller.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

namespace {
using Member = hb::SceneObject ThresherControl::*;

// The piles in the order they are carried: the walk of pile `i` hides entry `i`.
constexpr std::array<Member, 3> kPiles{&ThresherControl::FloorWheet, &ThresherControl::FloorWheet2,
                                       &ThresherControl::FloorWheet3};

// How the threshing of pile `i` differs from the others: what the heaps do when it lands on
// them, and how long after the particles stop the next button comes.
struct ThreshingRow {
    // Otherwise the trigger sent to the animators of both heaps, which the first pile has already
    // made visible.
    const char* heap_trigger; // null: the heaps appear
    float wait_after_particles;
    bool last; // the bale button follows, after the close camera's move
};
// Indexed by `i`, like `kPiles`, so the two tables must keep the same order and length, and
// `kAllThreshed` must equal that length.
constexpr std::array<ThreshingRow, 3> kThreshing{{
    {nullptr, 2, false}, // 9 s: 1.5 + 0.5 + 5 + 2
    {"Start", 0, false}, // 7 s: 1.5 + 0.5 + 5
    {"Start2", 2, true}, // 11 s: 1.5 + 0.5 + 5 + 2 + 2
}};
constexpr int kAllThreshed = 3;

constexpr int kLastBale = 2;
// Three bales lower the heap by 2.85 in all: a heap at y = 4 goes to 3.05, 2.1 and then 1.15.
constexpr float kBaleDrop = 0.95f; // how far the heap sinks per bale
} // namespace

void ThresherControl::describe(hb::Describe<ThresherControl>& d) {
    using hb::Need;
    d.field("Farmers", &ThresherControl::Farmers);
    d.field("ReverseOnly", &ThresherControl::ReverseOnly);
    d.field("Arrow", &ThresherControl::Arrow);
    d.field("LevelComplete", &ThresherControl::LevelComplete);
    d.field("Man", &ThresherControl::Man);
    d.field("WHeat1", &ThresherControl::WHeat1);
    d.field("Wheat2", &ThresherControl::Wheat2);
    d.field("Particle1", &ThresherControl::Particle1);
    d.field("Particle2", &ThresherControl::Particle2);
    d.field("HandWheet", &ThresherControl::HandWheet);
    d.field("FloorWheet", &ThresherControl::FloorWheet);
    d.field("FloorWheet2", &ThresherControl::FloorWheet2);
    d.field("FloorWheet3", &ThresherControl::FloorWheet3);
    d.field("Tractor", &ThresherControl::Tractor);
    d.field("Shaft", &ThresherControl::Shaft, Need::Optional);
    d.field("UpperShaft", &ThresherControl::UpperShaft, Need::Optional);
    d.field("CameraMain", &ThresherControl::CameraMain);
    d.field("Camera2", &ThresherControl::Camera2);
    d.field("ButtonWalk", &ThresherControl::ButtonWalk);
    d.field("ButtonStartThresser", &ThresherControl::ButtonStartThresser);
    d.field("ButtonSpawnBails", &ThresherControl::ButtonSpawnBails);
    d.field("ThresherTransform", &ThresherControl::ThresherTransform);
    d.field("ManAnim", &ThresherControl::ManAnim);
    d.field("ShaftAnim", &ThresherControl::ShaftAnim);
    d.field("UpperShaftAnim", &ThresherControl::UpperShaftAnim);
    d.field("CameraAnim", &ThresherControl::CameraAnim);
    d.list("Strawbale", &ThresherControl::Strawbale, 3);
    // The hidden entries here and below are the private working values: the level numbers read on
    // the first frame and the two counters.
    d.hidden("LevelNumber", &ThresherControl::LevelNumber);
    d.hidden("LevelToBe", &ThresherControl::LevelToBe);
    d.field("once", &ThresherControl::once);
    d.hidden("i", &ThresherControl::i);
    d.hidden("j", &ThresherControl::j);

    d.op("StartWalking", &ThresherControl::StartWalking);
    d.op("StartThressher", &ThresherControl::StartThressher);
    d.op("SpawnBails", &ThresherControl::SpawnBails);
}

// `once` is set here whatever the scene holds, so the interstitial request is still open when
// `LevelCompleteFunc` passes it on.
void ThresherControl::on_first_frame() {
    once = true;
    LevelNumber = hb::prefs().get_int(key::LevelNumber);
    LevelToBe = hb::prefs().get_int(key::LevelUnlocked);
}

void ThresherControl::on_trigger_enter(const hb::TriggerInfo& other) {
    if (other.tag == "Attach") {
        Arrow.deactivate();
        completion::hide_hud();
        Tractor.set_position(ThresherTransform.position());
        Tractor.set_rotation(ThresherTransform.rotation());
        // Held in place for the rest of the level; the controller is left as it is.
        Tractor.rigid_body().set_kinematic(true);
        // The close camera comes on before the main one goes off, so there is no moment with both
        // switched off.
        Camera2.activate();
        CameraMain.deactivate();
        Man.activate();
        FloorWheet.activate();
        ButtonWalk.activate();
        // The zone's own collider is switched off so that the hitch arrives only once; a second
        // arrival would show the walk button again in the middle of the task.
        object().collider().set_enabled(false);
    }
    if (other.tag == "Front") ReverseOnly.activate();
}

void ThresherControl::on_trigger_exit(const hb::TriggerInfo&) {
    ReverseOnly.deactivate();
}

void ThresherControl::StartWalking() {
    ManAnim.set_trigger("Start");
    ButtonWalk.deactivate();
    start_routine(Delay());
}

// The pile vanishes from the floor at 1 s, just as the carried wheat appears, and the thresher
// button follows at 8 s. `i` is not changed here, so `Delay2` threshes the same pile that was
// carried.
hb::Routine ThresherControl::Delay() {
    co_await hb::wait_seconds(1);
    if (i >= 0 && i < static_cast<int>(kPiles.size())) (this->*kPiles[static_cast<std::size_t>(i)]).deactivate();
    HandWheet.activate();
    co_await hb::wait_seconds(7);
    HandWheet.deactivate();
    // Clears a "Start" that the animator has not used yet, so that it cannot set off a walk before
    // the next press.
    ManAnim.reset_trigger("Start");
    ButtonStartThresser.activate();
}

void ThresherControl::StartThressher() {
    ShaftAnim.set_trigger("Start");
    UpperShaftAnim.set_trigger("Start");
    ButtonStartThresser.deactivate();
    start_routine(Delay2());
}

hb::Routine ThresherControl::Delay2() {
    // Guards the table lookup: with `i` at 3 there is no row left, and the routine ends before it
    // shows anything.
    if (i < 0 || i >= kAllThreshed) co_return;
    const int pile = i;
    const ThreshingRow& row = kThreshing[static_cast<std::size_t>(pile)];
    co_await hb::wait_seconds(1.5f);
    Particle1.activate();
    Particle2.activate();
    co_await hb::wait_seconds(0.5f);
    // The first pile makes the heaps appear; the second and third find them in place and play
    // "Start" and "Start2" on them.
    if (row.heap_trigger) {
        WHeat1.animator().set_trigger(row.heap_trigger);
        Wheat2.animator().set_trigger(row.heap_trigger);
    } else {
        WHeat1.activate();
        Wheat2.activate();
    }
    co_await hb::wait_seconds(5);
    Particle1.deactivate();
    Particle2.deactivate();
    if (row.wait_after_particles > 0) co_await hb::wait_seconds(row.wait_after_particles);
    if (!row.last) {
        ButtonWalk.activate();
        // No wait separates this from showing the button, so the next press already finds the new
        // index. After pile 0, `i` is 1 and the next walk hides `FloorWheet2`.
        i = pile + 1;
        co_return;
    }
    CameraAnim.set_trigger("Start");
    co_await hb::wait_seconds(2);
    // `LowerHeap` moves this heap by setting its position, which a running animator could
    // overwrite, so the animator stops before the bale button appears.
    WHeat1.animator().set_enabled(false);
    ButtonSpawnBails.activate();
    i = kAllThreshed;
}

void ThresherControl::LowerHeap() {
    hb::Vec3 p = WHeat1.position();
    WHeat1.set_position({p.x, p.y - kBaleDrop, p.z});
}

// Presses one and two take `j` from 0 to 1 and from 1 to 2. The third leaves it at 2, hides the
// button and starts the ending. A `Strawbale` list that is too short only loses the bale: the heap
// still sinks and the count goes on.
void ThresherControl::SpawnBails() {
    if (j == 0 || j == 1) {
        if (static_cast<std::size_t>(j) < Strawbale.size()) Strawbale[static_cast<std::size_t>(j)].activate();
        LowerHeap();
        ++j;
    } else if (j == kLastBale) {
        if (Strawbale.size() > kLastBale) Strawbale[kLastBale].activate();
        LowerHeap();
        ButtonSpawnBails.deactivate();
        completion::hide_hud();
        start_routine(LevelCompleteFunc());
    }
}

// The result is recorded and the countdown stopped before the first wait, so time cannot run out
// during the closing shots.
hb::Routine ThresherControl::LevelCompleteFunc() {
    completion::record_complete(LevelNumber);
    LevelController::runTimer = false;
    co_await hb::wait_seconds(1);
    Camera2.deactivate();
    Farmers.activate();
    co_await hb::wait_seconds(0.1f);
    LevelComplete.activate();
    completion::unlock(LevelNumber, LevelToBe);
    completion::ask_for_interstitial_once(once);
}
