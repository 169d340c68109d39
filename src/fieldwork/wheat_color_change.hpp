#pragma once
// The spraying task, on the trigger volume the tractor carries over the wheat. Once the spray
// button (`StartSpray`) is pressed, every stalk (tagged "Wheat") that enters takes the
// sprayed material `Mat`, once, and adds 0.02 to the total shown on `Slider`. At 13.823999
// (the 692nd stalk) the tractor is frozen, the farmers appear, the tractor camera and the
// HUD go, and `Delay3` records "Complete", stops the countdown, waits 0.1 s, shows
// `LevelComplete`, unlocks and asks for one interstitial.
#include "platform/platform.hpp"

class WheatColorChange : public hb::Behaviour {
public:
    static void describe(hb::Describe<WheatColorChange>& d);

    void on_first_frame() override;
    void on_update() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;

    // The spray button: spray on, effect shown, button hidden.
    void StartSpray();

private:
    hb::Renderer rend; // the stalk sprayed last

public:
    hb::SceneObject LevelComplete;
    hb::SceneObject Farmers;
    hb::SceneObject Tractor;
    hb::SceneObject TractorCam;
    hb::Material Mat; // the sprayed look

private:
    bool spray = false;

public:
    hb::SceneObject Spray;
    hb::SceneObject spraybtn;

private:
    float WheatSprayed = 0; // progress total

public:
    hb::Slider Slider;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

public:
    bool once = false; // the interstitial is still to be requested

private:
    hb::Routine Delay3();
};
