#pragma once
// The threshing task, on the thresher's arrival zone. The tractor's hitch ("Attach") arriving
// places the tractor at `ThresherTransform`, makes its body kinematic for the rest of the
// level and switches to the close camera `Camera2`. Then three piles are each carried by the
// farmhand (walk button, 8 s) and threshed (thresher button: 9, 7 and 11 s for the three
// piles), and three bales are pressed, one per press of the bale button, each lowering the
// heap `WHeat1` by 0.95. The third bale begins `LevelCompleteFunc`: "Complete", countdown
// stopped, 1 s, close camera off and farmers on, 0.1 s, `LevelComplete`, unlock, one
// interstitial. A collider tagged "Front" shows the reverse-only hint until any collider
// leaves the zone.
#include <vector>

#include "platform/platform.hpp"

class ThresherControl : public hb::Behaviour {
public:
    static void describe(hb::Describe<ThresherControl>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;
    void on_trigger_exit(const hb::TriggerInfo& other) override;

    // The three buttons of the task.
    void StartWalking();
    void StartThressher();
    void SpawnBails();

    hb::SceneObject Farmers;
    hb::SceneObject ReverseOnly;
    hb::SceneObject Arrow;
    hb::SceneObject LevelComplete;
    hb::SceneObject Man;
    hb::SceneObject WHeat1; // the threshed heap, with an animator; sinks as bales are made
    hb::SceneObject Wheat2;
    hb::SceneObject Particle1;
    hb::SceneObject Particle2;
    hb::SceneObject HandWheet;
    hb::SceneObject FloorWheet;
    hb::SceneObject FloorWheet2;
    hb::SceneObject FloorWheet3;
    hb::SceneObject Tractor;
    hb::SceneObject Shaft;
    hb::SceneObject UpperShaft;
    hb::SceneObject CameraMain;
    hb::SceneObject Camera2;
    hb::SceneObject ButtonWalk;
    hb::SceneObject ButtonStartThresser;
    hb::SceneObject ButtonSpawnBails;
    hb::SceneObject ThresherTransform; // where the tractor stands while threshing
    hb::Animator ManAnim;
    hb::Animator ShaftAnim;
    hb::Animator UpperShaftAnim;
    hb::Animator CameraAnim;
    std::vector<hb::SceneObject> Strawbale;

private:
    int LevelNumber = 0;
    int LevelToBe = 0;

public:
    bool once = false; // the interstitial is still to be requested

private:
    int i = 0; // piles threshed: 0 to 2 while piles remain, 3 when all are done
    int j = 0; // bales shown: 0, 1, 2 (stays 2 after the third)

    hb::Routine Delay();
    hb::Routine Delay2();
    hb::Routine LevelCompleteFunc();
    void LowerHeap();
};
