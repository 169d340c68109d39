/*
 * Groups nearby vertices, moves each to the mean position of its group and keeps the triangles
 * whose corners still lie in three different groups. The far form gets its tolerance from the
 * mesh's bounds and then goes through the same weld. Vertices are moved but never removed, so the
 * surviving triangles keep their original indices.
 */
#include "desktop/draw/distant_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace hb::desktop {

namespace {

float distance2(const float* a, const float* b) {
    float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

} // namespace

DistantMesh DistantMesh::weld(const std::vector<MeshVertexColored>& vertices,
                              const std::vector<std::uint32_t>& indices, float tolerance) {
    DistantMesh out;
    out.vertices = vertices;
    out.detail = tolerance;
    // Greedy: each vertex joins the first group whose first vertex is near enough. The models
    // that get a distant form are a few hundred vertices, so the square cost is nothing.
    std::vector<std::uint32_t> group(vertices.size());
    // Holds the founding vertex of each group. Distances are measured to it and not to the moving
    // mean, so order matters: with tolerance 1 and x at 0, 0.9 and 1.8, the second joins the first
    // but the third founds a new group.
    std::vector<std::uint32_t> firsts;
    float t2 = tolerance * tolerance;
    for (std::uint32_t v = 0; v < vertices.size(); ++v) {
        group[v] = static_cast<std::uint32_t>(firsts.size());
        for (std::uint32_t g = 0; g < firsts.size(); ++g)
            if (distance2(vertices[v].position, vertices[firsts[g]].position) <= t2) {
                group[v] = g;
                break;
            }
        if (group[v] == firsts.size()) firsts.push_back(v);
    }
    std::vector<double> sum(firsts.size() * 3, 0.0);
    std::vector<int> count(firsts.size(), 0);
    for (std::uint32_t v = 0; v < vertices.size(); ++v) {
        for (int k = 0; k < 3; ++k)
            sum[group[v] * 3 + k] += vertices[v].position[k];
        ++count[group[v]];
    }
    // Every group has at least its founder, so the count is never zero here.
    for (std::uint32_t v = 0; v < vertices.size(); ++v)
        for (int k = 0; k < 3; ++k)
            out.vertices[v].position[k] = static_cast<float>(sum[group[v] * 3 + k] / count[group[v]]);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // This test must come before the next one, which uses the indices to look up groups.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        if (group[a] == group[b] || group[b] == group[c] || group[a] == group[c]) continue;
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    return out;
}

DistantMesh DistantMesh::far_off(const std::vector<MeshVertexColored>& vertices,
                                 const std::vector<std::uint32_t>& indices) {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (const MeshVertexColored& v : vertices)
        for (int k = 0; k < 3; ++k)
            lo[k] = std::min(lo[k], v.position[k]), hi[k] = std::max(hi[k], v.position[k]);
    // With no vertices the bounds are still inverted, and squaring their difference would overflow
    // a float.
    float half_diagonal = vertices.empty() ? 0 : std::sqrt(distance2(lo, hi)) * 0.5f;
    return weld(vertices, indices, half_diagonal / 16.0f);
}

} // namespace hb::desktop
