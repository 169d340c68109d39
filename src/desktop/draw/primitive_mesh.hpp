#pragma once
// The unit meshes the renderer draws scaled: each fits the box from -0.5 to 0.5 on every
// axis (the plane lies at y = 0 facing up), so a renderer's size is the full extent of
// its shape. Triangles wind counter-clockwise seen from outside.
#include <cstdint>
#include <vector>

#include "engine/core/components.hpp"

namespace hb::desktop {

struct MeshVertex {
    float position[3];
    float normal[3];
};

class PrimitiveMesh {
public:
    static PrimitiveMesh build(engine::MeshKind kind);

    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;

private:
    void add_box();
    void add_plane();
    void add_cylinder(int segments);
    void add_sphere(int stacks, int slices);
    std::uint16_t vertex(Vec3 p, Vec3 n);
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d);
};

} // namespace hb::desktop
