#pragma once
#include "platform/platform.hpp"

// Only one level manager lives in the process: the first survives every scene load, and a
// copy that a later scene brings along removes its own object as it is created.
class LevelManager : public hb::Behaviour {
public:
    static void describe(hb::Describe<LevelManager>& d);

    void on_create() override;

    bool isLevel = false;

    static hb::Ref<LevelManager> instance;
};
