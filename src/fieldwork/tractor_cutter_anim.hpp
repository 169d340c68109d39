#pragma once
// The cutter mounted on the tractor, on its trigger volume. The cutter button
// (`TractorCutterDown`) lowers it for good; from then on every stalk (tagged "Wheat") it
// meets is cut and adds 0.02 to `WheatSlider`. Straw drops appear at fixed points of
// progress: element 0 at the 273rd stalk, element 1 at the 522nd, element 2 at completion.
// At 13.823999 (the 692nd stalk) the level is unlocked at once, the tractor's controller is
// switched off (its body stays free), the camera and HUD go, and `Delay` records "Complete",
// stops the countdown, waits 4 s, shows `LevelComplete` and asks for one interstitial.
#include <vector>

#include "platform/platform.hpp"

class TractorCutterAnim : public hb::Behaviour {
public:
    static void describe(hb::Describe<TractorCutterAnim>& d);

    void on_first_frame() override;
    void on_update() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    // The cutter button. There is no way to raise the cutter again.
    void TractorCutterDown();

    hb::Animator anim;
    hb::SceneObject cutter_Button;
    bool lowered = false;   // the cutter is down and cuts
    hb::Slider WheatSlider; // its value is the cut total; its range must reach 13.823999
    std::vector<hb::SceneObject> StrawDrops;
    bool once = false; // the interstitial is still to be requested
    hb::SceneObject LevelComplete;
    hb::SceneObject ButtonActivator; // the zone that offers the cutter button
    hb::SceneObject Tractor;
    hb::SceneObject TractorCam;
    hb::SceneObject Farmer;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

    hb::Routine Delay();
};
