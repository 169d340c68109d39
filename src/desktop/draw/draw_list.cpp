/*
 * Gathers one frame's items in the order they are added, with the node transforms of all posed
 * models packed into one shared array.
 */
#include "desktop/draw/draw_list.hpp"

namespace hb::desktop {

void DrawList::clear() {
    items_.clear();
    poses_.clear();
    objects = 0;
}

void DrawList::add_mesh(engine::MeshKind mesh, const engine::Affine& to_world, Color color, bool shadows) {
    DrawItem& d = items_.emplace_back();
    d.mesh = mesh;
    d.to_world = to_world;
    d.color = color;
    d.shadows = shadows;
}

void DrawList::add_model(DrawModel& model, const engine::Affine& to_world, std::span<const engine::Affine> pose,
                         Color color, bool shadows) {
    DrawItem& d = items_.emplace_back();
    d.model = &model;
    d.to_world = to_world;
    if (!pose.empty()) {
        // An index, not a pointer, since poses_ may move as it grows: after a five-node model, the
        // next pose starts at 5.
        d.pose = static_cast<std::int32_t>(poses_.size());
        poses_.insert(poses_.end(), pose.begin(), pose.end());
    }
    d.color = color;
    d.shadows = shadows;
}

} // namespace hb::desktop
