/*
 * Turns a list of boxes into a glTF JSON text and a binary buffer, joining strings by hand instead
 * of using a JSON library. One pass over the boxes appends vertex and index bytes to the blob
 * while the matching views, accessors, materials and primitives grow as text. A second pass over
 * the nodes, once their children are known, writes meshes, nodes and scene roots. List positions
 * serve as glTF indices throughout, so the order of appending has to stay in step across the
 * lists.
 */
#pragma once
// Small glTF files for the tests: boxes by their corners, in glTF's own frame (+X left),
// one material each, optionally under named nodes, written as NAME.gltf with NAME.bin.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hb::test {

struct GltfBox {
    // Keep lo <= hi on each axis: they are written as the accessor's min and max, and swapping one
    // axis turns the faces inside out. Corners are relative to the node, so its translation moves
    // them.
    float lo[3], hi[3];
    std::string material = "paint";
    float color[4] = {1, 1, 1, 1};
    std::string node = "body"; // the node it hangs from; nodes are made in order of first use
    std::string parent;        // that node's parent ("": a root)
    // Taken, like `parent`, from the first box that names the node; later boxes on that node add
    // geometry and their values are ignored.
    float translation[3] = {0, 0, 0};
};

// Names and the uri go into the JSON unescaped, so they must hold no quotes or backslashes. The
// directory must already exist, as opening the files does not create it.
class GltfWriter {
public:
    // `buffer_uri` is written as the buffer's uri (default NAME.bin); `mode` 4 is triangles.
    static void write(const std::filesystem::path& dir, const std::string& name, const std::vector<GltfBox>& boxes,
                      std::string buffer_uri = "", int mode = 4) {
        std::string meshes, nodes, materials, accessors, views;
        std::vector<std::string> node_names, node_json;
        std::vector<std::vector<int>> children;
        // Finds the box's node by name or makes it, returning its index.
        auto node_index = [&](const GltfBox& b) {
            for (std::size_t k = 0; k < node_names.size(); ++k)
                if (node_names[k] == b.node) return static_cast<int>(k);
            node_names.push_back(b.node);
            children.emplace_back();
            node_json.push_back("");
            int n = static_cast<int>(node_names.size()) - 1;
            // The parent is looked up among the nodes made so far, so a box on the parent must
            // come earlier in the list; otherwise the node ends up a root.
            for (std::size_t k = 0; k < node_names.size(); ++k)
                if (node_names[k] == b.parent) children[k].push_back(n);
            node_json[n] = "\"name\": \"" + b.node + "\", \"translation\": [" + num(b.translation[0]) + ", " +
                           num(b.translation[1]) + ", " + num(b.translation[2]) + "]";
            return n;
        };
        std::size_t bytes = 0;
        std::vector<unsigned char> blob;
        auto push = [&](const void* p, std::size_t n) {
            const auto* c = static_cast<const unsigned char*>(p);
            blob.insert(blob.end(), c, c + n);
            while (blob.size() % 4)
                blob.push_back(0);
        };
        int view_count = 0, accessor_count = 0;
        std::vector<std::string> prims_of_node;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const GltfBox& b = boxes[i];
            int n = node_index(b);
            // Nodes are numbered in order of first use, so this grows by one at most, and by the
            // end each node has an entry.
            if (prims_of_node.size() <= static_cast<std::size_t>(n)) prims_of_node.resize(n + 1);
            float v[8][3];
            // Bits 0, 1 and 2 of the corner number pick hi over lo for x, y and z: corner 5
            // (binary 101) is hi x, lo y, hi z.
            for (int k = 0; k < 8; ++k)
                for (int a = 0; a < 3; ++a)
                    v[k][a] = (k >> a) & 1 ? b.hi[a] : b.lo[a];
            // Twelve triangles, counter-clockwise seen from outside in glTF's frame.
            const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
            std::vector<float> pos;
            std::vector<std::uint16_t> idx;
            for (const auto& f : faces) {
                // Counted within this box, because its accessor starts at its own first vertex: 0,
                // 4, ... 20 for the six faces.
                auto base = static_cast<std::uint16_t>(pos.size() / 3);
                for (int k : f)
                    pos.insert(pos.end(), {v[k][0], v[k][1], v[k][2]});
                // The face tables run clockwise seen from outside, so the last two corners of each
                // triangle are swapped. Face {0, 2, 6, 4} gives 0, 6, 2 and 0, 4, 6, whose normals
                // point to -X.
                idx.insert(idx.end(),
                           {base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 1), base,
                            static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 2)});
            }
            // Offsets are read before each push. A box takes 24 * 12 = 288 bytes of positions and
            // 36 * 2 = 72 of indices, so the second box starts at 360.
            std::size_t pos_at = blob.size();
            push(pos.data(), pos.size() * 4);
            std::size_t idx_at = blob.size();
            push(idx.data(), idx.size() * 2);
            views += std::string(views.empty() ? "" : ",") +
                     "{\"buffer\": 0, \"byteOffset\": " + std::to_string(pos_at) +
                     ", \"byteLength\": " + std::to_string(pos.size() * 4) +
                     "}, {\"buffer\": 0, \"byteOffset\": " + std::to_string(idx_at) +
                     ", \"byteLength\": " + std::to_string(idx.size() * 2) + "}";
            // View and accessor numbers both rise by two per box: positions even, indices odd. The
            // counts are 6 faces * 4 corners and 6 * 2 triangles * 3.
            accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\": " + std::to_string(view_count) +
                         ", \"componentType\": 5126, \"count\": 24, \"type\": \"VEC3\", \"min\": [" + num(b.lo[0]) +
                         ", " + num(b.lo[1]) + ", " + num(b.lo[2]) + "], \"max\": [" + num(b.hi[0]) + ", " +
                         num(b.hi[1]) + ", " + num(b.hi[2]) + "]}, {\"bufferView\": " + std::to_string(view_count + 1) +
                         ", \"componentType\": 5123, \"count\": 36, \"type\": \"SCALAR\"}";
            // Materials are not merged by name; the box's index in the list is its material index.
            materials += std::string(materials.empty() ? "" : ",") + "{\"name\": \"" + b.material +
                         "\", \"pbrMetallicRoughness\": {\"baseColorFactor\": [" + num(b.color[0]) + ", " +
                         num(b.color[1]) + ", " + num(b.color[2]) + ", " + num(b.color[3]) + "]}" +
                         (b.color[3] < 1 ? ", \"alphaMode\": \"BLEND\"" : "") + "}";
            std::string& prims = prims_of_node[n];
            prims += std::string(prims.empty() ? "" : ",") +
                     "{\"attributes\": {\"POSITION\": " + std::to_string(accessor_count) +
                     "}, \"indices\": " + std::to_string(accessor_count + 1) + ", \"material\": " + std::to_string(i) +
                     ", \"mode\": " + std::to_string(mode) + "}";
            view_count += 2;
            accessor_count += 2;
            bytes = blob.size();
        }
        std::string roots;
        // Mesh n belongs to node n, so boxes sharing a node become primitives of one mesh.
        for (std::size_t n = 0; n < node_names.size(); ++n) {
            meshes += std::string(meshes.empty() ? "" : ",") + "{\"primitives\": [" + prims_of_node[n] + "]}";
            std::string kids;
            for (int c : children[n])
                kids += std::string(kids.empty() ? "" : ",") + std::to_string(c);
            nodes += std::string(nodes.empty() ? "" : ",") + "{" + node_json[n] + ", \"mesh\": " + std::to_string(n) +
                     (kids.empty() ? "" : ", \"children\": [" + kids + "]") + "}";
            // A node found in no child list is a root; listing a child as well would place it in
            // the scene twice.
            bool child = false;
            for (const auto& c : children)
                for (int k : c)
                    child = child || k == static_cast<int>(n);
            if (!child) roots += std::string(roots.empty() ? "" : ",") + std::to_string(n);
        }
        // Changes just the reference: the bytes still go to NAME.bin, so a test can point the file
        // at another buffer.
        if (buffer_uri.empty()) buffer_uri = name + ".bin";
        std::ofstream(dir / (name + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
        std::ofstream(dir / (name + ".gltf"))
            << "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [" << roots
            << "]}], \"nodes\": [" << nodes << "], \"meshes\": [" << meshes << "], \"materials\": [" << materials
            << "], \"accessors\": [" << accessors << "], \"bufferViews\": [" << views << "], \"buffers\": [{\"uri\": \""
            << buffer_uri << "\", \"byteLength\": " << bytes << "}]}\n";
    }

private:
    // Six significant digits, so min and max in the JSON can differ slightly from the exact floats
    // in the buffer. Values must be finite, as JSON has no inf or nan.
    static std::string num(float f) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(f));
        return b;
    }
};

} // namespace hb::test
