/*
 * Entering the zone maps the stored level number to an entry of Buttons, switches that object on
 * and schedules HideFader, which works on the Cutter found on the first frame.
 */
#include "level/button_activator.hpp"

#include "state/keys.hpp"

void ButtonActivator::describe(hb::Describe<ButtonActivator>& d) {
    d.list("Buttons", &ButtonActivator::Buttons, 3);
    d.hidden("controllerObj", &ButtonActivator::controllerObj);
    d.op("HideFader", &ButtonActivator::HideFader);
}

void ButtonActivator::on_first_frame() {
    controllerObj = hb::find_behaviour<Cutter>();
}

void ButtonActivator::on_trigger_enter(const hb::TriggerInfo&) {
    std::size_t button = 0;
    switch (hb::prefs().get_int(key::LevelNumber)) {
    case 4:
        button = 1;
        break;
    case 5:
        button = 2;
        break;
    case 6:
        button = 0;
        break;
    default:
        return;
    }
    // If the list is too short the button is skipped, but the fade is still lifted.
    if (button < Buttons.size()) Buttons[button].activate();
    call_later("HideFader", 3);
}

void ButtonActivator::HideFader() {
    if (controllerObj) controllerObj->ScreenFadeObj.deactivate();
}
