#pragma once
#include <string>

#include "platform/platform.hpp"

// Keeps the account of one level for its end panels: the seconds of countdown used (a
// stop watch's bonus is time given, not time used) and why the level was failed, as the
// first fail cause reported it. It only reads the level controller's countdown.
class LevelClock : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelClock>& d);

    void on_create() override;
    void on_update() override;

    // A fail place reports why it fails the level; the first report stands.
    void note_failure(const std::string& why);

    float used = 0;    // seconds of countdown used so far
    std::string cause; // empty until a fail place reports

    static hb::Ref<LevelClock> ins;

private:
    float last_ = 0;
    bool seen_ = false;
};
