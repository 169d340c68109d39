/*
 * Turns model files into vertex buffers ready for instancing and keeps the result by name. get
 * looks in the cache, and on a miss loads the file and hands it to build. That walks the nodes
 * twice: first to find which moving node each one hangs from and whether it sways, then to
 * transform each primitive into the frame of its part. encloses_volume stands apart and tests a
 * finished triangle list.
 */
#include "desktop/draw/model_library.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/runtime.hpp"

namespace hb::desktop {

bool encloses_volume(const std::vector<MeshVertexColored>& vertices, const std::vector<std::uint32_t>& indices) {
    // An empty list or a trailing part of a triangle counts as open, which also keeps the reads at
    // t + 1 and t + 2 within bounds.
    if (indices.empty() || indices.size() % 3 != 0) return false;
    std::map<std::array<float, 3>, std::uint32_t> corner_of;
    std::vector<std::uint32_t> corner(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k) {
        const float* p = vertices[k].position;
        // The first vertex at a position gives it the next free number and later ones there get
        // the same number back, so a box with 24 vertices has 8 corners.
        corner[k] =
            corner_of.try_emplace({p[0], p[1], p[2]}, static_cast<std::uint32_t>(corner_of.size())).first->second;
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> crossings; // +1 one way, -1 the other
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            std::uint32_t i = indices[t + e], j = indices[t + (e + 1) % 3];
            if (i >= vertices.size() || j >= vertices.size()) return false;
            std::uint32_t a = corner[i], b = corner[j];
            // An edge whose ends share a position has no length and borders nothing, so it must
            // not count as a crossing.
            if (a == b) continue;
            // For an edge between corners 2 and 5, a triangle running 2 to 5 adds 1 and its
            // neighbour running 5 to 2 takes it away. An edge with one triangle stays at 1 or -1,
            // and so do two neighbours wound against each other, at 2 or -2.
            crossings[{std::min(a, b), std::max(a, b)}] += a < b ? 1 : -1;
        }
    return std::all_of(crossings.begin(), crossings.end(), [](const auto& c) { return c.second == 0; });
}

DrawModel ModelLibrary::build(const engine::ModelFile& file, const std::string& name) {
    DrawModel m;
    m.name = name;
    m.lo = file.lo;
    m.hi = file.hi;
    m.triangles = file.triangles;
    // The moving node each node hangs from (itself when it moves), or -1.
    std::vector<int> mover(file.nodes.size(), -1);
    std::vector<char> swaying(file.nodes.size(), 0);
    m.nodes.resize(file.nodes.size());
    // The loop relies on a parent standing before its children in the file's list, because it
    // reads the parent's swaying and mover entries as already settled.
    for (std::size_t n = 0; n < file.nodes.size(); ++n) {
        const engine::ModelNode& fn = file.nodes[n];
        DrawNode& d = m.nodes[n];
        d.parent = fn.parent;
        d.local = fn.local;
        d.motion = node_motion(fn.name);
        swaying[n] = node_sways(fn.name) || (fn.parent >= 0 && swaying[fn.parent]);
        m.sways = m.sways || swaying[n];
        if (d.motion != NodeMotion::None) {
            mover[n] = static_cast<int>(n);
            m.moves = true;
        } else if (fn.parent >= 0) {
            // A still node takes over its parent's mover, so a hub cap under a wheel turns with
            // it; with no mover above, -1 is passed down.
            mover[n] = mover[fn.parent];
        }
        // A wheel's radius: how far its geometry reaches from its own x axis (the axle).
        for (int pi : fn.primitives)
            for (const Vec3& p : file.primitives[pi].positions)
                d.radius = std::max(d.radius, std::sqrt(p.y * p.y + p.z * p.z));
    }
    // Parts: (mover, blended) -> vertices. Baked nodes go into the model's frame; a moving
    // node's and its still descendants' into the mover's frame.
    std::map<std::pair<int, bool>, DrawPart> parts;
    float height = m.hi.y - m.lo.y;
    for (std::size_t n = 0; n < file.nodes.size(); ++n) {
        int mv = mover[n];
        engine::Affine to_model = file.rest_to_model(static_cast<int>(n));
        engine::Affine to_frame = to_model;
        if (mv >= 0) {
            // From the node to its mover: the rest chain below the mover.
            engine::Affine a;
            // Multiplies from the node upwards and stops before the mover, whose own transform
            // stays out. For node 7 under 6 under mover 4 this gives local(6) * local(7); for the
            // mover itself the loop does not run.
            for (int k = static_cast<int>(n); k != mv; k = file.nodes[k].parent)
                a = file.nodes[k].local * a;
            to_frame = a;
        }
        for (int pi : file.nodes[n].primitives) {
            const engine::ModelPrimitive& p = file.primitives[pi];
            // Created at its first primitive. The map's order puts the baked parts (-1) first and,
            // for each node, opaque before blended.
            DrawPart& part = parts[{mv, p.blended}];
            part.node = mv;
            part.blended = p.blended;
            // A primitive's indices count from its own first vertex: with 100 vertices already in
            // the part, index 3 becomes 103.
            auto base = static_cast<std::uint32_t>(part.vertices.size());
            for (std::size_t k = 0; k < p.positions.size(); ++k) {
                Vec3 v = to_frame.apply(p.positions[k]);
                Vec3 nn = to_frame.apply_direction(p.normals[k]);
                float l = length(nn);
                // Scale in the transform changes a normal's length, so it is brought back to 1; a
                // zero normal is left as it is rather than divided by zero.
                if (l > 0) nn = nn * (1 / l);
                float sway = 0;
                // Measured in the model's frame even when the vertex is stored in a mover's, so
                // that all parts bend by one scale. With the foot at 0 and a height of 2, a vertex
                // at 0.5 gets 0.25. A flat model would divide by zero and keeps 0.
                if (swaying[n] && height > 1e-6f)
                    sway = std::clamp((to_model.apply(p.positions[k]).y - m.lo.y) / height, 0.0f, 1.0f);
                part.vertices.push_back({{v.x, v.y, v.z},
                                         {nn.x, nn.y, nn.z},
                                         {p.color.r, p.color.g, p.color.b, p.color.a},
                                         p.paint ? 1.0f : 0.0f,
                                         sway,
                                         p.beam ? 1.0f : 0.0f});
            }
            for (std::uint32_t i : p.indices)
                part.indices.push_back(base + i);
        }
    }
    for (auto& [key, part] : parts)
        m.parts.push_back(std::move(part));
    return m;
}

DrawModel* ModelLibrary::get(const std::string& name, engine::Runtime& rt) {
    auto it = models_.find(name);
    // A null entry is a hit too: a model that failed is not read again.
    if (it != models_.end()) return it->second.get();
    std::string error;
    std::unique_ptr<DrawModel> model;
    if (auto file = engine::ModelFile::load(dir_, name, error))
        model = std::make_unique<DrawModel>(build(*file, name));
    else
        rt.log("Model '" + name + "' couldn't be loaded: " + error + "; its renderers draw their mesh");
    // Stores failures as null as well, which keeps the log to one line per name. The map owns the
    // model through a pointer, so the address handed out holds while other models are added.
    return models_.emplace(name, std::move(model)).first->second.get();
}

} // namespace hb::desktop
