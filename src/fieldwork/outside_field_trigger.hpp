#pragma once
// A loading place or a tractor-changing place of levels 7 to 15. When the collider the level
// expects enters (the dispatch table in outside_field_trigger.cpp), the place switches its
// collider off, freezes `Tractor` and fades the screen; behind the fade the load (cows,
// fertilizer, logs, bales, wheat) is put in place or the tractor is changed; the fade clears
// at 3 s, the tractor is released at 5 s together with the next completion zone, and the
// place destroys its own object. A changing place is tagged "TractorChange".
//
// `Delay1` (grain loading) is begun by no operation of the game; the scene may start it by
// name. `Wheat` and `TractorWheat2` may be left empty.
#include <vector>

#include "platform/platform.hpp"

class OutsideFieldTrigger : public hb::Behaviour {
public:
    static void describe(hb::Describe<OutsideFieldTrigger>& d);

    void on_trigger_enter(const hb::TriggerInfo& other) override;

    hb::Animator Anim;
    hb::Animator AnimWheat;
    hb::SceneObject Wheat;
    hb::SceneObject Bales;
    hb::SceneObject Tractor;
    hb::SceneObject LevelCompleteTrig;
    hb::SceneObject LevelCompleteTrig2;
    hb::SceneObject LevelCompleteTrig3;
    hb::SceneObject Cows;
    hb::SceneObject Fertilizer;
    hb::SceneObject GrainDropBtn;
    hb::SceneObject TractorCam; // holds the direction arrow among its descendants
    hb::SceneObject Cam;
    hb::SceneObject Logs;
    hb::SceneObject Arrow1;
    hb::SceneObject Arrow2;
    hb::SceneObject Tractor4wheel;
    hb::SceneObject TractorMain4Wheel;
    hb::SceneObject TractorMainOld;
    hb::ParticleEmitter GrainDrop;
    hb::SceneObject TractorWheat;
    hb::SceneObject TractorWheat2;
    hb::SceneObject ScreenFade;
    hb::SceneObject TractorPosition; // where the changed tractor stands
    std::vector<hb::SceneObject> WheelsTractor1;
    std::vector<hb::SceneObject> WheelsTractor2;

private:
    hb::Routine Delay1();
    hb::Routine Delay2();
    hb::Routine Delay3();
    hb::Routine Delay5();
    hb::Routine Delay6();
    hb::Routine Delay7();
    hb::Routine Delay8();
    hb::Routine Delay9();
    hb::Routine Delay10();
    hb::Routine Delay11();
    // The loading shared by `Delay5`, `Delay7` and `Delay10`.
    hb::Routine Loading(hb::SceneObject load);
};
