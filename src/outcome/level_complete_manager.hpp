#pragma once
// The level's completion manager, present in the level scene for all fifteen levels. It owns
// the HUD root `ui` that every completion hides, the field-patch counter `i` that the field
// patches raise, and the "Start" event of each level load. It completes the patch-counting
// levels: once `i` passes 43 (44 worked patches) it stops the countdown, freezes the vehicles
// it has, waits 0.1 s and shows `LevelCompletePanel`, unlocks and asks for one interstitial.
// It also shows the field markers `FarmIndicators` in the field levels (1 to 6 and 13).
//
// `Harvester`, `Tractor`, `HarvesterCam` and `TractorCam` may be left empty and are then
// skipped. The range of `Slider` is the scene's; completion always takes 44.
#include "platform/platform.hpp"

class LevelCompleteManager : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelCompleteManager>& d);

    void on_first_frame() override;
    void on_update() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::SceneObject LevelCompletePanel;
    hb::SceneObject Farmers;
    hb::SceneObject Harvester;
    hb::SceneObject Tractor;
    hb::SceneObject HarvesterCam;
    hb::SceneObject TractorCam;
    hb::SceneObject ui; // the HUD root
    static int i;       // the field-patch counter, reset on every level load
    hb::Slider Slider;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

public:
    hb::SceneObject FarmIndicators;
    bool once = false; // the interstitial is still to be requested
    hb::SceneObject ratebtn;
    hb::SceneObject ratePanal;
    hb::SceneObject thanksForUrRating;
    hb::SceneObject rating;
    static hb::Ref<LevelCompleteManager> ins;

private:
    bool farmIndicatorHide = false; // the markers have been set for this load

    hb::Routine LevelComplete();
};
