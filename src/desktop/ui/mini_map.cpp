/*
 * Collects from the world what the small map shows, and works out how to show it. gather() makes
 * one pass over the objects and sorts them into marks, stalks and places; frame_of() fits a square
 * of ground round that content, and to_map() projects points through the square.
 * nearest_when_few() picks a target from the same content. Nothing is kept between calls.
 */
#include "desktop/ui/mini_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hb::desktop {

namespace {

std::optional<PlaceKind> place_kind(const std::string& model) {
    if (model == "zone") return PlaceKind::Zone;
    if (model == "gate" || model == "beacon") return PlaceKind::Gate;
    return std::nullopt;
}

enum class StalkTint : std::uint8_t { None, Left, Last };

// What each material of the scene says of a stalk that wears it.
std::vector<StalkTint> stalk_tints(const std::vector<std::string>& names) {
    // One entry per material, at the material's own index, so a renderer's material id can look
    // its tint up directly.
    std::vector<StalkTint> t(names.size(), StalkTint::None);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The longer prefix goes first, since a "LeftLast" name starts with "Left" too.
        if (names[i].rfind("LeftLast", 0) == 0)
            t[i] = StalkTint::Last;
        else if (names[i].rfind("Left", 0) == 0)
            t[i] = StalkTint::Left;
    }
    return t;
}

} // namespace

MapContent MiniMap::gather(engine::Runtime& rt, SceneObject vehicle) {
    engine::World& world = rt.world();
    MapContent c;
    if (const engine::ObjectData* v = world.get(vehicle); v && world.active_in_hierarchy(vehicle.index())) {
        c.has_vehicle = true;
        c.vehicle = world.world_position(vehicle.index());
        Vec3 f = rotate(world.world_rotation(vehicle.index()), {0, 0, 1});
        float len = std::sqrt(f.x * f.x + f.z * f.z);
        // A vehicle pointing almost straight up or down has no usable direction on the ground; the
        // heading then keeps its default, +z.
        if (len > 1e-4f) c.heading = {f.x / len, 0, f.z / len};
    }
    const auto& colours = rt.assets().material_colors;
    const std::vector<StalkTint> tints = stalk_tints(rt.assets().materials);
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed) continue;
        // A mark is taken by its tag alone and needs no renderer; stalks and places need one that
        // is enabled.
        bool mark = o.tag == "Left";
        StalkTint tint = StalkTint::None;
        std::optional<PlaceKind> kind;
        if (!mark && o.renderer && o.renderer->enabled) {
            std::uint32_t m = o.renderer->material.id;
            if (o.tag == "Wheat" && m < tints.size()) tint = tints[m];
            // A wheat stalk without a tint is still tested as a place by its model.
            if (tint == StalkTint::None) kind = place_kind(o.renderer->model);
        }
        if (!mark && tint == StalkTint::None && !kind) continue;
        if (!world.active_in_hierarchy(i)) continue;
        Vec3 p = world.world_position(i);
        if (mark) {
            c.left.push_back(p);
            continue;
        }
        if (tint != StalkTint::None) {
            c.wheat.push_back(p);
            std::uint32_t m = o.renderer->material.id;
            // All the stalks share one colour on the map, so the last one read decides it.
            if (m < colours.size()) c.wheat_colour = colours[m];
            c.wheat_colour.a = 1;
            if (tint == StalkTint::Last) c.wheat_last = true;
            continue;
        }
        // Past the checks above, the object has an enabled renderer and a kind, so both can be
        // dereferenced here.
        std::uint32_t m = o.renderer->material.id;
        // Material 0 and ids beyond the colour table fall back to a fixed yellow.
        Color col = m != 0 && m < colours.size() ? colours[m] : Color{1, 0.8f, 0.2f, 1};
        col.a = 1;
        Vec3 s = world.world_scale(i);
        c.places.push_back({p, std::max(1.5f, 0.5f * std::fabs(o.renderer->size.x * s.x)), col, *kind});
    }
    return c;
}

MapFrame MiniMap::frame_of(const MapContent& c) {
    // The bounds start inverted, so the first point sets both ends; if they are still inverted at
    // the end, there was nothing to frame and the default square is returned.
    float lo_x = std::numeric_limits<float>::max(), hi_x = -lo_x, lo_z = lo_x, hi_z = -lo_x;
    auto take = [&](Vec3 p) {
        lo_x = std::min(lo_x, p.x);
        hi_x = std::max(hi_x, p.x);
        lo_z = std::min(lo_z, p.z);
        hi_z = std::max(hi_z, p.z);
    };
    if (c.has_vehicle) take(c.vehicle);
    for (Vec3 p : c.left)
        take(p);
    for (Vec3 p : c.wheat)
        take(p);
    for (const MapPlace& p : c.places)
        take(p.at);
    if (lo_x > hi_x) return {};
    MapFrame f;
    f.x = (lo_x + hi_x) * 0.5f;
    f.z = (lo_z + hi_z) * 0.5f;
    // Points spread 100 m by 30 m give 50 + 6 = 56; a spread of 10 m gives 11, which is raised to
    // 20. This floor also keeps to_map() from dividing by zero.
    f.half = std::max(smallest_half, std::max(hi_x - lo_x, hi_z - lo_z) * 0.5f + margin);
    return f;
}

void MiniMap::to_map(const MapFrame& f, const Rect& r, Vec3 p, float& x, float& y) {
    // Window points per metre: a map 180 points wide with a half of 20 gives 4.5.
    float k = r.width() * 0.5f / f.half;
    x = r.centre_x() + (p.x - f.x) * k;
    y = r.centre_y() - (p.z - f.z) * k;
}

std::optional<Vec3> MiniMap::nearest_when_few(const MapContent& c, int few) {
    if (!c.has_vehicle) return std::nullopt;
    // Squared ground distance is enough for comparing, and height is left out.
    auto dist = [&](Vec3 p) { return (p.x - c.vehicle.x) * (p.x - c.vehicle.x) + (p.z - c.vehicle.z) * (p.z - c.vehicle.z); };
    std::optional<Vec3> best;
    auto consider = [&](const std::vector<Vec3>& marks) {
        for (Vec3 p : marks)
            if (!best || dist(p) < dist(*best)) best = p;
    };
    if (!c.left.empty() && static_cast<int>(c.left.size()) <= few) consider(c.left);
    // The limit `few` does not apply to wheat: the tint alone admits the stalks, and then all of
    // them are considered.
    if (c.wheat_last) consider(c.wheat);
    return best;
}

} // namespace hb::desktop
