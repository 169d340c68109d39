/*
 * Runs a level scene from its set-up to its end. CurrentLevel reads the saved level number and
 * applies one row of kLevels to the scene. InstructionOk then starts the countdown, which
 * on_update runs down until it opens the fail panel at zero. Attach waits and lets Swap hitch an
 * implement from kImplements and, for the lorry, switch on a level trigger. Pause and Back stop
 * and restart the countdown through isTimer and runTimer, while Next moves on by saving a new
 * level number and loading the scene again.
 */
#include "level/cutter.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "guidance/look_at_target_controller11.hpp"
#include "state/completion_steps.hpp"
#include "state/keys.hpp"
#include "state/scenes.hpp"

using hb::SceneObject;

// Set by on_create, so it refers to the controller created last.
hb::Ref<Cutter> Cutter::ins;

namespace {

using Member = SceneObject Cutter::*;

// An entry of one of the controller's lists, or the empty handle past its end.
SceneObject entry(const std::vector<SceneObject>& list, int k) {
    // The sign is tested before the cast, because -1 as a std::size_t would be a huge index. Rows
    // holding kNone rely on this to get the empty handle.
    return k >= 0 && static_cast<std::size_t>(k) < list.size() ? list[static_cast<std::size_t>(k)] : SceneObject{};
}

// Both constants are -1 but belong to different columns: this one skips the clearing of
// GroundEquipments, while kNone stands for no slider, implement or arrow.
constexpr int kAllKept = -1;
constexpr int kNone = -1;

// What a level does to one of its own objects while its guidance trigger comes on.
enum class Show { Activate, Deactivate, Destroy, ChaseThePlayer };
// A null object marks an unused slot, so a level with fewer than three steps fills its row with
// {}.
struct ShowStep {
    Show what = Show::Activate;
    Member object = nullptr;
};

// One level of the set-up table. Indices are list indices.
struct LevelRow {
    float limit;             // seconds on the countdown
    int kept_data;           // the `level_Data` entry that stays
    int kept_ground;         // the `GroundEquipments` entry that stays, or kAllKept
    bool harvester_cam_kept; // `HarvesterCam` survives
    int arrow_trigger;       // `ArrowTriggers` entry shown
    std::array<ShowStep, 3> objects;
    Member placed_at; // where the tractor starts, if elsewhere; such a level starts with the lorry hitched
    // Not always the level's own position: level 13 shows entry 6, the same panel as level 7.
    int instruction_panel;
    int slider;       // `Slider` entry shown, or kNone
    bool slider_last; // the slider comes after the implement's zone
    int implement;    // `Arrows` / `EquipmentActivators` entry offered, or kNone
    Member then;      // the object shown last, if any
};

constexpr ShowStep on(Member m) {
    return {Show::Activate, m};
}

// clang-format off
constexpr std::array<LevelRow, 15> kLevels{{
    // limit data ground   harv.  arrow  objects activated                                                                         placed at                          panel slider last   implement then
    {180, 0,  0,        false, 0,  {on(&Cutter::Farms), on(&Cutter::TractorCam), {Show::ChaseThePlayer, &Cutter::Camera}},     nullptr,                           0,  1,     false, 0,     nullptr},
    {180, 1,  1,        false, 1,  {on(&Cutter::TractorCam), on(&Cutter::Farms), {}},                                          nullptr,                           1,  1,     false, 1,     nullptr},
    {160, 2,  kAllKept, false, 2,  {on(&Cutter::rain), on(&Cutter::TractorCam), on(&Cutter::Farms)},                            nullptr,                           2,  1,     false, 2,     nullptr},
    {160, 3,  4,        false, 3,  {on(&Cutter::WheatGreen), on(&Cutter::TractorCam), {}},                                     nullptr,                           3,  0,     false, 4,     nullptr},
    {150, 4,  3,        false, 4,  {on(&Cutter::rain), on(&Cutter::TractorCam), on(&Cutter::WheatLightYellow)},                 nullptr,                           4,  0,     true,  3,     nullptr},
    {150, 5,  6,        false, 5,  {on(&Cutter::rain), on(&Cutter::TractorCam), on(&Cutter::WheatFulLength)},                   nullptr,                           5,  0,     false, 6,     nullptr},
    {150, 6,  5,        false, 6,  {on(&Cutter::Farms), on(&Cutter::TractorCam), {}},                                          nullptr,                           6,  kNone, false, 5,     nullptr},
    {140, 7,  kAllKept, false, 7,  {on(&Cutter::rain), on(&Cutter::WheatGreen), on(&Cutter::TractorCam)},                       &Cutter::TractorLevel8Transform,   7,  kNone, false, kNone, &Cutter::Level8Trigger},
    {120, 8,  5,        false, 6,  {on(&Cutter::Farms), on(&Cutter::TractorCam), {}},                                          nullptr,                           8,  kNone, false, 5,     nullptr},
    {120, 9,  5,        false, 10, {on(&Cutter::TractorCam), {}, {}},                                                           nullptr,                           9,  kNone, false, 5,     nullptr},
    {140, 10, 5,        true,  11, {on(&Cutter::rain), on(&Cutter::TractorCam), {}},                                           nullptr,                           10, kNone, false, 5,     &Cutter::WheatLevel11},
    {120, 11, kAllKept, true,  12, {on(&Cutter::WheatFulLength), on(&Cutter::TractorCam), on(&Cutter::rain)},                   &Cutter::TractorTop,               11, kNone, false, kNone, &Cutter::LevelLogsTrigger},
    {100, 12, 5,        false, 6,  {on(&Cutter::Farms), on(&Cutter::TractorCam), {Show::Deactivate, &Cutter::FarmIndicator}},  nullptr,                           6,  kNone, false, 5,     nullptr},
    {100, 13, kAllKept, true,  12, {on(&Cutter::WheatFulLength), on(&Cutter::TractorCam), {}},                                  &Cutter::TractorLevel14Transform,  13, kNone, false, kNone, &Cutter::LevelLogsTrigger},
    {80,  14, 5,        false, 15, {on(&Cutter::rain), on(&Cutter::TractorCam), {Show::Destroy, &Cutter::WheatLightYellow}},    nullptr,                           14, kNone, false, 5,     nullptr},
}};
// clang-format on

// One implement of the hitching routine, by its index.
struct ImplementRow {
    // The number Attach is given, which is not a list index: implement 1 uses entry 0 of Arrows
    // and AttachBtn, and implement 9 uses AttachBtn entry 8. The lorry is 6 here, but its arrow is
    // entry 5, the value level 7's row holds.
    int index;
    Member mounted;
    Member ground;
    int arrow;         // `Arrows` entry hidden, or kNone
    int attach_btn;    // `AttachBtn` entry hidden
    bool trailer;      // hitched behind the trailer
    bool ground_first; // the cultivator leaves the ground before the trailer shows
};

constexpr std::array<ImplementRow, 7> kImplements{{
    {1, &Cutter::Rower, &Cutter::Rower2, 0, 0, true, true},
    {2, &Cutter::SeedLine, &Cutter::SeedLine2, 1, 1, true, false},
    {3, &Cutter::SeedDrop, &Cutter::SeedDrop2, 2, 2, true, false},
    {4, &Cutter::WaterTank, &Cutter::WaterTank2, 3, 3, true, false},
    {5, &Cutter::PestTank, &Cutter::PestTank2, 4, 4, true, false},
    {6, &Cutter::Lorry, &Cutter::Lorry2, 5, 5, true, false},
    {9, &Cutter::TractorCutter, &Cutter::GroundCutter, kNone, 8, false, false},
}};

// The level trigger that hitching the lorry switches on, by level, tested in this order.
struct LorryRow {
    int level;
    // Swap picks this or simul by the mode saved in the preferences; a null member switches on
    // nothing.
    Member normal;
    Member simul;
};
// No level appears twice, so a level matches one row at most. Keep it so when adding a row,
// because Swap stops at the first match.
constexpr std::array<LorryRow, 7> kLorryTriggers{{
    {14, &Cutter::Level3Trigger, nullptr},
    {7, &Cutter::Level5Trigger, &Cutter::Level5Trigger},
    {9, &Cutter::Level9Trigger, &Cutter::Level9Trigger},
    {11, &Cutter::Level11Trigger, &Cutter::Level11Trigger},
    {10, &Cutter::LevelBaleTrigger, &Cutter::LevelBaleTrigger},
    {13, &Cutter::Level13Trigger, &Cutter::Level13Trigger},
    {15, &Cutter::LevelSackOnceTrigger, &Cutter::LevelLogsTrigger},
}};
// Must equal the lorry's index in kImplements, since Swap compares its argument with it before
// looking for a level trigger.
constexpr int kLorry = 6;

// Searches by index because the numbers jump from 6 to 9. An unlisted number gives null, which
// Swap takes as nothing to do.
const ImplementRow* implement_row(int index) {
    for (const ImplementRow& r : kImplements)
        if (r.index == index) return &r;
    return nullptr;
}

// Volume 1, or 0 when the player keeps the level muted.
void restore_volume() {
    // Pause sets the volume to 0, so it has to be raised again before the saved setting is
    // applied. Only a saved 1 means muted.
    hb::audio_listener().volume = 1;
    if (hb::prefs().get_int(key::Sound) == 1) hb::audio_listener().volume = 0;
}

} // namespace

void Cutter::describe(hb::Describe<Cutter>& d) {
    using hb::Need;
    d.global("startingLvl", &Cutter::startingLvl, false);
    d.field("TractorPosition", &Cutter::TractorPosition, Need::Optional);
    d.field("TractorTop", &Cutter::TractorTop);
    d.field("TractorLevel8Transform", &Cutter::TractorLevel8Transform);
    d.field("TractorLevel14Transform", &Cutter::TractorLevel14Transform);
    // The numbers given with the lists fit the tables' highest entries: ArrowTriggers has 16
    // because level 15 shows entry 15, and AttachBtn 9 because implement 9 hides entry 8. Raise
    // them together with the tables.
    d.list("ArrowTriggers", &Cutter::ArrowTriggers, 16);
    d.list("InstructionPanels", &Cutter::InstructionPanels, 15);
    d.list("Arrows", &Cutter::Arrows, 7);
    d.list("Slider", &Cutter::Slider, 2);
    d.list("AttachBtn", &Cutter::AttachBtn, 9);
    d.list("EquipmentActivators", &Cutter::EquipmentActivators, 7);
    d.list("TractorEquipments", &Cutter::TractorEquipments, 0);
    d.list("GroundEquipments", &Cutter::GroundEquipments, 0);
    d.field("LevelSackOnceTrigger", &Cutter::LevelSackOnceTrigger);
    d.field("DetachBtn", &Cutter::DetachBtn);
    d.field("VolumeOn", &Cutter::VolumeOn, Need::Optional);
    d.field("Volumeoff", &Cutter::Volumeoff, Need::Optional);
    d.field("PausePanel", &Cutter::PausePanel);
    d.field("Trailer", &Cutter::Trailer);
    d.field("Rower", &Cutter::Rower);
    d.field("SeedLine", &Cutter::SeedLine);
    d.field("SeedDrop", &Cutter::SeedDrop);
    d.field("Rower2", &Cutter::Rower2);
    d.field("SeedLine2", &Cutter::SeedLine2);
    d.field("SeedDrop2", &Cutter::SeedDrop2);
    d.field("WaterTank", &Cutter::WaterTank);
    d.field("WaterTank2", &Cutter::WaterTank2);
    d.field("PestTank", &Cutter::PestTank);
    d.field("PestTank2", &Cutter::PestTank2);
    d.field("Lorry", &Cutter::Lorry);
    d.field("Lorry2", &Cutter::Lorry2);
    d.field("FarmStart", &Cutter::FarmStart, Need::Optional);
    d.field("FarmCultivated", &Cutter::FarmCultivated, Need::Optional);
    d.field("FarmSeeded", &Cutter::FarmSeeded, Need::Optional);
    d.field("FarmLined", &Cutter::FarmLined, Need::Optional);
    d.field("Harvester", &Cutter::Harvester, Need::Optional);
    d.field("Camera", &Cutter::Camera);
    d.field("Tractor", &Cutter::Tractor);
    d.field("WheatFulLength", &Cutter::WheatFulLength);
    d.field("WheatHalfCut", &Cutter::WheatHalfCut, Need::Optional);
    d.field("WheatLast", &Cutter::WheatLast, Need::Optional);
    d.field("Level3Trigger", &Cutter::Level3Trigger);
    d.field("Farms", &Cutter::Farms);
    d.field("Level5Trigger", &Cutter::Level5Trigger);
    d.field("Level9Trigger", &Cutter::Level9Trigger);
    d.field("Level13Trigger", &Cutter::Level13Trigger);
    d.field("Level8Trigger", &Cutter::Level8Trigger);
    d.field("WheatGreen", &Cutter::WheatGreen);
    d.field("WheatGreenHalfCut", &Cutter::WheatGreenHalfCut, Need::Optional);
    d.field("LevelFailPanel", &Cutter::LevelFailPanel);
    d.field("FarmShapes2", &Cutter::FarmShapes2, Need::Optional);
    d.field("WheatLightYellow", &Cutter::WheatLightYellow);
    d.field("WheatLightYellowHalfCut", &Cutter::WheatLightYellowHalfCut, Need::Optional);
    d.field("TractorNewPosition", &Cutter::TractorNewPosition, Need::Optional);
    d.field("LevelComplete", &Cutter::LevelComplete);
    d.field("FarmIndicator", &Cutter::FarmIndicator);
    d.field("FarmIndicator2", &Cutter::FarmIndicator2, Need::Optional);
    d.field("HarvesterCam", &Cutter::HarvesterCam);
    d.field("TractorCam", &Cutter::TractorCam);
    d.field("ButtonTrigger", &Cutter::ButtonTrigger);
    d.field("LevelCowBackTrigger", &Cutter::LevelCowBackTrigger, Need::Optional);
    d.field("LevelLogsTrigger", &Cutter::LevelLogsTrigger);
    d.field("TRactorNewAttach", &Cutter::TRactorNewAttach, Need::Optional);
    d.field("TractorGround1", &Cutter::TractorGround1, Need::Optional);
    d.field("TractorGround2", &Cutter::TractorGround2, Need::Optional);
    d.field("LevelTractorTrigger", &Cutter::LevelTractorTrigger, Need::Optional);
    d.field("LevelCompleteTractor2", &Cutter::LevelCompleteTractor2, Need::Optional);
    d.field("TractorCutter", &Cutter::TractorCutter);
    d.field("GroundCutter", &Cutter::GroundCutter);
    d.field("WheatLevel11", &Cutter::WheatLevel11);
    d.field("Thresher", &Cutter::Thresher, Need::Optional);
    d.field("LevelBaleTrigger", &Cutter::LevelBaleTrigger);
    d.field("Level11Trigger", &Cutter::Level11Trigger);
    d.field("rain", &Cutter::rain);
    d.field("time", &Cutter::time);
    d.field("TimeText", &Cutter::TimeText);
    d.list("level_Data", &Cutter::level_Data, 15);
    d.field("isTimer", &Cutter::isTimer);
    d.field("showAds", &Cutter::showAds);
    d.hidden("i", &Cutter::i);
    d.hidden("j", &Cutter::j);
    d.hidden("level", &Cutter::level);
    d.hidden("levelNum", &Cutter::levelNum);
    d.hidden("simul", &Cutter::simul);
    d.field("ScreenFadeObj", &Cutter::ScreenFadeObj);
    d.field("Dummyplayer", &Cutter::Dummyplayer, Need::Optional);
    d.field("LevelNum", &Cutter::LevelNum);
    d.hidden("pausecounter", &Cutter::pausecounter);
    d.global("ins", &Cutter::ins, hb::Ref<Cutter>{});
    d.global("runTimer", &Cutter::runTimer, false);

    d.op("CurrentLevel", &Cutter::CurrentLevel);
    d.op_slider("ArrowVisibility", &Cutter::ArrowVisibility);
    d.op("Detach", &Cutter::Detach);
    d.op_int("InstructionOk", &Cutter::InstructionOk);
    d.op("Restart", &Cutter::Restart);
    d.op("Next", &Cutter::Next);
    d.op("MainMenu", &Cutter::MainMenu);
    d.op("Quit", &Cutter::Quit);
    d.op("Pause", &Cutter::Pause);
    d.op("Back", &Cutter::Back);
    d.op("ChangeControls", &Cutter::ChangeControls);
    d.op("HideScreenFade", &Cutter::HideScreenFade);
}

void Cutter::on_create() {
    ins = this;
    // Shared by all controllers, so it is cleared here: the countdown has to wait until
    // InstructionOk closes the instructions.
    runTimer = false;
    // Pause sets the scale to 0 and neither MainMenu nor Next raises it, so a level begins by
    // setting it back to normal speed.
    hb::set_time_scale(1);
    // The level scene is only entered through the level selection; the load waits for the
    // end of this frame, so the remaining steps still run.
    if (!startingLvl) hb::load_scene(scene::MainMenu);
    // ChangeControls steps on from i, and 0 goes with both flags off. The three are reset together
    // so that the first change leads to the wheel.
    i = 0;
    hb::vehicle_input_settings().steering_wheel = false;
    hb::vehicle_input_settings().tilt = false;
    LevelComplete.deactivate();
    showAds = true;
}

// The set-up comes first because it puts the row's limit into time, which ShowTime then displays
// while the instructions are still open.
void Cutter::on_first_frame() {
    CurrentLevel();
    ShowTime();
}

void Cutter::on_update() {
    // InstructionOk and Back set both flags together and Pause clears both; either one being false
    // holds the countdown.
    if (isTimer && runTimer) Timer();
    // Tested whether or not the countdown runs: a level may start with no time at all.
    if (time <= 0) {
        LevelFailPanel.activate();
        completion::ask_for_interstitial_once(showAds);
        // Switching itself off ends the updates, so the fail panel is not opened again on later
        // frames.
        set_enabled(false);
    }
}

void Cutter::Timer() {
    // The last step can pass zero: 0.01 s left and a frame of 0.02 s give -0.01, which on_update
    // catches in the same frame by testing for zero or less.
    time -= hb::delta_time();
    ShowTime();
}

void Cutter::ShowTime() {
    TimeText.set_text(CountdownText(time));
}

// Removes what belongs to other levels, shows this level's objects, places and releases the
// tractor, and then offers the implement. What is destroyed here does not come back, so another
// level needs the scene loaded again, as Next does.
void Cutter::CurrentLevel() {
    simul = hb::prefs().get_int(key::Simul);
    level = hb::prefs().get_int(key::LevelNumber);
    LevelNum.set_text("Level " + hb::to_decimal(level));
    // Outside 1 to 15 only the label has been written: nothing is destroyed or shown, and time
    // keeps the value it had.
    if (level < 1 || level > static_cast<int>(kLevels.size())) return;
    // Levels count from 1 and rows from 0: level 8 reads kLevels[7], with its limit of 140
    // seconds.
    const LevelRow& row = kLevels[static_cast<std::size_t>(level - 1)];

    // Covers 15 entries whatever the list's length, since entry gives the empty handle past a
    // shorter list's end.
    for (int k = 0; k < 15; ++k)
        if (k != row.kept_data) entry(level_Data, k).destroy();
    time = row.limit;
    if (!row.harvester_cam_kept) HarvesterCam.destroy();

    entry(ArrowTriggers, row.arrow_trigger).activate();
    for (const ShowStep& s : row.objects) {
        // An unused slot has to be skipped, because a null member pointer cannot be followed.
        if (!s.object) continue;
        SceneObject o = this->*s.object;
        switch (s.what) {
        case Show::Activate:
            o.activate();
            break;
        case Show::Deactivate:
            o.deactivate();
            break;
        case Show::Destroy:
            o.destroy();
            break;
        case Show::ChaseThePlayer:
            // The target is looked up by tag when the level starts; only level 1's row asks for
            // this step.
            o.chase_camera().set_target(hb::find_with_tag("Player"));
            break;
        }
    }

    if (row.placed_at) {
        SceneObject at = this->*row.placed_at;
        Tractor.set_position(at.position());
        Tractor.set_rotation(at.rotation());
    }
    // Enabled after the placing above, so that driving and physics begin from the final spot and
    // not from where the scene had the tractor.
    Tractor.vehicle().set_enabled(true);
    Tractor.rigid_body().set_kinematic(false);

    entry(InstructionPanels, row.instruction_panel).activate();
    // Levels 8, 12 and 14 show the lorry directly, without Swap, so no trigger from kLorryTriggers
    // comes on here. Their rows name the trigger to show in `then`.
    if (row.placed_at) {
        Trailer.activate();
        Lorry.activate();
    }
    // Levels 7 to 15 have kNone here, for which entry gives the empty handle.
    if (!row.slider_last) entry(Slider, row.slider).activate();

    // This test is needed because kAllKept is -1, which no index equals: without it the loop would
    // destroy every entry instead of none.
    if (row.kept_ground != kAllKept)
        for (std::size_t k = 0; k < GroundEquipments.size(); ++k)
            if (static_cast<int>(k) != row.kept_ground) GroundEquipments[k].destroy();

    if (row.implement != kNone) {
        // Outside simul mode only the row's own arrow and zone appear. Simul mode opens the zones
        // of all implements and shows no arrow, leaving the choice to the player. A level without
        // an implement opens none in either mode.
        if (simul != 1) {
            entry(Arrows, row.implement).activate();
            entry(EquipmentActivators, row.implement).activate();
        } else {
            for (SceneObject zone : EquipmentActivators)
                zone.activate();
        }
    }

    if (row.slider_last) entry(Slider, row.slider).activate();
    if (row.then) (this->*row.then).activate();
}

void Cutter::ArrowVisibility(hb::Slider slider) {
    // Works in reverse: a slider at 0 shows the arrow and anything above 0 hides it.
    LookAtTargetController11::ShowDirectionalArrow = slider.value() <= 0;
}

// Turns the tractor the way the direction arrow faces. The arrow is looked for below TractorCam,
// and without one the tractor keeps its rotation.
void Cutter::TurnTractorToArrow() {
    hb::Ref<LookAtTargetController11> arrow = TractorCam.find_behaviour_in_children<LookAtTargetController11>(false);
    if (!arrow) return;
    hb::Quat q = arrow->object().rotation();
    // Only the x component goes; the transform keeps the rotation at unit length.
    Tractor.set_rotation({0, q.y, q.z, q.w});
}

// Attach books this as a delayed call, so one hitching turns the tractor twice: here, and after
// the routine's own wait.
void Cutter::HideScreenFade() {
    ScreenFadeObj.deactivate();
    TurnTractorToArrow();
}

// The parameter i is the implement's index and hides the member i, which holds the steering mode.
hb::Routine Cutter::Attach(int i, float delay) {
    // Booked before the wait, so the 2.5 s run from the start of the hitching: with a delay of 2
    // the implement is swapped half a second before the fade lifts. The string has to match the
    // name given in describe.
    call_later("HideScreenFade", 2.5f);
    co_await hb::wait_seconds(delay);
    TurnTractorToArrow();
    // Swap reads simul and levelNum instead of taking them as arguments, so both must be refreshed
    // before it is called.
    simul = hb::prefs().get_int(key::Simul);
    levelNum = hb::prefs().get_int(key::LevelNumber);
    Swap(i);
}

// Replaces the implement on the ground with the one mounted on the tractor, then hides the arrow
// and button that offered it.
void Cutter::Swap(int implement) {
    const ImplementRow* row = implement_row(implement);
    // Leaves before anything is unhitched, so an unlisted number changes nothing.
    if (!row) return;
    bool simul_mode = simul == 1;
    if (simul_mode) {
        // At most one implement is hitched at a time.
        Trailer.deactivate();
        // This brings back the chosen implement's ground object too, so that one has to be hidden
        // after the loop, not before it.
        for (SceneObject o : GroundEquipments)
            o.activate();
        for (SceneObject o : TractorEquipments)
            o.deactivate();
    }

    if (row->ground_first) (this->*row->ground).deactivate();
    // Implement 9 mounts without the trailer, which in simul mode then stays hidden from the reset
    // above.
    if (row->trailer) Trailer.activate();
    (this->*row->mounted).activate();
    if (!row->ground_first) (this->*row->ground).deactivate();
    // Implement 9 has no arrow; its kNone gives the empty handle.
    entry(Arrows, row->arrow).deactivate();
    entry(AttachBtn, row->attach_btn).deactivate();

    if (implement == kLorry)
        for (const LorryRow& l : kLorryTriggers)
            if (l.level == levelNum) {
                // The modes differ for two levels: in simul mode level 15 gets LevelLogsTrigger in
                // place of LevelSackOnceTrigger, and level 14 gets none.
                Member trigger = simul_mode ? l.simul : l.normal;
                if (trigger) (this->*trigger).activate();
                break;
            }

    // Unhitching is offered in simul mode only, where the player may go on to another implement.
    if (simul_mode) DetachBtn.activate();
}

// Makes the same reset as Swap in simul mode and then hides its own button, as nothing is left to
// unhitch.
void Cutter::Detach() {
    Trailer.deactivate();
    for (SceneObject o : GroundEquipments)
        o.activate();
    for (SceneObject o : TractorEquipments)
        o.deactivate();
    DetachBtn.deactivate();
}

void Cutter::InstructionOk(int i) {
    // A wrong index is logged and returns early, so no panel closes and the countdown does not
    // start.
    if (i < 0 || static_cast<std::size_t>(i) >= InstructionPanels.size()) {
        hb::log("Cutter.InstructionOk: there is no instruction panel " + hb::to_decimal(i) + " (the list has " +
                hb::to_decimal(static_cast<int>(InstructionPanels.size())) + ")");
        return;
    }
    InstructionPanels[static_cast<std::size_t>(i)].deactivate();
    // Closing the instructions is what starts the countdown; on_update needs both flags.
    isTimer = true;
    runTimer = true;
}

void Cutter::Restart() {
    hb::set_time_scale(1);
    hb::audio_listener().volume = 1;
    // Loading the scene again brings back what CurrentLevel destroyed. The saved level number is
    // untouched, so the same level is set up.
    hb::load_scene_at(hb::active_scene_build_index());
}

void Cutter::Next() {
    // No upper bound: 16 after the last level sets up nothing. The sum stays an int.
    std::int64_t next = static_cast<std::int64_t>(hb::prefs().get_int(key::LevelNumber)) + 1;
    // The sum is made in 64 bits and then capped, so INT_MAX stays INT_MAX instead of overflowing.
    hb::prefs().set_int(key::LevelNumber, static_cast<int>(std::min<std::int64_t>(next, INT_MAX)));
    // One scene serves all levels, so the new number must be saved before this load: CurrentLevel
    // reads it on the first frame.
    hb::load_scene_at(hb::active_scene_build_index());
}

void Cutter::MainMenu() {
    // The load waits for the end of the frame, so the volume is still restored after this call.
    hb::load_scene(scene::MainMenu);
    restore_volume();
}

void Cutter::Quit() {
    hb::quit_application();
}

void Cutter::Pause() {
    hb::set_time_scale(0);
    completion::ask_for_interstitial();
    isTimer = false;
    runTimer = false;
    // Changes only the listener and not the saved setting, which restore_volume needs later to
    // tell whether the player wanted sound.
    hb::audio_listener().volume = 0;
    PausePanel.activate();
}

void Cutter::Back() {
    hb::set_time_scale(1);
    isTimer = true;
    runTimer = true;
    // Goes through the saved setting instead of writing 1, so a player who muted the game stays
    // muted after a pause.
    restore_volume();
    PausePanel.deactivate();
}

// Steps from keys to wheel to tilt and back to keys. The member i is the mode in use, so each case
// writes the flags of the next one: with i at 1 the wheel is on, and a call switches to tilt and
// sets i to 2. Both flags are written every time, so the old mode is switched off as the new one
// comes on.
void Cutter::ChangeControls() {
    hb::VehicleInputSettings& s = hb::vehicle_input_settings();
    switch (i) {
    case 0:
        s.steering_wheel = true;
        s.tilt = false;
        i = 1;
        break;
    case 1:
        s.steering_wheel = false;
        s.tilt = true;
        i = 2;
        break;
    case 2:
        s.steering_wheel = false;
        s.tilt = false;
        i = 0;
        break;
    // Any other value of i leaves the flags and the mode as they are.
    default:
        break;
    }
}
