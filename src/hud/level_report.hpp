#pragma once
#include <string>

#include "platform/platform.hpp"

// Fills an end panel's report when the panel first shows: a completion panel says how
// long the job took and how much time was left; the fail panel says why the level failed
// (the first fail cause reported, else the countdown running out).
class LevelReport : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelReport>& d);

    void on_first_frame() override;

    static std::string completed(float used, float left);
    static std::string failed(const std::string& cause, float left);

    hb::TextLabel Report;
    bool failure = false; // the fail panel's report, else the completion panel's
};
