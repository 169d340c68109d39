#pragma once
// The small map of what is left, in the HUD's top right corner under the progress bar: the
// driven vehicle and its heading, the patches still to work (the objects tagged "Left" that
// are active, which the game's `LeftMark` shows), the standing wheat still to work (stalks
// tagged "Wheat" whose material is named "Left...", the tint the game's `WheatLeft` gives
// them; "LeftLast..." once only a few are needed) and the places to go (the zones, gates and
// beacons on the ground, by the renderer's rule for what is drawn: active in the hierarchy,
// renderer on). North is up. The map frames the vehicle with everything it shows, at least
// 40 m across, so it shows the field while there is field work and the route while there is
// a route. Read from the world each frame; it takes no clicks and writes nothing.
#include <optional>
#include <vector>

#include "desktop/ui/canvas_layout.hpp"
#include "engine/core/runtime.hpp"

namespace hb::desktop {

enum class PlaceKind { Zone, Gate };

struct MapPlace {
    Vec3 at;
    float half_width = 0; // metres, across the ground
    Color colour;
    PlaceKind kind = PlaceKind::Zone;
};

struct MapContent {
    bool has_vehicle = false;
    Vec3 vehicle;
    Vec3 heading{0, 0, 1}; // the vehicle's forward on the ground, unit length
    std::vector<Vec3> left;
    std::vector<Vec3> wheat;           // standing stalks still to work
    Color wheat_colour{1, 1, 1, 1};    // their tint
    bool wheat_last = false;           // only a few of them are still needed
    std::vector<MapPlace> places;
    bool empty() const { return left.empty() && wheat.empty() && places.empty(); }
};

// The square of the ground the map shows: centre and half its width, in metres.
struct MapFrame {
    float x = 0, z = 0, half = 20;
};

class MiniMap {
public:
    static constexpr float smallest_half = 20; // metres
    static constexpr float margin = 6;         // metres round what is shown

    // 180 reference pixels square, 10 in from the right, 80 down from the top (under the
    // progress bar and Pause, above the task buttons at the right).
    static Rect rect(const CanvasLayout& layout) { return layout.place(1, 1, -100, -170, 180, 180); }

    static MapContent gather(engine::Runtime& rt, SceneObject vehicle);
    static MapFrame frame_of(const MapContent& content);
    // Where a point of the ground falls on the map's rectangle (x right = east, y down = south).
    static void to_map(const MapFrame& f, const Rect& r, Vec3 p, float& x, float& y);
    // The nearest mark to the vehicle, when no more than `few` patches are left or the
    // wheat's last stalks are tinted as such.
    static std::optional<Vec3> nearest_when_few(const MapContent& content, int few);
};

} // namespace hb::desktop
