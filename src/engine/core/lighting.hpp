#pragma once
// The light of a scene: one sun, a sky gradient the fog takes its colour from, and the
// ambient light from the sky above and the ground below. A scene's `lighting` entry sets it
// (docs/scene-format.md); a scene without one is lit by these values. Rain mixes each colour
// towards its wet one: a grey sky and a dimmer sun.
#include "platform/math.hpp"

namespace hb::engine {

struct SkyLight {
    Vec3 sun_color;      // the sun's light on a face turned to it, linear 0 to 1 a channel
    Vec3 sky_ambient;    // light on faces turned up
    Vec3 ground_ambient; // light on faces turned down
    Vec3 horizon;        // the sky at the horizon; the fog is this colour
    Vec3 zenith;         // the sky straight up
    friend bool operator==(const SkyLight&, const SkyLight&) = default;
};

struct Lighting {
    // Towards the sun (any length but zero; the renderer makes it a unit): high in the sky,
    // behind the usual view's left shoulder.
    Vec3 sun_direction{-0.45f, 0.8f, -0.4f};
    SkyLight clear{{0.92f, 0.88f, 0.78f}, {0.42f, 0.46f, 0.52f}, {0.26f, 0.24f, 0.20f}, {0.78f, 0.86f, 0.93f},
                   {0.36f, 0.58f, 0.86f}};
    SkyLight rain{{0.45f, 0.46f, 0.48f}, {0.40f, 0.42f, 0.45f}, {0.24f, 0.24f, 0.24f}, {0.58f, 0.62f, 0.66f},
                  {0.42f, 0.46f, 0.52f}};
    friend bool operator==(const Lighting&, const Lighting&) = default;
};

} // namespace hb::engine
