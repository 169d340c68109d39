/*
 * Looks objects up by slot index in the engine's world and hands back an empty SceneObject when
 * nothing fits. Vehicle searches start from a chase camera's target, button searches from the
 * bindings on each button. Nothing is cached, so an answer reflects the world at the time of the
 * call.
 */
#include "desktop/player/game_controls.hpp"

namespace hb::desktop {

namespace {
SceneObject vehicle_at_or_above(engine::World& world, SceneObject obj) {
    if (!world.get(obj)) return {};
    // Index 0 ends the climb as "no parent". A dead or destroyed object on the way gives up the
    // whole search instead of being skipped.
    for (std::uint32_t i = obj.index(); i != 0; i = world.slot(i).parent) {
        const engine::ObjectData& o = world.slot(i);
        if (!o.alive || o.destroyed) return {};
        if (o.vehicle) return world.handle(i);
    }
    return {};
}
} // namespace

SceneObject GameControls::driven_vehicle(engine::World& world, SceneObject view_camera) {
    const engine::ObjectData* cam = world.get(view_camera);
    if (cam && cam->chase_camera)
        if (SceneObject v = vehicle_at_or_above(world, cam->chase_camera->target)) return v;
    SceneObject last_chase;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        // Later cameras overwrite earlier ones, so the last in world order wins.
        if (!o.destroyed && o.chase_camera && world.active_in_hierarchy(i)) last_chase = world.handle(i);
    }
    if (const engine::ObjectData* c = world.get(last_chase))
        if (SceneObject v = vehicle_at_or_above(world, c->chase_camera->target)) return v;
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (!o.destroyed && o.vehicle && o.vehicle->enabled && world.active_in_hierarchy(i)) return world.handle(i);
    }
    return {};
}

SceneObject GameControls::button_calling(engine::World& world, std::string_view operation) {
    for (std::uint32_t i : world.order()) {
        const engine::ObjectData& o = world.slot(i);
        if (o.destroyed || !o.button || !o.button->interactable || !world.active_in_hierarchy(i)) continue;
        for (const engine::Binding& b : o.button->on_click)
            if (b.operation && b.operation->name == operation) return world.handle(i);
    }
    return {};
}

SceneObject GameControls::pause_button(engine::World& world, bool game_paused) {
    // With no usable "Back" button, a paused game falls through to "Pause".
    if (game_paused)
        if (SceneObject back = button_calling(world, "Back")) return back;
    return button_calling(world, "Pause");
}

} // namespace hb::desktop
