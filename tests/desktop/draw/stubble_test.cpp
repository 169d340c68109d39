// The wheat as it is drawn: the stubble a block lays under its stalks, bared where they are
// cut and never where the block is not, and the wind in the standing stalks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.hpp"
#include "engine/scene/model_file.hpp"
#include "support/farm_fixture.hpp"

namespace hb::test {
namespace {

using desktop::Pixels;

class StubbleInTheFarm : public FarmFixture {};

// Every block's stubble lies flat on the ground under all of its stalks, drawn one to one
// from its model (no stubs squashed), touching nothing; the stalks are the ones they were.
TEST_F(StubbleInTheFarm, EveryWheatBlockLaysItsStubbleUnderAllItsStalks) {
    load_level(1);
    const std::pair<const char*, std::size_t> blocks[] = {{"/Wheat/GreenWheat", 768},
                                                          {"/Wheat/LightWheat", 768},
                                                          {"/Wheat/FullWheat", 768},
                                                          {"/Wheat/Level11Wheat", 432},
                                                          {"/Levels/Level13/Wheat", 768}};
    for (auto [path, stalks] : blocks) {
        SCOPED_TRACE(path);
        SceneObject block = at(path);
        std::vector<SceneObject> stubble;
        std::size_t counted = 0;
        float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
        for (SceneObject c : block.children()) {
            if (c.name() == "Stubble") {
                stubble.push_back(c);
                continue;
            }
            ASSERT_EQ(c.tag(), "Wheat") << c.name();
            ++counted;
            Vec3 p = c.position();
            lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x), lo_z = std::min(lo_z, p.z),
            hi_z = std::max(hi_z, p.z);
        }
        EXPECT_EQ(counted, stalks);
        ASSERT_EQ(stubble.size(), 1u);
        const engine::ObjectData& s = *world().get(stubble[0]);
        EXPECT_NE(s.tag, "Wheat");
        EXPECT_FALSE(s.collider) << "nothing of the game may hear it";
        ASSERT_TRUE(s.renderer);
        EXPECT_FALSE(s.renderer->shadows);
        EXPECT_EQ(s.renderer->fit, engine::ModelFit::Base);
        Vec3 at = stubble[0].position(), size = s.renderer->size;
        EXPECT_NEAR(at.y - size.y / 2, 0, 1e-4) << "its foot on the ground";
        // Each stalk stands on a metre square of it.
        EXPECT_NEAR(at.x - size.x / 2, lo_x - 0.5f, 1e-3);
        EXPECT_NEAR(at.x + size.x / 2, hi_x + 0.5f, 1e-3);
        EXPECT_NEAR(at.z - size.z / 2, lo_z - 0.5f, 1e-3);
        EXPECT_NEAR(at.z + size.z / 2, hi_z + 0.5f, 1e-3);
        std::string error;
        auto model = engine::ModelFile::load(std::string(HB_ASSETS) + "/models", s.renderer->model, error);
        ASSERT_TRUE(model) << error;
        EXPECT_NEAR(model->hi.x - model->lo.x, size.x, 1e-3) << s.renderer->model;
        EXPECT_NEAR(model->hi.z - model->lo.z, size.z, 1e-3) << s.renderer->model;
    }
}

// A level with no block of wheat, or with another one, shows no stubble field of its own.
TEST_F(StubbleInTheFarm, StubbleShowsOnlyWithItsBlock) {
    for (int level = 1; level <= 15; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        play_level(level);
        for (const char* name : {"GreenWheat", "LightWheat", "FullWheat", "Level11Wheat"}) {
            SceneObject block = world().find_path(std::string("/Wheat/") + name);
            SceneObject stubble = world().find_path(std::string("/Wheat/") + name + "/Stubble");
            if (!world().get(block)) {
                EXPECT_FALSE(world().get(stubble)) << name << " was destroyed, its stubble with it";
                continue;
            }
            ASSERT_TRUE(world().get(stubble)) << name;
            EXPECT_EQ(stubble.active_in_hierarchy(), block.active_in_hierarchy()) << name;
        }
    }
}

bool reddish(Pixels::Rgb c) {
    return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool straw(Pixels::Rgb c) {
    return c.r > c.g && c.g > c.b && c.r - c.b > 40 && c.r < 2 * c.g;
}
bool grass(Pixels::Rgb c) {
    return c.g > c.r && c.g > c.b;
}

class WheatDrawn : public DesktopFixture {
protected:
    // From three metres up, looking down at a patch of red-painted wheat, six by six stalks,
    // over the shipped stubble and grass. The stubble's material is blue: the model keeps its
    // own colours, and a box of the material would be no stubble.
    void wheat_scene() {
        camera_at({0, 3, -1.5f}, from_euler_degrees({45, 0, 0}));
        SceneObject ground = box("Ground", {0, 0, 0}, {60, 1, 60}, "Grass", {0.30f, 0.55f, 0.20f, 1});
        data(ground).renderer->mesh = engine::MeshKind::Plane;
        SceneObject block = object("Block");
        SceneObject stubble = box("Stubble", {0, 0.1f, 2}, {24, 0.2f, 18}, "Blue", {0.1f, 0.2f, 0.9f, 1});
        world().set_parent(stubble, block);
        data(stubble).renderer->model = "stubble_18";
        data(stubble).renderer->fit = engine::ModelFit::Base;
        data(stubble).renderer->shadows = false;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                SceneObject s = box("Stalk", {-2.5f + i, 0.6f, -1.0f + j}, {0.95f, 1.2f, 0.95f}, "WheatRed",
                                    {0.85f, 0.1f, 0.08f, 1});
                world().set_parent(s, block);
                data(s).renderer->model = "wheat";
                data(s).renderer->shadows = false;
                stalks.push_back(s);
            }
        start();
    }
    // Of the picture's middle (where the stalks stand), the share that passes `test`.
    static double share(const Pixels& p, bool (*test)(Pixels::Rgb)) {
        int n = 0, in = 0;
        for (int y = 300; y < 600; y += 4)
            for (int x = 440; x < 840; x += 4, ++n)
                in += test(p.at(x, y));
        return static_cast<double>(in) / n;
    }
    std::vector<SceneObject> stalks;
};

TEST_F(WheatDrawn, CutStalksBareTheStubbleNotTheGrass) {
    wheat_scene();
    HB_OPEN_PLAYER_OR_SKIP();
    step(2);
    Pixels standing = capture();
    EXPECT_GT(share(standing, reddish), 0.2) << "the standing wheat fills the middle";
    for (SceneObject s : stalks)
        s.destroy();
    step(2);
    Pixels cut = capture();
    EXPECT_LT(share(cut, reddish), 0.001) << "every stalk gone";
    EXPECT_GT(share(cut, straw), 0.9) << "the ground where they stood is stubble";
    EXPECT_LT(share(cut, grass), 0.02) << "not grass";
}

// The wind bends the standing stalks as game time goes on; the same moment draws the same.
TEST_F(WheatDrawn, TheWheatSwaysInGameTimeTheSameMomentAlike) {
    wheat_scene();
    HB_OPEN_PLAYER_OR_SKIP();
    step(2);
    double t = rt->clock().game_time;
    Pixels first = capture();
    step(40);
    Pixels later = capture();
    rt->rewind_game_time(t);
    Pixels again = capture();
    auto differing = [](const Pixels& a, const Pixels& b) {
        std::size_t n = 0;
        for (std::size_t k = 0; k < a.rgba.size(); ++k)
            n += a.rgba[k] != b.rgba[k];
        return n;
    };
    EXPECT_EQ(differing(first, again), 0u) << "the same game time, the same picture";
    EXPECT_GT(differing(first, later), 2000u) << "two thirds of a second later the stalks have moved";
}

} // namespace
} // namespace hb::test
