// The wheat as it is drawn far off: what the weld leaves out and what it keeps.
#include "desktop/draw/distant_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "desktop/draw/model_library.hpp"
#include "engine/scene/model_file.hpp"

namespace hb::test {
namespace {

using desktop::DistantMesh;
using desktop::MeshVertexColored;

MeshVertexColored at(float x, float y, float z, float sway = 0) {
    return {{x, y, z}, {x, 0, z}, {1, 1, 1, 1}, 1, sway};
}

// A stalk in small: a thin three-sided stem 1 tall (its foot 0.1 wide, its top 0.02) under
// a wide leaf. Vertices 0-2 the foot, 3-5 the top, 6-8 the leaf.
struct Stalk {
    std::vector<MeshVertexColored> vertices{at(0.05f, 0, 0),       at(-0.025f, 0, 0.043f),    at(-0.025f, 0, -0.043f),
                                            at(0.01f, 1, 0, 1),    at(-0.005f, 1, 0.009f, 1), at(-0.005f, 1, -0.009f, 1),
                                            at(0, 1, 0, 1),        at(0.5f, 1.3f, 0, 1),      at(0, 1.3f, 0.5f, 1)};
    std::vector<std::uint32_t> indices{0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 2, 0, 3, 2, 3, 5, 6, 7, 8};
};

TEST(DistantMesh, WeldingDropsWhatItFlattensAndKeepsTheRestAsItWas) {
    Stalk s;
    struct Case {
        float tolerance;
        std::size_t triangles;
        const char* what;
    } cases[] = {
        {0.0f, 7, "no weld: every triangle"},
        {0.03f, 4, "the stem's top and the leaf's corner are one point: the stem tapers to it"},
        {0.2f, 1, "the foot too: the stem is a line and goes, the leaf stays"},
        {2.0f, 0, "all one point: nothing is left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DistantMesh d = DistantMesh::weld(s.vertices, s.indices, c.tolerance);
        EXPECT_EQ(d.indices.size(), c.triangles * 3);
        EXPECT_FLOAT_EQ(d.detail, c.tolerance);
        ASSERT_EQ(d.vertices.size(), s.vertices.size()) << "the same vertices, only moved";
        for (std::size_t v = 0; v < s.vertices.size(); ++v) {
            EXPECT_EQ(d.vertices[v].normal[0], s.vertices[v].normal[0]) << "shaded as before";
            EXPECT_EQ(d.vertices[v].sway, s.vertices[v].sway);
            float moved = std::hypot(d.vertices[v].position[0] - s.vertices[v].position[0],
                                     d.vertices[v].position[1] - s.vertices[v].position[1],
                                     d.vertices[v].position[2] - s.vertices[v].position[2]);
            EXPECT_LE(moved, c.tolerance * 2 + 1e-6f) << "vertex " << v;
        }
        for (std::uint32_t i : d.indices)
            EXPECT_LT(i, s.vertices.size());
    }
    // Welded to where the group stands: the stem's top and the leaf's corner meet at their middle.
    DistantMesh d = DistantMesh::weld(s.vertices, s.indices, 0.03f);
    EXPECT_NEAR(d.vertices[3].position[1], 1, 1e-6f);
    EXPECT_NEAR(d.vertices[3].position[0], d.vertices[6].position[0], 1e-6f);
    EXPECT_NEAR(d.vertices[3].position[0], (0.01f - 0.005f - 0.005f + 0) / 4, 1e-6f);
}

// The shipped wheat far off: a quarter of its triangles or more go, yet every stalk keeps a
// stem down to the ground and its ear up to the top, so a field looks as full from afar.
TEST(DistantMesh, TheShippedWheatKeepsItsStemsAndEarsWithFewerTriangles) {
    namespace fs = std::filesystem;
    std::string error;
    auto file = engine::ModelFile::load(fs::path(HB_ASSETS) / "models", "wheat", error);
    ASSERT_TRUE(file) << error;
    desktop::DrawModel m = desktop::ModelLibrary::build(*file, "wheat");
    ASSERT_EQ(m.parts.size(), 1u);
    const desktop::DrawPart& part = m.parts[0];
    DistantMesh d = DistantMesh::far_off(part.vertices, part.indices);
    EXPECT_LE(d.indices.size() * 4, part.indices.size() * 3);
    EXPECT_GE(d.indices.size() * 2, part.indices.size()) << "no more than half may go";
    // The corners of the stalks' feet on the ground and their tips, each still in a triangle.
    auto ends = [&](const std::vector<MeshVertexColored>& vs, const std::vector<std::uint32_t>& is, bool foot) {
        std::set<std::array<float, 3>> corners;
        for (std::uint32_t i : is) {
            const float* p = vs[i].position;
            if (foot ? p[1] < m.lo.y + 1e-4f : p[1] > m.hi.y - 1e-4f) corners.insert({p[0], p[1], p[2]});
        }
        return corners.size();
    };
    EXPECT_EQ(ends(part.vertices, part.indices, true), 15u) << "five stalks, three corners each";
    EXPECT_EQ(ends(d.vertices, d.indices, true), ends(part.vertices, part.indices, true)) << "every stem reaches the ground";
    EXPECT_EQ(ends(d.vertices, d.indices, false), ends(part.vertices, part.indices, false)) << "every ear its tip";
}

} // namespace
} // namespace hb::test
