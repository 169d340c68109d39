#pragma once
// The zone that, in levels 4 to 6, shows the level's action button once hitching has
// started (the controller's `ButtonTrigger`), and lifts the screen fade 3 s later.
// `Buttons`: entry 1 is level 4's button, entry 2 level 5's, entry 0 level 6's.
#include <vector>

#include "level/cutter.hpp"
#include "platform/platform.hpp"

class ButtonActivator : public hb::Behaviour {
public:
    static void describe(hb::Describe<ButtonActivator>& d);

    void on_first_frame() override;
    void on_trigger_enter(const hb::TriggerInfo& other) override;
    // Run only as the delayed call "HideFader".
    void HideFader();

    std::vector<hb::SceneObject> Buttons;

private:
    hb::Ref<Cutter> controllerObj;
};
