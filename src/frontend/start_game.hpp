#pragma once
#include "platform/platform.hpp"

// The splash scene's one behaviour: after four seconds it opens the main menu.
class StartGame : public hb::Behaviour {
public:
    static void describe(hb::Describe<StartGame>& d);

    void on_first_frame() override;

private:
    // Run by the delayed call "Starting".
    void Starting();
};
