#pragma once
// A mesh as it is drawn far off, where its finest detail is under a pixel: vertices closer
// than a tolerance are welded to where their group stands, and the triangles that the weld
// flattens are left out (a wheat stalk's thin stem and the narrow foot of its ear go; the
// ear stays). Each vertex keeps its own normal, colour and sway, so what is left is shaded
// as before.
#include <cstdint>
#include <vector>

#include "desktop/draw/model_library.hpp"

namespace hb::desktop {

class DistantMesh {
public:
    // `tolerance`: in the mesh's own units; vertices within it of their group's first are one.
    static DistantMesh weld(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices,
                            float tolerance);
    // The weld the renderer uses: a sixteenth of the half diagonal of the mesh's bounds (on
    // the wheat, the tops of its stems and the feet of its ears, never the stems' feet).
    static DistantMesh far_off(const std::vector<MeshVertexColored>& vertices,
                               const std::vector<std::uint32_t>& indices);

    std::vector<MeshVertexColored> vertices; // as many as given, in the same order
    std::vector<std::uint32_t> indices;
    float detail = 0; // the tolerance it was welded with
};

} // namespace hb::desktop
