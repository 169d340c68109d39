/*
 * Builds the unit box, plane, cylinder and sphere that objects scale to their size, centred on the
 * origin and one unit across. build starts from an empty mesh and calls one add method, which
 * appends points through vertex and joins them by the index it returns. Faces wind
 * counter-clockwise seen from outside. Where two surfaces meet at a hard edge, the points are
 * repeated so that each surface has its own normal.
 */
#include "desktop/draw/primitive_mesh.hpp"

#include <cmath>

namespace hb::desktop {

namespace {
constexpr float pi = 3.14159265358979f;
}

PrimitiveMesh PrimitiveMesh::build(engine::MeshKind kind) {
    PrimitiveMesh m;
    switch (kind) {
    case engine::MeshKind::Box:
        m.add_box();
        break;
    case engine::MeshKind::Plane:
        m.add_plane();
        break;
    case engine::MeshKind::Cylinder:
        m.add_cylinder(24);
        break;
    case engine::MeshKind::Sphere:
        m.add_sphere(12, 20);
        break;
    // No kind gives an empty mesh, with neither vertices nor indices.
    case engine::MeshKind::None:
        break;
    }
    return m;
}

std::uint16_t PrimitiveMesh::vertex(Vec3 p, Vec3 n) {
    vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
    // Indices have 16 bits, so a mesh can hold at most 65536 vertices; the largest built here, the
    // sphere, has 13 * 21 = 273.
    return static_cast<std::uint16_t>(vertices.size() - 1);
}

// a, b, c, d counter-clockwise seen from the side the normal points to.
void PrimitiveMesh::quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    // Cut along the diagonal from a to c; both triangles keep the quad's winding.
    indices.insert(indices.end(), {a, b, c, a, c, d});
}

void PrimitiveMesh::add_box() {
    // Each face: its normal and two edge directions whose cross product is the normal.
    const Vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        Vec3 n = f[0], u = f[1], v = f[2];
        // The face lies half a unit out along its normal. For +X the first corner is (0.5, -0.5,
        // 0.5), and the four run round the face from there.
        Vec3 c = n * 0.5f;
        std::uint16_t a = vertex(c - u * 0.5f - v * 0.5f, n);
        std::uint16_t b = vertex(c + u * 0.5f - v * 0.5f, n);
        std::uint16_t cc = vertex(c + u * 0.5f + v * 0.5f, n);
        std::uint16_t d = vertex(c - u * 0.5f + v * 0.5f, n);
        quad(a, b, cc, d);
    }
}

void PrimitiveMesh::add_plane() {
    Vec3 n{0, 1, 0};
    std::uint16_t a = vertex({-0.5f, 0, 0.5f}, n);
    std::uint16_t b = vertex({0.5f, 0, 0.5f}, n);
    std::uint16_t c = vertex({0.5f, 0, -0.5f}, n);
    std::uint16_t d = vertex({-0.5f, 0, -0.5f}, n);
    // One side only, facing up; there is no second face for a view from below.
    quad(a, b, c, d);
}

void PrimitiveMesh::add_cylinder(int segments) {
    auto ring = [&](float y, bool side, Vec3 cap_normal) {
        std::uint16_t first = static_cast<std::uint16_t>(vertices.size());
        // Writes segments + 1 points, the last at the place of the first, so that the loops can
        // use k + 1 without wrapping round.
        for (int k = 0; k <= segments; ++k) {
            float a = 2 * pi * static_cast<float>(k) / static_cast<float>(segments);
            Vec3 radial{std::cos(a), 0, std::sin(a)};
            // On the side the normal points outwards and differs from point to point, which shades
            // it round; on a cap all points share one.
            vertex({radial.x * 0.5f, y, radial.z * 0.5f}, side ? radial : cap_normal);
        }
        return first;
    };
    std::uint16_t bottom = ring(-0.5f, true, {});
    // With 24 segments the bottom ring takes 0 to 24 and the top 25 to 49, so a point and the one
    // above it are 25 apart.
    std::uint16_t top = ring(0.5f, true, {});
    for (int k = 0; k < segments; ++k) {
        auto i = static_cast<std::uint16_t>(k);
        // Angle grows from +X towards +Z, which seen from outside runs right to left.
        quad(static_cast<std::uint16_t>(bottom + i + 1), static_cast<std::uint16_t>(bottom + i),
             static_cast<std::uint16_t>(top + i), static_cast<std::uint16_t>(top + i + 1));
    }
    // The caps need rings of their own, because the side's points at the same places carry outward
    // normals.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? 0.5f : -0.5f;
        Vec3 n{0, cap ? 1.0f : -1.0f, 0};
        std::uint16_t centre = vertex({0, y, 0}, n);
        std::uint16_t edge = ring(y, false, n);
        for (int k = 0; k < segments; ++k) {
            auto a = static_cast<std::uint16_t>(edge + k), b = static_cast<std::uint16_t>(edge + k + 1);
            // The ring runs clockwise seen from above and counter-clockwise from below, so the top
            // cap swaps a and b to face up.
            if (cap)
                indices.insert(indices.end(), {centre, b, a});
            else
                indices.insert(indices.end(), {centre, a, b});
        }
    }
}

void PrimitiveMesh::add_sphere(int stacks, int slices) {
    std::uint16_t first = static_cast<std::uint16_t>(vertices.size());
    for (int s = 0; s <= stacks; ++s) {
        // Runs from 0 at the top pole to pi at the bottom one, so the middle row of 12 stacks, s =
        // 6, is the equator.
        float polar = pi * static_cast<float>(s) / static_cast<float>(stacks);
        for (int k = 0; k <= slices; ++k) {
            float a = 2 * pi * static_cast<float>(k) / static_cast<float>(slices);
            Vec3 n{std::sin(polar) * std::cos(a), std::cos(polar), std::sin(polar) * std::sin(a)};
            // The direction from the centre serves as the normal, and half of it as the point, for
            // a radius of 0.5.
            vertex(n * 0.5f, n);
        }
    }
    // Each row repeats its first point at the end: with 20 slices a row has 21, and at(2, 3) is
    // first + 45.
    int row = slices + 1;
    for (int s = 0; s < stacks; ++s)
        for (int k = 0; k < slices; ++k) {
            auto at = [&](int ss, int kk) { return static_cast<std::uint16_t>(first + ss * row + kk); };
            // Stack s is above stack s + 1; angle k runs right to left seen from outside.
            quad(at(s + 1, k + 1), at(s + 1, k), at(s, k), at(s, k + 1));
        }
}

} // namespace hb::desktop
