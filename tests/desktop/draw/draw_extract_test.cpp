// What the extract step lists of the world: the things to draw, where, in which colour and
// pose, and the scene's light. No window: the list is made without a GPU.
#include "desktop/draw/draw_extract.hpp"

#include <gtest/gtest.h>

#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using desktop::DrawItem;
using desktop::DrawList;

// One extractor and one list serve a whole test, so a second extract call meets what the first
// left behind: the poses and reported failures held by the extractor, and the old items in the
// list.
class DrawExtractTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        extract.set_models_directory(std::string(HB_ASSETS) + "/models");
    }
    // The renderer data is set before the material because the material is stored inside it. Each
    // call adds a material named by the number already there and gives it a colour under its own
    // id, so that shapes do not share a colour entry. Tests then change mesh, size or model on the
    // object returned.
    SceneObject shape(std::string name, Vec3 at, Color c, SceneObject parent = {}) {
        SceneObject o = object(std::move(name), parent);
        o.set_position(at);
        Material m{rt->assets().add(FieldKind::Material, "M" + std::to_string(rt->assets().materials.size()))};
        rt->assets().material_colors[m.id] = c;
        data(o).renderer = engine::RendererData{};
        data(o).renderer->material = m;
        return o;
    }
    // The matrix is stored as three rows of four, so the translation ends each row, at elements 3,
    // 7 and 11. For an object that is not turned, the scale sits at elements 0, 5 and 10.
    static Vec3 where(const DrawItem& d) { return {d.to_world.m[3], d.to_world.m[7], d.to_world.m[11]}; }

    desktop::DrawExtract extract;
    DrawList list;
};

TEST_F(DrawExtractTest, OnlyWhatShowsIsListedWhereItStandsInItsColour) {
    // Seven objects are made and two are listed. InShed, Off, Flat and Nothing each have one thing
    // that hides them, so a wrong count points at a single rule.
    SceneObject box = shape("Box", {1, 2, 3}, {0.5f, 0.25f, 0.125f, 1});
    // Scale and size multiply axis by axis: x is 2 * 1 = 2 and y is 1 * 3 = 3, read back below
    // from elements 0 and 5.
    data(box).local_scale = {2, 1, 1};
    data(box).renderer->size = {1, 3, 1};
    data(box).renderer->shadows = false;
    SceneObject hidden_parent = object("Shed", {}, false);
    shape("InShed", {0, 0, 0}, {1, 1, 1, 1}, hidden_parent);
    data(shape("Off", {0, 0, 0}, {1, 1, 1, 1})).renderer->enabled = false;
    // One extent of zero is enough to leave a thing out, though the other two are 1.
    data(shape("Flat", {0, 0, 0}, {1, 1, 1, 1})).renderer->size = {1, 0, 1};
    data(shape("Nothing", {0, 0, 0}, {1, 1, 1, 1})).renderer->mesh = engine::MeshKind::None;
    SceneObject plain = object("Plain");
    data(plain).renderer = engine::RendererData{};
    data(plain).renderer->mesh = engine::MeshKind::Sphere;

    extract.extract(*rt, list);
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.objects, 2);
    // Reading items by index relies on the list following the order in which the objects were
    // made.
    const DrawItem& b = list.items()[0];
    EXPECT_EQ(b.mesh, engine::MeshKind::Box);
    EXPECT_EQ(b.model, nullptr);
    EXPECT_EQ(where(b), (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(b.to_world.m[0], 2) << "the object's scale times the renderer's size";
    EXPECT_FLOAT_EQ(b.to_world.m[5], 3);
    EXPECT_EQ(b.color, (Color{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_FALSE(b.shadows);
    EXPECT_EQ(list.items()[1].mesh, engine::MeshKind::Sphere);
    EXPECT_EQ(list.items()[1].color, (Color{0.8f, 0.8f, 0.8f, 1})) << "no material: light grey";

    // A list is the frame's: the next one holds only what shows then.
    box.set_active(false);
    extract.extract(*rt, list);
    EXPECT_EQ(list.items().size(), 1u);
}

// A tractor's wheels roll as it drives and its front wheels turn with the steering: its
// pose is in the list, one transform per node. Wheat at rest has none.
TEST_F(DrawExtractTest, AMovingModelIsListedInItsVehiclesPoseAStillOneAtRest) {
    SceneObject tractor = shape("Tractor", {0, 1, 0}, {1, 0, 0, 1});
    data(tractor).renderer->model = "tractor";
    data(tractor).renderer->size = {2, 2, 4};
    data(tractor).vehicle = engine::VehicleData{};
    SceneObject wheat = shape("Wheat", {5, 0.6f, 0}, {1, 1, 0, 1});
    data(wheat).renderer->model = "wheat";

    frames(1); // a frame of 1/60 s: the poses advance by it
    extract.extract(*rt, list);
    ASSERT_EQ(list.items().size(), 2u);
    const DrawItem& t0 = list.items()[0];
    ASSERT_NE(t0.model, nullptr);
    EXPECT_EQ(t0.model->name, "tractor");
    ASSERT_GE(t0.pose, 0);
    const std::size_t nodes = t0.model->nodes.size();
    // The pose is copied because the next extract refills the same list; a pointer kept into it
    // would not hold the earlier transforms to compare with.
    std::vector<engine::Affine> rest(list.pose(t0), list.pose(t0) + nodes);
    EXPECT_EQ(list.items()[1].pose, -1) << "the wheat has no moving nodes";
    EXPECT_EQ(list.items()[1].model->name, "wheat");

    tractor.set_position({0, 1, 1}); // a metre forward
    data(tractor).vehicle->steer = 1;
    extract.extract(*rt, list);
    const DrawItem& t1 = list.items()[0];
    // Only nodes whose transform differs from the resting copy are counted, sorted by their kind
    // of motion. Each sum adds 0 or 1 per node.
    int rolled = 0, turned = 0;
    for (std::size_t n = 0; n < nodes; ++n) {
        desktop::NodeMotion motion = t1.model->nodes[n].motion;
        bool moved = list.pose(t1)[n].m != rest[n].m;
        rolled += motion == desktop::NodeMotion::Wheel && moved;
        turned += motion == desktop::NodeMotion::Steer && moved;
    }
    EXPECT_EQ(rolled, 4);
    EXPECT_EQ(turned, 2);
}

TEST_F(DrawExtractTest, AModelThatCannotBeLoadedIsListedAsItsMeshAndToldOnce) {
    SceneObject a = shape("A", {0, 0, 0}, {1, 1, 1, 1});
    data(a).renderer->model = "no_such_model";
    data(a).renderer->mesh = engine::MeshKind::Cylinder;
    // The second extract would log the failure again if the extractor did not remember it. It also
    // shows that the list is emptied first, since one item is left and not two.
    extract.extract(*rt, list);
    extract.extract(*rt, list);
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0].mesh, engine::MeshKind::Cylinder);
    EXPECT_EQ(list.items()[0].model, nullptr);
    std::size_t told = 0;
    for (const std::string& line : rt->log_lines())
        told += line.find("no_such_model") != std::string::npos;
    EXPECT_EQ(told, 1u);
}

TEST_F(DrawExtractTest, TheListTakesTheScenesLightAndTheGameTimeWithinTheHour) {
    rt->assets().lighting.clear.horizon = {0.1f, 0.2f, 0.3f};
    // The clock is set to 3612.5 s and the list must carry 3612.5 - 3600 = 12.5, the part past the
    // full hour.
    rt->rewind_game_time(3600.0 + 12.5);
    extract.extract(*rt, list);
    EXPECT_EQ(list.lighting, rt->assets().lighting);
    EXPECT_FLOAT_EQ(list.time, 12.5f);
}

} // namespace
} // namespace hb::test
