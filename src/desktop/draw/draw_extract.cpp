/*
 * Turns the world's enabled, active renderers into entries of a draw list that is cleared first.
 * Each object is drawn as its model when the library supplies one, otherwise as its built-in mesh.
 * A model is fitted to the renderer's size, and one with moving nodes is also posed from its
 * vehicle's steering and emitting particles. The pose state outlives a call and is advanced by the
 * clock's delta on each extraction.
 */
#include "desktop/draw/draw_extract.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {

// The vehicle an object belongs to: itself or its nearest ancestor with a vehicle.
const engine::VehicleData* vehicle_of(engine::World& world, std::uint32_t index, std::uint32_t& owner) {
    // Index 0 ends the climb, so it stands for no parent. The owner is written only when a vehicle
    // is found.
    for (std::uint32_t k = index; k != 0; k = world.slot(k).parent) {
        const engine::ObjectData& o = world.slot(k);
        if (o.vehicle) {
            owner = k;
            return &*o.vehicle;
        }
    }
    return nullptr;
}

// Searches the object itself and its whole subtree; a playing emitter counts only while its object
// is active in the hierarchy.
bool emitting_below(engine::World& world, std::uint32_t index) {
    const engine::ObjectData& o = world.slot(index);
    if (o.particles && o.particles->playing && world.active_in_hierarchy(index)) return true;
    return std::any_of(o.children.begin(), o.children.end(), [&](std::uint32_t c) { return emitting_below(world, c); });
}

} // namespace

void DrawExtract::extract(engine::Runtime& rt, DrawList& out) {
    out.clear();
    out.lighting = rt.assets().lighting;
    // Wrapping at an hour keeps the float fine enough for smooth motion in long sessions; the
    // value drops back to 0 at each wrap.
    out.time = static_cast<float>(std::fmod(rt.clock().game_time, 3600.0));
    engine::World& world = rt.world();
    const auto& colors = rt.assets().material_colors;
    out.objects = 0;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !o.renderer || !o.renderer->enabled) continue;
        const engine::RendererData& r = *o.renderer;
        if (r.mesh == engine::MeshKind::None && r.model.empty()) continue;
        if (!world.active_in_hierarchy(i)) continue;
        Vec3 ws = world.world_scale(i);
        // Skips what is flattened to nothing along an axis. The absolute values let mirrored
        // objects with a negative scale through.
        if (std::fabs(ws.x * r.size.x) < 1e-6f || std::fabs(ws.y * r.size.y) < 1e-6f ||
            std::fabs(ws.z * r.size.z) < 1e-6f)
            continue;
        std::uint32_t mat = r.material.id;
        // Material 0 or an id past the table gets light grey.
        Color c = mat != 0 && mat < colors.size() ? colors[mat] : Color{0.8f, 0.8f, 0.8f, 1};
        Vec3 p = world.world_position(i);
        Quat q = world.world_rotation(i);
        if (r.offset.x != 0 || r.offset.y != 0 || r.offset.z != 0)
            p = p + rotate(q, {r.offset.x * ws.x, r.offset.y * ws.y, r.offset.z * ws.z});
        if (!r.model.empty()) {
            // When no model is returned, control falls through to the mesh below, and an object
            // with no mesh either is neither drawn nor counted.
            if (DrawModel* model = models_.get(r.model, rt)) {
                add_model(rt, i, *model, r, engine::Affine::from_trs(p, q, ws), ws, c, out);
                ++out.objects;
                continue;
            }
        }
        if (r.mesh == engine::MeshKind::None) continue;
        // The size goes into the scale here, while the model path leaves it out because the fit
        // applies it.
        out.add_mesh(r.mesh, engine::Affine::from_trs(p, q, {ws.x * r.size.x, ws.y * r.size.y, ws.z * r.size.z}), c,
                     r.shadows);
        ++out.objects;
    }
}

void DrawExtract::add_model(engine::Runtime& rt, std::uint32_t index, DrawModel& model, const engine::RendererData& r,
                            const engine::Affine& object, Vec3 object_scale, Color c, DrawList& out) {
    engine::World& world = rt.world();
    // The fit: the model's bounds into the renderer's size (docs/scene-format.md, "Models").
    Vec3 e = model.hi - model.lo;
    // An axis on which the model is practically flat keeps a ratio of 1, which avoids dividing by
    // almost zero.
    auto ratio = [](float size, float extent) { return extent > 1e-4f ? size / extent : 1.0f; };
    Vec3 f{ratio(r.size.x, e.x), ratio(r.size.y, e.y), ratio(r.size.z, e.z)};
    Vec3 centre = (model.lo + model.hi) * 0.5f;
    Vec3 shift{-centre.x * f.x, -centre.y * f.y, -centre.z * f.z};
    if (r.fit == engine::ModelFit::Base) {
        // Height follows the mean of the two horizontal ratios and the model's bottom rests on the
        // bottom of the size box. With ratios 1 and 2, a model from y 0 to 3 in a box of height 2
        // gets 1.5 and spans -1 to 3.5, past the box's top at 1.
        f.y = (f.x + f.z) * 0.5f;
        shift.y = -model.lo.y * f.y - r.size.y * 0.5f;
    }
    engine::Affine fit;
    fit.m = {f.x, 0, 0, shift.x, 0, f.y, 0, shift.y, 0, 0, f.z, shift.z};
    engine::Affine to_world = object * fit;

    if (!model.moves) {
        if (!model.told_still) {
            std::uint32_t owner = 0;
            // Only the object that carries the vehicle itself triggers the message, once per
            // model, so still parts below a vehicle stay quiet.
            if (vehicle_of(world, index, owner) && owner == index) {
                rt.log("Model '" + model.name + "' has no wheel, steer, reel or pipe nodes; '" + world.slot(index).name +
                       "' is drawn still");
                model.told_still = true;
            }
        }
        out.add_model(model, to_world, {}, c, r.shadows);
        return;
    }
    std::uint32_t owner = 0;
    const engine::VehicleData* v = vehicle_of(world, index, owner);
    SceneObject h = world.handle(index);
    Vec3 forward = object.apply_direction({0, 0, 1});
    float fl = length(forward);
    forward = fl > 0 ? forward * (1 / fl) : Vec3{0, 0, 1};
    // Without a vehicle the owner stays 0, so the check on v must come before the particle search.
    const PoseAngles& angles =
        pose_.advance(index, h.generation(), rt.clock().delta, world.world_position(index), forward, v ? v->steer : 0,
                      v ? v->params.max_steer_degrees : 0, v && emitting_below(world, owner));
    node_scratch_.assign(model.nodes.size(), engine::Affine{});
    // Brings node radii to their size in the world: a radius of 0.5 with a fit of 2 and an object
    // scale of 1.5 is drawn as 1.5.
    float drawn = std::fabs(f.y * object_scale.y);
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const DrawNode& d = model.nodes[n];
        engine::Affine local = d.local;
        float a = ModelPose::angle(angles, d.motion, d.radius * drawn);
        // Multiplying on the right turns the node about its own origin before its local transform
        // places it.
        if (d.motion == NodeMotion::Wheel || d.motion == NodeMotion::Reel)
            local = local * engine::Affine::rotation_x(a);
        else if (d.motion == NodeMotion::Steer || d.motion == NodeMotion::Pipe)
            local = local * engine::Affine::rotation_y(a);
        // A parent has to precede its children in the node list, because a later one would still
        // be the identity here.
        node_scratch_[n] = d.parent >= 0 ? node_scratch_[d.parent] * local : local;
    }
    out.add_model(model, to_world, node_scratch_, c, r.shadows);
}

} // namespace hb::desktop
