#pragma once
// The level controller of "Level1", the one scene that hosts all fifteen levels. It turns
// the scene into the stored level (the set-up table in cutter.cpp), runs the countdown and
// fails the level when it runs out, serves the in-level buttons (pause, resume, restart,
// next, main menu, quit, steering modes, the instruction panels' OK) and hitches implements
// to the tractor behind a full-screen fade.
//
// Scene fields that matter: `time` (seconds left, replaced by the level's limit on the
// first frame), `level_Data` (per-level content, at least 15), `ArrowTriggers` (at least 16),
// `InstructionPanels` (at least 15), `Arrows` and `EquipmentActivators` (at least 7 each,
// entry k belonging to implement k + 1), `AttachBtn` (at least 9), `Slider` (at least 2),
// and the ground and mounted copies of the seven implements.
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "state/level_controller.hpp"

class Cutter : public LevelController {
public:
    static void describe(hb::Describe<Cutter>& d);

    void on_create() override;
    void on_first_frame() override;
    void on_update() override;

    void CurrentLevel();
    void ArrowVisibility(hb::Slider slider);
    // The hitching routine; the attach zone that starts it owns it.
    hb::Routine Attach(int i, float delay);
    void Detach();
    void InstructionOk(int i);
    void Restart();
    void Next();
    void MainMenu();
    void Quit();
    void Pause();
    void Back();
    void ChangeControls();

    float time_left() const override { return time; }
    void add_time(float seconds) override { time += seconds; }
    bool timed() const override { return isTimer; }
    void show_fail_panel() override { LevelFailPanel.activate(); }

    hb::SceneObject TractorPosition;
    hb::SceneObject TractorTop;
    hb::SceneObject TractorLevel8Transform;
    hb::SceneObject TractorLevel14Transform;
    std::vector<hb::SceneObject> ArrowTriggers;
    std::vector<hb::SceneObject> InstructionPanels;
    std::vector<hb::SceneObject> Arrows;
    std::vector<hb::SceneObject> Slider;
    std::vector<hb::SceneObject> AttachBtn;
    std::vector<hb::SceneObject> EquipmentActivators;
    std::vector<hb::SceneObject> TractorEquipments;
    std::vector<hb::SceneObject> GroundEquipments;
    hb::SceneObject LevelSackOnceTrigger;
    hb::SceneObject DetachBtn;
    hb::SceneObject VolumeOn;
    hb::SceneObject Volumeoff;
    hb::SceneObject PausePanel;
    hb::SceneObject Trailer;
    hb::SceneObject Rower;
    hb::SceneObject SeedLine;
    hb::SceneObject SeedDrop;
    hb::SceneObject Rower2;
    hb::SceneObject SeedLine2;
    hb::SceneObject SeedDrop2;
    hb::SceneObject WaterTank;
    hb::SceneObject WaterTank2;
    hb::SceneObject PestTank;
    hb::SceneObject PestTank2;
    hb::SceneObject Lorry;
    hb::SceneObject Lorry2;
    hb::SceneObject FarmStart;
    hb::SceneObject FarmCultivated;
    hb::SceneObject FarmSeeded;
    hb::SceneObject FarmLined;
    hb::SceneObject Harvester;
    hb::SceneObject Camera;
    hb::SceneObject Tractor;
    hb::SceneObject WheatFulLength;
    hb::SceneObject WheatHalfCut;
    hb::SceneObject WheatLast;
    hb::SceneObject Level3Trigger;
    hb::SceneObject Farms;
    hb::SceneObject Level5Trigger;
    hb::SceneObject Level9Trigger;
    hb::SceneObject Level13Trigger;
    hb::SceneObject Level8Trigger;
    hb::SceneObject WheatGreen;
    hb::SceneObject WheatGreenHalfCut;
    hb::SceneObject LevelFailPanel;
    hb::SceneObject FarmShapes2;
    hb::SceneObject WheatLightYellow;
    hb::SceneObject WheatLightYellowHalfCut;
    hb::SceneObject TractorNewPosition;
    hb::SceneObject LevelComplete;
    hb::SceneObject FarmIndicator;
    hb::SceneObject FarmIndicator2;
    hb::SceneObject HarvesterCam;
    hb::SceneObject TractorCam;
    hb::SceneObject ButtonTrigger;
    hb::SceneObject LevelCowBackTrigger;
    hb::SceneObject LevelLogsTrigger;
    hb::SceneObject TRactorNewAttach;
    hb::SceneObject TractorGround1;
    hb::SceneObject TractorGround2;
    hb::SceneObject LevelTractorTrigger;
    hb::SceneObject LevelCompleteTractor2;
    hb::SceneObject TractorCutter;
    hb::SceneObject GroundCutter;
    hb::SceneObject WheatLevel11;
    hb::SceneObject Thresher;
    hb::SceneObject LevelBaleTrigger;
    hb::SceneObject Level11Trigger;
    hb::SceneObject rain;
    float time = 0; // seconds left on the countdown
    hb::TextLabel TimeText;
    std::vector<hb::SceneObject> level_Data;
    bool isTimer = false;
    bool showAds = false;

private:
    int i = 0; // steering-mode step of ChangeControls: 0, 1 or 2
    int j = 0;
    int level = 0;
    int levelNum = 0;
    int simul = 0;

public:
    hb::SceneObject ScreenFadeObj;
    hb::SceneObject Dummyplayer;
    hb::TextLabel LevelNum;

private:
    int pausecounter = 0;

public:
    static hb::Ref<Cutter> ins;

private:
    // Run only as the delayed call "HideScreenFade" of the hitching routine.
    void HideScreenFade();
    void Timer();
    void ShowTime();
    // Turns the tractor the way the direction arrow on `TractorCam` points.
    void TurnTractorToArrow();
    void Swap(int implement);
};
