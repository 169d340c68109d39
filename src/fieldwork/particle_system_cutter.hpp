#pragma once
// The combine harvester's cutter, on its trigger volume. The cutter button (`CutterAnim`)
// lowers and raises the cutter; while it is lowered every stalk (tagged "Wheat") it meets is
// cut and adds 0.02 to `Slider`. The unloading button (`RotateGrainDropper`) parks and
// freezes the harvester at `HarvesterTransform`, switches to the tractor's camera, pours the
// grain into the trailer 6 s later and releases the tractor 10 s after that, with the
// completion zone `LevelCompleteTrigger` already on.
//
// Level 13 alone completes here, when `Slider` reaches 13.823999: the harvester is frozen,
// the farmers appear and `Delay3` records "Complete", stops the countdown, waits 4 s,
// unlocks and shows `LevelCompletePanel`. It asks for no interstitial (see docs/field-work.md).
#include <vector>

#include "platform/platform.hpp"

class ParticleSystemCutter : public hb::Behaviour {
public:
    static void describe(hb::Describe<ParticleSystemCutter>& d);

    void on_first_frame() override;
    void on_update() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    // The cutter button: lowers a raised cutter, raises a lowered one.
    void CutterAnim();
    // The unloading button.
    void RotateGrainDropper();

    // 0 and 1: the cutter ("Activate", "Stop"); 2: the grain dropper ("Activate").
    std::vector<hb::Animator> anim;
    hb::Animator WheatStart; // the trailer's grain load
    bool Lowered = false;    // the cutter is down and cuts
    bool entering = true;    // the next press lowers the cutter
    bool leaving = false;    // the next press raises it
    hb::ParticleEmitter GrainDrop;
    hb::Slider Slider; // its value is the harvest total; its range must reach 13.823999
    bool once = false;
    hb::SceneObject LevelCompletePanel;
    hb::SceneObject TractorWheat;
    hb::SceneObject HarvesterCam;
    hb::SceneObject TractorCam;
    hb::SceneObject Tractor;
    hb::SceneObject Harvester;
    hb::SceneObject LevelCompleteTrigger;
    hb::SceneObject GrainBtn;
    hb::SceneObject ArrowTrigger;
    hb::SceneObject ThresherBtn;
    hb::SceneObject ArrowIndicator;
    hb::SceneObject HarvesterTransform; // where the harvester parks to unload
    hb::SceneObject Farmers;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

    hb::Routine Delay1();
    hb::Routine Delay2();
    hb::Routine Delay3();
};
