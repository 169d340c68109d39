#pragma once
// A completion zone: a trigger volume with a visible mesh that completes the level when the
// loaded vehicle (a collider tagged "FillTrigger") drives into it. It fires once per load:
// it freezes `Tractor`, switches its own collider and renderer off, shows `nextBtn` in
// level 15, hides the HUD on the next frame, records "Complete", stops the countdown,
// waits 0.1 s, shows `LevelComp`, asks for one interstitial and then unlocks.
//
// `DelayForAnim` (startable by name, for example from an animation event) is an ending that
// first pours the trailer's grain onto the floor: 5 s, then `DelayForAnim2` 10 s later shows
// the panel and unlocks, without an event, a countdown stop or an ad.
#include "platform/platform.hpp"

class LevelCompleteTriggers : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelCompleteTriggers>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::SceneObject Tractor;
    hb::SceneObject LevelComp; // the completion panel
    hb::SceneObject TractorTransform;
    hb::SceneObject Particles;
    hb::SceneObject WrenCam; // the tractor's chase-camera rig
    hb::SceneObject Cam;
    hb::SceneObject WheatFloor;
    hb::SceneObject Farmers;
    hb::SceneObject nextBtn;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

public:
    hb::Animator Anim;
    hb::Animator AnimWheat;
    bool isonce = false; // the interstitial is still to be requested

private:
    hb::Routine Delay();
    hb::Routine LevelComplete();
    hb::Routine DelayForAnim();
    hb::Routine DelayForAnim2();
};
