/*
 * Checks how models get their moving parts and how things out of sight are culled. Node names
 * decide the motion, ModelPose turns an object's travel, steering and unloading into angles over
 * successive calls, and ModelLibrary bakes a loaded file into parts that either stand still, carry
 * a node to move, or sway by vertex. The library tests write small glTF files, load them and build
 * from the result, so they cover the path from file to parts. The last tests take meshes and
 * spheres directly and need no files.
 */
#include "desktop/draw/model_pose.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "desktop/draw/cull_volumes.hpp"
#include "desktop/draw/model_library.hpp"
#include "desktop/draw/primitive_mesh.hpp"
#include "support/gltf_writer.hpp"
#include "support/scratch_name.hpp"

namespace hb::test {
namespace {

using desktop::ModelPose;
using desktop::NodeMotion;
using engine::Affine;

constexpr float pi = 3.14159265f;

TEST(ModelPose, NodesMoveByTheStartOfTheirNames) {
    // Case does not matter, but the word must begin the name: "REEL" counts and "front_wheel" does
    // not. An empty name has no motion.
    const std::pair<const char*, NodeMotion> names[] = {
        {"wheel_front_left", NodeMotion::Wheel}, {"Wheel", NodeMotion::Wheel},
        {"steer_left", NodeMotion::Steer},       {"REEL", NodeMotion::Reel},
        {"pipe_arm", NodeMotion::Pipe},          {"body", NodeMotion::None},
        {"front_wheel", NodeMotion::None},       {"", NodeMotion::None},
    };
    for (auto [name, motion] : names)
        EXPECT_EQ(desktop::node_motion(name), motion) << name;
}

TEST(ModelPose, WheelsRollWithTheGroundTheObjectCovers) {
    ModelPose pose;
    Vec3 north{0, 0, 1};
    // The first two numbers together tell which object is meant. The first call has no earlier
    // position to measure from, so it only records where the object stands.
    pose.advance(7, 1, 0.1f, {0, 0, 0}, north, 0, 40, false); // first seen: at rest
    const desktop::PoseAngles& a = pose.advance(7, 1, 0.1f, {0, 0, 1}, north, 0, 40, false);
    float turn = ModelPose::angle(a, NodeMotion::Wheel, 0.5f);
    EXPECT_FLOAT_EQ(turn, 2.0f) << "a metre on a wheel of half a metre";
    // Driving forward, the tyre's bottom (on the ground) moves back as the wheel rolls.
    Vec3 bottom = Affine::rotation_x(turn * 0.1f).apply({0, -0.5f, 0});
    // The tyre is turned by 2.0 * 0.1 = 0.2 rad, a small step, so the sign is easy to read: the
    // bottom point goes from z = 0 to about -0.1.
    EXPECT_LT(bottom.z, 0);
    // Backing up rolls it back; moving sideways does not roll it.
    pose.advance(7, 1, 0.1f, {0, 0, 0.5f}, north, 0, 40, false);
    // Roll is kept as distance, not as an angle: 1 m forward less 0.5 m back leaves 0.5. The 3 m
    // along x lie across the forward direction and add nothing, so a wheel of radius 1 has turned
    // 0.5 rad.
    EXPECT_FLOAT_EQ(ModelPose::angle(pose.advance(7, 1, 0.1f, {3, 0, 0.5f}, north, 0, 40, false), NodeMotion::Wheel, 1),
                    0.5f);
    // A jump (a vehicle set down elsewhere) is not rolling, and a new object starts at rest.
    EXPECT_FLOAT_EQ(pose.advance(7, 1, 0.1f, {3, 0, 40}, north, 0, 40, false).roll, 0.5f);
    // Only the second number has changed, from 1 to 2, and that alone makes it another object: the
    // 0.5 rolled before is dropped and the metre from z = 40 does not count.
    EXPECT_FLOAT_EQ(pose.advance(7, 2, 0.1f, {3, 0, 41}, north, 0, 40, false).roll, 0);
}

TEST(ModelPose, FrontWheelsTurnToTheSteeringAndThePipeSwingsOutWhileUnloading) {
    ModelPose pose;
    const desktop::PoseAngles& a = pose.advance(1, 1, 0, {}, {0, 0, 1}, 0.5f, 40, false);
    // Steering is a share of the full lock: 0.5 of 40 degrees is 20 degrees, held in radians.
    EXPECT_FLOAT_EQ(pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0.5f, 40, false).steer, 20 * pi / 180);
    // Steering right (+) turns the wheel's forward to +X, the vehicle's right.
    Vec3 ahead = Affine::rotation_y(ModelPose::angle(a, NodeMotion::Steer, 0)).apply({0, 0, 1});
    // The sine of 20 degrees is about 0.34, so the limit of 0.3 checks the amount of turn as well
    // as its side.
    EXPECT_GT(ahead.x, 0.3f);
    EXPECT_FLOAT_EQ(pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 3, 40, false).steer, 40 * pi / 180) << "full lock";
    // Ten steps of 0.1 s make one second. The pipe needs two seconds for its quarter turn, so it
    // should then stand at pi / 4.
    for (int k = 0; k < 10; ++k)
        pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0, 40, true);
    // A step of zero seconds reads the angle without moving the pipe on. The tolerance leaves room
    // for the rounding of ten added float steps.
    EXPECT_NEAR(pose.advance(1, 1, 0, {}, {0, 0, 1}, 0, 40, true).pipe, pi / 4, 1e-4) << "half way after a second";
    // Three more seconds is longer than the swing has left, so the angle must stop at pi / 2 and
    // not go on growing. The same length of time below brings it back to 0 and not past it.
    for (int k = 0; k < 30; ++k)
        pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0, 40, true);
    EXPECT_FLOAT_EQ(pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0, 40, true).pipe, pi / 2) << "out, and no further";
    for (int k = 0; k < 30; ++k)
        pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0, 40, false);
    EXPECT_FLOAT_EQ(pose.advance(1, 1, 0.1f, {}, {0, 0, 1}, 0, 40, false).pipe, 0) << "folded back";
}

TEST(ModelLibrary, MovingNodesAreTheirOwnPartsAndSeeThroughMaterialsTooTheStillRestIsBakedTogether) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("hb_draw_models_" + scratch_name());
    fs::create_directories(dir);
    auto box = [](Vec3 lo, Vec3 hi, std::string mat, std::string node, std::string parent, Vec3 at, float alpha) {
        GltfBox b;
        b.lo[0] = lo.x, b.lo[1] = lo.y, b.lo[2] = lo.z;
        b.hi[0] = hi.x, b.hi[1] = hi.y, b.hi[2] = hi.z;
        b.material = std::move(mat);
        b.color[3] = alpha;
        b.node = std::move(node);
        b.parent = std::move(parent);
        b.translation[0] = at.x, b.translation[1] = at.y, b.translation[2] = at.z;
        return b;
    };
    // The cab holds two boxes of different materials on one node. Its opaque box can join the
    // body, while the glass must stay a part of its own because of its alpha of 0.4. The wheel
    // hangs from the body with its own offset.
    GltfWriter::write(
        dir, "cart",
        {box({-1, 0, -2}, {1, 1, 2}, "paint", "body", "", {}, 1),
         box({-0.5f, 1, -0.5f}, {0.5f, 1.5f, 0.5f}, "cab", "cab", "body", {0, 0, 0}, 1),
         box({-0.5f, 1.5f, -0.5f}, {0.5f, 2, 0.5f}, "glass", "cab", "body", {}, 0.4f),
         box({-0.1f, -0.3f, -0.3f}, {0.1f, 0.3f, 0.3f}, "tyre", "wheel_rear", "body", {1, 0.3f, -1.5f}, 1)});
    std::string error;
    auto file = engine::ModelFile::load(dir, "cart", error);
    // The files go before the first check that can end the test, so a failed load leaves nothing
    // behind. Building needs only the loaded file.
    fs::remove_all(dir);
    ASSERT_TRUE(file) << error;
    desktop::DrawModel m = desktop::ModelLibrary::build(*file, "cart");
    EXPECT_TRUE(m.moves);
    ASSERT_EQ(m.parts.size(), 3u) << "body and cab baked, the glass, the wheel";
    int wheel_parts = 0, blended = 0;
    for (const desktop::DrawPart& p : m.parts) {
        blended += p.blended;
        // A negative node marks a part baked in the model's frame, with no transform to follow.
        // The checks below are for parts that move with a node.
        if (p.node < 0) continue;
        ++wheel_parts;
        EXPECT_EQ(m.nodes[p.node].motion, NodeMotion::Wheel);
        // A box has 6 faces of 4 corners, and corners are not shared between faces, which gives 24
        // vertices.
        EXPECT_EQ(p.vertices.size(), 24u);
        // In the wheel's own frame, round its axle: not moved out to where it hangs.
        for (const auto& v : p.vertices)
            EXPECT_LT(std::fabs(v.position[2]), 0.31f);
        // The radius is the furthest reach from the axle, here the corner of a square tyre:
        // sqrt(0.3 * 0.3 * 2), about 0.42, and not the 0.3 of its flat side.
        EXPECT_NEAR(m.nodes[p.node].radius, std::sqrt(0.3f * 0.3f * 2), 1e-5);
        // glTF x = +1 is the model's left.
        EXPECT_FLOAT_EQ(m.nodes[p.node].local.m[3], -1.0f);
    }
    EXPECT_EQ(wheel_parts, 1);
    EXPECT_EQ(blended, 1);
}

// A sway node bends by its height over the whole model's: zero at the model's foot, one at
// its top; what hangs from it sways too, a node of its own name only from its start.
TEST(ModelLibrary, SwayNodesAndWhatHangsFromThemBendByTheirHeightTheRestStandsStill) {
    for (auto [name, sways] : {std::pair{"sway_wheat", true}, {"Sway", true}, {"wheat_sway", false}, {"", false}})
        EXPECT_EQ(desktop::node_sways(name), sways) << name;
    EXPECT_EQ(desktop::node_motion("sway_wheat"), NodeMotion::None) << "no pose: the shader bends it";

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("hb_draw_sway_" + scratch_name());
    fs::create_directories(dir);
    auto box = [](Vec3 lo, Vec3 hi, std::string mat, std::string node, std::string parent, Vec3 at) {
        GltfBox b;
        b.lo[0] = lo.x, b.lo[1] = lo.y, b.lo[2] = lo.z;
        b.hi[0] = hi.x, b.hi[1] = hi.y, b.hi[2] = hi.z;
        b.material = std::move(mat);
        b.node = std::move(node);
        b.parent = std::move(parent);
        b.translation[0] = at.x, b.translation[1] = at.y, b.translation[2] = at.z;
        return b;
    };
    // A clod on the ground (still), a stalk from 0 to 2 swaying, an ear hung 2 up from it.
    GltfWriter::write(dir, "tuft",
                      {box({-1, 0, -1}, {1, 0.5f, 1}, "soil", "clod", "", {}),
                       box({-0.1f, 0, -0.1f}, {0.1f, 2, 0.1f}, "paint", "sway_stalk", "", {}),
                       box({-0.2f, 0, -0.2f}, {0.2f, 2, 0.2f}, "ear", "ear", "sway_stalk", {0, 2, 0})});
    std::string error;
    auto file = engine::ModelFile::load(dir, "tuft", error);
    fs::remove_all(dir);
    ASSERT_TRUE(file) << error;
    desktop::DrawModel m = desktop::ModelLibrary::build(*file, "tuft");
    EXPECT_TRUE(m.sways);
    EXPECT_FALSE(m.moves) << "swaying needs no per-object pose";
    ASSERT_EQ(m.parts.size(), 1u) << "baked together with the still clod";
    // Baking has joined the boxes into one part without node names, so each vertex is told by its
    // distance from the middle in x: 1 for the clod, 0.2 for the ear, 0.1 for the stalk.
    int clod = 0, stalk = 0, ear = 0;
    for (const auto& v : m.parts[0].vertices) {
        float y = v.position[1];
        bool wide = std::fabs(v.position[0]) > 0.5f, ear_sized = std::fabs(std::fabs(v.position[0]) - 0.2f) < 1e-4f;
        if (wide) {
            ++clod;
            EXPECT_EQ(v.sway, 0) << "the clod stands still";
        } else if (ear_sized) {
            ++ear;
            // The model is 4 high: the ear starts 2 up and is 2 tall. Its foot therefore sways by
            // 2 / 4 = 0.5, the same as the stalk's top, so the two bend together where they meet.
            EXPECT_NEAR(v.sway, y / 4, 1e-5) << "the ear, at " << y;
        } else {
            ++stalk;
            EXPECT_NEAR(v.sway, y / 4, 1e-5) << "the stalk, at " << y;
        }
    }
    // The counts make sure that each kind was really met; without them a missing box would pass
    // the loop unchecked.
    EXPECT_EQ(clod, 24);
    EXPECT_EQ(stalk, 24);
    EXPECT_EQ(ear, 24);
}

// The shipped wheat sways from its foot to its ears; nothing else the farm draws does.
TEST(ShippedModels, TheWheatSwaysAndNothingElse) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(HB_ASSETS) / "models";
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".gltf") continue;
        std::string name = e.path().stem().string(), error;
        auto file = engine::ModelFile::load(dir, name, error);
        ASSERT_TRUE(file) << error;
        desktop::DrawModel m = desktop::ModelLibrary::build(*file, name);
        EXPECT_EQ(m.sways, name == "wheat") << name;
        if (name != "wheat") continue;
        // The start values are the wrong way round on purpose of the search: a model with no
        // vertices would leave them at 1 and 0 and fail both checks.
        float lowest = 1, highest = 0;
        for (const auto& part : m.parts)
            for (const auto& v : part.vertices)
                lowest = std::min(lowest, v.sway), highest = std::max(highest, v.sway);
        EXPECT_FLOAT_EQ(lowest, 0) << "the foot stays in the ground";
        EXPECT_FLOAT_EQ(highest, 1) << "the ears bend furthest";
    }
}

// Only a surface that closes round its volume may lose its near side in the shadow pass;
// anything open, torn or wound the wrong way somewhere keeps both sides.
TEST(EnclosesVolume, OnlyASurfaceClosedAndWoundOneWayCounts) {
    // Copies a primitive into the vertex type that the check takes. Normals stay zero for every
    // mesh here, so the answer has to come from positions and indices.
    auto unit = [](engine::MeshKind kind) {
        desktop::PrimitiveMesh pm = desktop::PrimitiveMesh::build(kind);
        std::pair<std::vector<desktop::MeshVertexColored>, std::vector<std::uint32_t>> m;
        for (const desktop::MeshVertex& v : pm.vertices)
            m.first.push_back({{v.position[0], v.position[1], v.position[2]}, {}, {1, 1, 1, 1}, 1});
        m.second.assign(pm.indices.begin(), pm.indices.end());
        return m;
    };
    auto box = unit(engine::MeshKind::Box);
    auto torn = box; // one face gone
    // The last 6 indices are two triangles, which make one square face of the box.
    torn.second.resize(torn.second.size() - 6);
    auto flipped = box; // one triangle wound the other way
    std::swap(flipped.second[1], flipped.second[2]);
    auto two = box; // two boxes apart are still closed
    for (auto v : box.first) {
        v.position[0] += 3;
        two.first.push_back(v);
    }
    // The second box's vertices were appended after the first's, so its indices are shifted by the
    // first box's vertex count. Unshifted, they would list the first box twice.
    for (std::uint32_t i : box.second)
        two.second.push_back(i + static_cast<std::uint32_t>(box.first.size()));
    auto plane = unit(engine::MeshKind::Plane);
    // The mesh is held by reference, so the pairs above must outlive this table.
    struct Case {
        const char* what;
        const std::pair<std::vector<desktop::MeshVertexColored>, std::vector<std::uint32_t>>& mesh;
        bool closed;
    } cases[] = {{"box", box, true},
                 {"two boxes", two, true},
                 {"box without a face", torn, false},
                 {"box with a triangle turned", flipped, false},
                 {"plane", plane, false}};
    for (const Case& c : cases)
        EXPECT_EQ(desktop::encloses_volume(c.mesh.first, c.mesh.second), c.closed) << c.what;
}

TEST(CullVolumes, ThingsOutsideTheViewOrTheShadowBoxAreLeftOut) {
    desktop::View v; // at (0, 6, -12) looking north
    desktop::LightBox light;
    // The light looks straight down from a height of 100, with its square spanning 45 to each side
    // in x and z.
    light.eye = {0, 100, 0};
    light.right = {1, 0, 0};
    light.up = {0, 0, 1};
    light.f = {0, -1, 0};
    light.half_width = 45;
    desktop::CullVolumes c(v, 16.0f / 9.0f, light);
    struct Case {
        const char* what;
        Vec3 at;
        float radius;
        bool seen;
    };
    // Each thing is a sphere, and it counts as seen once it touches the view. The point (40, 6,
    // 10) lies between 11 and 13 from the right side, so the radius decides. The point at z = -20
    // is 8 behind the eye: a radius of 1 stays out and 9 reaches in.
    const Case cases[] = {
        {"ahead", {0, 6, 20}, 1, true},
        {"behind the eye", {0, 6, -20}, 1, false},
        {"beyond the far plane", {0, 6, 1100}, 1, false},
        {"far to the right", {60, 6, 10}, 1, false},
        {"only its edge inside the right side", {40, 6, 10}, 13, true},
        {"just outside the right side", {40, 6, 10}, 11, false},
        {"high above", {0, 60, 10}, 1, false},
        {"big enough to reach in from behind", {0, 6, -20}, 9, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.in_view(k.at, k.radius), k.seen) << k.what;
    EXPECT_TRUE(c.in_light({10, 0, 10}, 1));
    EXPECT_FALSE(c.in_light({50, 0, 10}, 1)) << "off the shadow map's square";
    // The sphere's near edge is at 46 - 2 = 44, inside the 45 of the square; the one before it
    // ends at 50 - 1 = 49, outside.
    EXPECT_TRUE(c.in_light({46, 0, 10}, 2)) << "reaching onto it";
    EXPECT_FALSE(c.in_light({0, 120, 0}, 1)) << "behind the sun's near plane";
}

} // namespace
} // namespace hb::test
