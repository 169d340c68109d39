#pragma once
// Moves the direction arrow between its places in the two camera views, one move per press
// of the camera-change control. Only the position moves.
#include "platform/platform.hpp"

class CameraChange : public hb::Behaviour {
public:
    static void describe(hb::Describe<CameraChange>& d);

    void ChangePosition();

    hb::SceneObject Arrow;
    hb::SceneObject Position1;
    hb::SceneObject Position2;

private:
    int i = 0; // which place comes next
};
