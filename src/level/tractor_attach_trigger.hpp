#pragma once
// A zone left in the level scene from an earlier way of hitching the trailer. It reacts to
// nothing; its fields stay so that the scene keeps its wiring.
#include "platform/platform.hpp"

class TractorAttachTrigger : public hb::Behaviour {
public:
    static void describe(hb::Describe<TractorAttachTrigger>& d);

    hb::SceneObject TractorPLayer;
    hb::SceneObject Trailer;
    hb::SceneObject TRactorBehind;
    hb::SceneObject AttachButtonTractor;
};
