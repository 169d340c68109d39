/*
 * Runs a loading or a tractor change as a chain of timed routines. An entry is looked up in
 * kDispatch by stored level and tags, and the event found picks the first routine. That routine
 * changes the scene 1.5 s in, clears the fade at 3 s and starts the closing one: Delay3 after a
 * loading, Delay9 after a tractor change. Delay1 and Delay2 form a chain of their own with other
 * timings and no fade.
 */
#include "fieldwork/outside_field_trigger.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "guidance/look_at_target_controller11.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"

namespace {

// What a matched entry begins. Levels may share one: Logs serves levels 12 and 14, each through
// its own row.
enum class Event { Logs, Wheat, Cows, Fertilizer, Bales, TractorChange };

// The first row whose level, entering tag and own tag match begins its event; any other
// entry (levels 1 to 6 among them) does nothing and leaves the place armed.
struct DispatchRow {
    std::array<int, 3> levels; // 0: no level
    std::string_view entering;
    std::string_view own; // empty: whatever the place's own tag
    Event event;
};
// clang-format off
constexpr std::array<DispatchRow, 7> kDispatch{{
    {{14, 0, 0},   "FillTrigger",   "",              Event::Logs},
    {{11, 0, 0},   "FillTrigger",   "",              Event::Wheat},
    {{7, 9, 13},   "FillTrigger",   "",              Event::Cows},
    {{8, 15, 0},   "FillTrigger",   "",              Event::Fertilizer},
    {{12, 0, 0},   "FillTrigger",   "",              Event::Logs},
    {{10, 0, 0},   "FillTrigger",   "",              Event::Bales},
    {{7, 10, 11},  "TriggerChange", "TractorChange", Event::TractorChange},
}};
// clang-format on

// The level whose fertilizer loading also swaps the guidance arrows.
constexpr int kArrowSwapLevel = 8;

// Half of the fade: the swap happens this long after the fade comes on, and the fade clears
// this long after the swap.
constexpr float kHalfFade = 1.5f;
// From the fade clearing to the tractor's release.
constexpr float kReleaseWait = 2;

// Levels 7, 10 and 11 stand in two rows, so the tags decide. At level 10 a "FillTrigger" entry
// gives Bales, while "TriggerChange" gives TractorChange, and only on a place tagged
// "TractorChange". The pointer returned is into the constant table, so it stays valid; null means
// no match.
const DispatchRow* find_row(int level, std::string_view entering, std::string_view own) {
    for (const DispatchRow& row : kDispatch) {
        // The test for a positive level keeps a stored 0 from matching the padding: {14, 0, 0}
        // contains 0, so a "FillTrigger" entry would otherwise begin Logs.
        bool level_matches = level > 0 && std::find(row.levels.begin(), row.levels.end(), level) != row.levels.end();
        if (level_matches && row.entering == entering && (row.own.empty() || row.own == own)) return &row;
    }
    return nullptr;
}

} // namespace

void OutsideFieldTrigger::describe(hb::Describe<OutsideFieldTrigger>& d) {
    using hb::Need;
    d.field("Anim", &OutsideFieldTrigger::Anim, Need::Optional);
    d.field("AnimWheat", &OutsideFieldTrigger::AnimWheat);
    d.field("Wheat", &OutsideFieldTrigger::Wheat, Need::Optional);
    d.field("Bales", &OutsideFieldTrigger::Bales);
    d.field("Tractor", &OutsideFieldTrigger::Tractor);
    d.field("LevelCompleteTrig", &OutsideFieldTrigger::LevelCompleteTrig);
    d.field("LevelCompleteTrig2", &OutsideFieldTrigger::LevelCompleteTrig2);
    d.field("LevelCompleteTrig3", &OutsideFieldTrigger::LevelCompleteTrig3);
    d.field("Cows", &OutsideFieldTrigger::Cows);
    d.field("Fertilizer", &OutsideFieldTrigger::Fertilizer);
    d.field("GrainDropBtn", &OutsideFieldTrigger::GrainDropBtn, Need::Optional);
    d.field("TractorCam", &OutsideFieldTrigger::TractorCam);
    d.field("Cam", &OutsideFieldTrigger::Cam);
    d.field("Logs", &OutsideFieldTrigger::Logs);
    d.field("Arrow1", &OutsideFieldTrigger::Arrow1);
    d.field("Arrow2", &OutsideFieldTrigger::Arrow2);
    d.field("Tractor4wheel", &OutsideFieldTrigger::Tractor4wheel);
    d.field("TractorMain4Wheel", &OutsideFieldTrigger::TractorMain4Wheel);
    d.field("TractorMainOld", &OutsideFieldTrigger::TractorMainOld);
    d.field("GrainDrop", &OutsideFieldTrigger::GrainDrop);
    d.field("TractorWheat", &OutsideFieldTrigger::TractorWheat);
    d.field("TractorWheat2", &OutsideFieldTrigger::TractorWheat2, Need::Optional);
    d.field("ScreenFade", &OutsideFieldTrigger::ScreenFade);
    d.field("TractorPosition", &OutsideFieldTrigger::TractorPosition);
    d.list("WheelsTractor1", &OutsideFieldTrigger::WheelsTractor1, 0);
    d.list("WheelsTractor2", &OutsideFieldTrigger::WheelsTractor2, 0);

    // Begun by no operation of the game: the scene may start it by name.
    d.routine("Delay1", &OutsideFieldTrigger::Delay1);
}

void OutsideFieldTrigger::on_trigger_enter(const hb::TriggerInfo& other) {
    int level = hb::prefs().get_int(key::LevelNumber);
    const DispatchRow* row = find_row(level, other.tag, object().tag());
    if (!row) return;
    // The place fires once.
    object().collider().set_enabled(false);
    // Delay3 or Delay9 releases this same object 5 s later (1.5 + 1.5 + 2). A routine added for a
    // new event has to end in such a release, or the tractor stays frozen.
    completion::freeze_vehicle(Tractor);
    ScreenFade.activate();
    // There is no default case: an event without a case here would start no routine, and nothing
    // would clear the fade.
    switch (row->event) {
    case Event::Logs:
        start_routine(Delay7());
        break;
    case Event::Wheat:
        start_routine(Delay11());
        break;
    case Event::Cows:
        start_routine(Delay5());
        break;
    case Event::Fertilizer:
        start_routine(Delay6());
        break;
    case Event::Bales:
        start_routine(Delay10());
        break;
    case Event::TractorChange:
        start_routine(Delay8());
        break;
    }
}

// Not a coroutine itself: it only picks the load and returns the routine Loading made, which the
// caller starts.
hb::Routine OutsideFieldTrigger::Delay5() {
    return Loading(Cows);
}

hb::Routine OutsideFieldTrigger::Delay7() {
    return Loading(Logs);
}

hb::Routine OutsideFieldTrigger::Delay10() {
    return Loading(Bales);
}

// The load is taken by value, so the coroutine keeps its own copy across the waits; a reference
// could outlive what it refers to.
hb::Routine OutsideFieldTrigger::Loading(hb::SceneObject load) {
    co_await hb::wait_seconds(kHalfFade);
    load.activate();
    LevelCompleteTrig.activate();
    co_await hb::wait_seconds(kHalfFade);
    ScreenFade.deactivate();
    start_routine(Delay3());
}

hb::Routine OutsideFieldTrigger::Delay6() {
    co_await hb::wait_seconds(kHalfFade);
    Fertilizer.activate();
    // The Fertilizer row covers levels 8 and 15; at 15 both arrows stay as they are.
    if (hb::prefs().get_int(key::LevelNumber) == kArrowSwapLevel) {
        Arrow1.activate();
        Arrow2.deactivate();
    }
    // Done at level 15 as well. When the search finds no arrow the step is skipped and the loading
    // goes on.
    if (hb::Ref<LookAtTargetController11> arrow = TractorCam.find_behaviour_in_children<LookAtTargetController11>(true))
        arrow->object().activate();
    LevelCompleteTrig.activate();
    co_await hb::wait_seconds(kHalfFade);
    ScreenFade.deactivate();
    start_routine(Delay3());
}

// Differs from Loading in exchanging two objects and in leaving the completion zone to Delay3.
hb::Routine OutsideFieldTrigger::Delay11() {
    co_await hb::wait_seconds(kHalfFade);
    // Either may be left empty in the scene.
    if (TractorWheat2) TractorWheat2.activate();
    if (Wheat) Wheat.deactivate();
    co_await hb::wait_seconds(kHalfFade);
    ScreenFade.deactivate();
    start_routine(Delay3());
}

hb::Routine OutsideFieldTrigger::Delay3() {
    co_await hb::wait_seconds(kReleaseWait);
    completion::release_vehicle_body_first(Tractor);
    // Delay11 depends on this line for its zone, which so comes on at 5 s. Loading and Delay6 have
    // already activated it at 1.5 s, along with the load.
    LevelCompleteTrig.activate();
    // Kept last, since the steps above still use this object's fields.
    object().destroy();
}

hb::Routine OutsideFieldTrigger::Delay8() {
    co_await hb::wait_seconds(kHalfFade);
    // The tractor is moved rather than replaced: Delay9 must release the object that was frozen on
    // entry.
    Tractor.set_position(TractorPosition.position());
    Tractor.set_rotation(TractorPosition.rotation());
    Tractor4wheel.deactivate();
    TractorMainOld.deactivate();
    TractorMain4Wheel.activate();
    // The two lists are independent: their lengths may differ, and an empty one changes nothing.
    for (hb::SceneObject wheel : WheelsTractor1)
        wheel.deactivate();
    for (hb::SceneObject wheel : WheelsTractor2)
        wheel.activate();
    co_await hb::wait_seconds(kHalfFade);
    ScreenFade.deactivate();
    start_routine(Delay9());
}

hb::Routine OutsideFieldTrigger::Delay9() {
    co_await hb::wait_seconds(kReleaseWait);
    // Read again 5 s after the entry, so the zone follows the level stored now, not the one that
    // matched the row. A level other than 7, 10 or 11 activates no zone, but the tractor is still
    // released and the place destroyed.
    int level = hb::prefs().get_int(key::LevelNumber);
    completion::release_vehicle_body_first(Tractor);
    // Each changing level has its own completion zone.
    if (level == 11)
        LevelCompleteTrig3.activate();
    else if (level == 10)
        LevelCompleteTrig2.activate();
    else if (level == 7)
        LevelCompleteTrig.activate();
    object().destroy();
}

// Grain plays from 6 s to 16 s after the start, the second wait being in Delay2. Started by name,
// this chain bypasses on_trigger_enter, so it neither freezes the tractor nor switches the
// collider off.
hb::Routine OutsideFieldTrigger::Delay1() {
    co_await hb::wait_seconds(6);
    GrainDrop.play();
    TractorWheat.activate();
    AnimWheat.set_trigger("WheatStart");
    start_routine(Delay2());
}

hb::Routine OutsideFieldTrigger::Delay2() {
    co_await hb::wait_seconds(10);
    GrainDrop.stop();
    // Activated before Cam is deactivated, so the two are not both inactive between these calls.
    TractorCam.activate();
    Cam.deactivate();
    completion::release_vehicle_body_first(Tractor);
    LevelCompleteTrig.activate();
    object().destroy();
}
