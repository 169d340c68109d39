#pragma once
// Holds the field's materials for the scene; the game never calls it.
#include <vector>

#include "platform/platform.hpp"

class ColorManager : public hb::Behaviour {
public:
    static void describe(hb::Describe<ColorManager>& d);

private:
    hb::Renderer rend;

public:
    std::vector<hb::Material> Mat;
};
