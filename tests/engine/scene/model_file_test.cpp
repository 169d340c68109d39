/*
 * Tests loading a glTF model by name, both straight through ModelFile::load and through a scene
 * whose renderer names the model. The fixture gives each test a scratch directory, GltfWriter
 * fills it with models built from boxes, and the tests compare the loaded geometry or the text of
 * the diagnostics. The diagnostics helper hands the fixture's options to SceneFiles, so the base
 * setup and the paths must be in place before it is called. The last test leaves the scratch
 * directory alone and loads the models under HB_ASSETS.
 */
#include "engine/scene/model_file.hpp"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/scene/scene_files.hpp"
#include "support/gltf_writer.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using engine::Diagnostic;
using engine::ModelFile;
using engine::SceneFiles;

// A scratch assets directory: models/ inside it and a place outside it.
class ModelFileTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The process id and the test name together keep tests that run at the same time out of
        // each other's files.
        root = fs::temp_directory_path() / ("hb_models_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a directory of the same name, and its
        // files would change what the loader finds.
        fs::remove_all(root);
        fs::create_directories(root / "assets" / "models");
        fs::create_directories(root / "outside");
        models = root / "assets" / "models";
        // This is the parent of models, not models itself; the loader adds that last step.
        options.assets_directory = root / "assets";
    }
    void TearDown() override {
        fs::remove_all(root);
        RuntimeFixture::TearDown();
    }
    // The argument is half an edge, so cube(4000) is 8000 m a side and cube(0) shrinks to a single
    // point.
    static GltfBox cube(float half = 0.5f) { return part({-half, -half, -half}, {half, half, half}, "paint"); }
    // The corners are relative to the node, which stands at the given translation, all in glTF's
    // axes. Boxes that keep the default node name share one node and become separate primitives of
    // it.
    static GltfBox part(Vec3 lo, Vec3 hi, std::string material, Color c = {1, 1, 1, 1}, std::string node = "body",
                        std::string parent = "", Vec3 at = {}) {
        GltfBox b;
        b.lo[0] = lo.x, b.lo[1] = lo.y, b.lo[2] = lo.z;
        b.hi[0] = hi.x, b.hi[1] = hi.y, b.hi[2] = hi.z;
        b.material = std::move(material);
        b.color[0] = c.r, b.color[1] = c.g, b.color[2] = c.b, b.color[3] = c.a;
        b.node = std::move(node);
        b.parent = std::move(parent);
        b.translation[0] = at.x, b.translation[1] = at.y, b.translation[2] = at.z;
        return b;
    }

    // The diagnostics of a scene whose one object draws `model`.
    std::string diagnostics(const std::string& renderer) {
        std::string yaml = "objects:\n  - name: Tractor\n    components:\n      renderer: " + renderer + "\n";
        std::vector<Diagnostic> found;
        SceneFiles::prepare_text("farm.yaml", yaml, classes, options, found);
        // The prepared scene is dropped, since only the findings matter here; the result is empty
        // when there are none.
        return engine::diagnostics_text(found);
    }

    fs::path root, models;
    engine::SceneLoadOptions options;
};

TEST_F(ModelFileTest, AModelIsReadInTheScenesFrameWithItsNodesMaterialsAndBounds) {
    GltfBox body = part({-1, 0, -2}, {1, 1.5f, 2}, "paint");
    GltfBox wheel = part({-0.2f, -0.5f, -0.5f}, {0.2f, 0.5f, 0.5f}, "tyre", {0.1f, 0.1f, 0.1f, 1}, "wheel_front_left",
                         "body", {1.2f, 0.5f, 1.5f});
    GltfBox glass = part({-0.5f, 1.5f, -0.5f}, {0.5f, 2, 0.5f}, "glass", {0.3f, 0.4f, 0.5f, 0.5f});
    GltfWriter::write(models, "tractor", {body, wheel, glass});
    std::string error;
    auto m = ModelFile::load(models, "tractor", error);
    ASSERT_TRUE(m) << error;
    // Three boxes of six faces, two triangles to a face: 3 x 12 = 36.
    EXPECT_EQ(m->triangles, 36u);
    // The glass names no node of its own, so it joins the body as its second primitive, and three
    // boxes give two nodes.
    ASSERT_EQ(m->nodes.size(), 2u);
    EXPECT_EQ(m->nodes[0].name, "body");
    EXPECT_EQ(m->nodes[1].name, "wheel_front_left");
    EXPECT_EQ(m->nodes[1].parent, 0);
    // glTF's +X is the model's left: the wheel at glTF x = +1.2 stands on the scenes' -X side.
    Vec3 hub = m->rest_to_model(1).apply({0, 0, 0});
    EXPECT_FLOAT_EQ(hub.x, -1.2f);
    EXPECT_FLOAT_EQ(hub.z, 1.5f);
    // The mirrored wheel sets this bound: its hub at -1.2 less its half width of 0.2. The opposite
    // side is the body's own 1.0, and the top is the glass at 2.
    EXPECT_FLOAT_EQ(m->lo.x, -1.4f);
    EXPECT_FLOAT_EQ(m->hi.x, 1.0f);
    EXPECT_FLOAT_EQ(m->hi.y, 2.0f);
    const engine::ModelPrimitive& paint = m->primitives[m->nodes[0].primitives[0]];
    EXPECT_TRUE(paint.paint);
    EXPECT_FALSE(paint.blended);
    const engine::ModelPrimitive& tyre = m->primitives[m->nodes[1].primitives[0]];
    EXPECT_FALSE(tyre.paint);
    EXPECT_FLOAT_EQ(tyre.color.r, 0.1f);
    EXPECT_TRUE(m->primitives[m->nodes[0].primitives[1]].blended) << "the glass, half transparent";
    // Mirrored, the triangles still face outward: every normal points away from the centre.
    for (std::size_t k = 0; k < paint.indices.size(); k += 3) {
        Vec3 a = paint.positions[paint.indices[k]], b = paint.positions[paint.indices[k + 1]],
             c = paint.positions[paint.indices[k + 2]];
        // The body spans 0 to 1.5 in height and is symmetric in x and z, so its centre is the same
        // before and after mirroring. The cross product follows the index order, which mirroring
        // one axis would turn inward unless the order is reversed too.
        Vec3 n = cross(b - a, c - a), centre{0, 0.75f, 0};
        EXPECT_GT(dot(n, (a + b + c) * (1.0f / 3) - centre), 0) << "triangle " << k / 3 << " faces inward";
        // The stored normals are checked apart from the winding, as either could be mirrored
        // without the other.
        EXPECT_GT(dot(n, paint.normals[paint.indices[k]]), 0) << "normal against the winding at " << k / 3;
    }
}

TEST_F(ModelFileTest, AGoodModelGoesIntoTheRendererWithItsFitAndOffset) {
    GltfWriter::write(models, "tractor", {cube()});
    EXPECT_EQ(diagnostics("{model: tractor, fit: base, offset: [0, 1, 0], size: [2, 3, 4]}"), "");
    std::vector<Diagnostic> found;
    auto scene = SceneFiles::prepare_text(
        "farm.yaml",
        "objects:\n  - {name: T, components: {renderer: {model: tractor, fit: base, offset: [0, 1, 0]}}}\n", classes,
        options, found);
    ASSERT_TRUE(scene) << engine::diagnostics_text(found);
    // A template's empty model means its mesh: no model is looked for.
    EXPECT_EQ(diagnostics("{model: \"\", mesh: sphere}"), "");
}

// Every way a model can be unusable: one error at the renderer's model, naming the model.
TEST_F(ModelFileTest, AnUnusableModelIsAnErrorAtItsRendererNamingIt) {
    // One row of the table: make writes the files, renderer is the YAML value that names the
    // model, and message is the start of the expected text.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* renderer;
        std::string message;
    };
    std::string dir = models.string();
    // The lambdas write nothing while the table is built; each runs in the loop below, once the
    // directories are empty again.
    const Case cases[] = {
        {"missing", [] {}, "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": there is no file tractor.gltf in " + dir},
        {"not glTF", [&] { std::ofstream(models / "tractor.gltf") << "solid tractor\nfacet normal 0 0 1\n"; },
         "{model: tractor}", "farm.yaml:4:25: renderer model \"tractor\": not a glTF 2.0 file"},
        {"buffer up and out",
         [&] {
             // The buffer does exist outside, so the refusal must come from where it lies and not
             // from its absence.
             GltfWriter::write(root / "outside", "tractor", {cube()});
             // Two steps up from assets/models is the scratch root, so this path reaches the file
             // just written.
             GltfWriter::write(models, "tractor", {cube()}, "../../outside/tractor.bin");
         },
         "{model: tractor}", "farm.yaml:4:25: renderer model \"tractor\": its buffer tractor.bin lies outside " + dir},
        {"buffer by an absolute path",
         [&] {
             GltfWriter::write(root / "outside", "tractor", {cube()});
             GltfWriter::write(models, "tractor", {cube()}, (root / "outside" / "tractor.bin").string());
         },
         "{model: tractor}", "farm.yaml:4:25: renderer model \"tractor\": its buffer tractor.bin lies outside " + dir},
        {"buffer through a symbolic link",
         [&] {
             GltfWriter::write(root / "outside", "cab", {cube()});
             GltfWriter::write(models, "tractor", {cube()}, "cab.bin");
             // The model names a plain "cab.bin" beside itself, so only following the link shows
             // that it leads out. Creating the link throws if a file of that name is already
             // there.
             fs::create_symlink(root / "outside" / "cab.bin", models / "cab.bin");
         },
         "{model: tractor}", "farm.yaml:4:25: renderer model \"tractor\": its buffer cab.bin lies outside " + dir},
        {"the model itself a symbolic link out",
         [&] {
             GltfWriter::write(root / "outside", "tractor", {cube()});
             fs::create_symlink(root / "outside" / "tractor.gltf", models / "tractor.gltf");
         },
         "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": tractor.gltf leads outside the assets (to " +
             (root / "outside" / "tractor.gltf").string() + ")"},
        // Past the bound, the model was read in part: taken as it was (the file) or said to be
        // no glTF (its buffer, "File size mismatch"). Refused by their size, before a byte is read.
        {"a model file far past 4 MiB",
         [&] {
             GltfWriter::write(models, "tractor", {cube()});
             // Shifting by 20 multiplies by 1 MiB, so the valid model grows to 300 MiB, with zeros
             // after its text.
             fs::resize_file(models / "tractor.gltf", std::uintmax_t{300} << 20);
         },
         "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": tractor.gltf: it is larger than 4 MiB; the text of a model is "
         "at most 4 MiB (its buffers may be larger)"},
        {"a buffer past 64 MiB",
         [&] {
             GltfWriter::write(models, "tractor", {cube()});
             fs::resize_file(models / "tractor.bin", std::uintmax_t{300} << 20);
         },
         "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": it passes the 64 MiB of files a model may read (at "
         "tractor.bin)"},
        {"no triangles", [&] { GltfWriter::write(models, "tractor", {cube()}, "", 0); }, "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": it has no triangles"},
        {"absurd bounds", [&] { GltfWriter::write(models, "tractor", {cube(4000)}); }, "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": its bounds (8000 x 8000 x 8000 m) are not those of a thing on "
         "a farm"},
        {"flat to a point", [&] { GltfWriter::write(models, "tractor", {cube(0)}); }, "{model: tractor}",
         "farm.yaml:4:25: renderer model \"tractor\": its bounds (0 x 0 x 0 m) are not those of a thing on a farm"},
        {"a path for a name", [] {}, "{model: ../tractor}",
         "farm.yaml:4:25: renderer model \"../tractor\": a model name is letters, digits, '_' and '-' (the file "
         "models/NAME.gltf)"},
        {"unknown fit", [&] { GltfWriter::write(models, "tractor", {cube()}); }, "{model: tractor, fit: bose}",
         "farm.yaml:4:39: unknown model fit \"bose\" (box or base) (did you mean \"base\"?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both directories are emptied so that no file or link of one case can decide the next.
        // Removing a link leaves its target alone, which is why outside is cleared as well.
        fs::remove_all(models);
        fs::remove_all(root / "outside");
        fs::create_directories(models);
        fs::create_directories(root / "outside");
        c.make();
        std::string text = diagnostics(c.renderer);
        // Only the beginning is compared, because some messages go on with further detail, such as
        // the reason a file is not glTF.
        EXPECT_EQ(text.substr(0, c.message.size()), c.message) << text;
        // The prefix would still match with a second error after it, so the text must also hold no
        // line break.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 0) << "one error: " << text;
    }
}

TEST_F(ModelFileTest, HeadlessLoadsCheckTheProjectsModelsDirectory) {
    // A project opened without a models directory looks in its own assets/models.
    fs::path project = root / "assets";
    fs::create_directories(project / "scenes");
    std::ofstream(project / "build.yaml") << "scenes: [Farm]\n";
    std::ofstream(project / "scenes" / "Farm.yaml")
        << "objects:\n  - {name: Barn, components: {renderer: {model: barn}}}\n";
    std::vector<Diagnostic> found;
    // The options are empty, so the project directory alone decides where models are sought. The
    // project is the fixture's assets directory, which makes the fixture's models directory the
    // one searched.
    auto files = SceneFiles::open(project, classes, {}, found);
    ASSERT_TRUE(files) << engine::diagnostics_text(found);
    std::string error;
    // Opening the project succeeds with the model missing; the error appears when the scene is
    // prepared.
    EXPECT_FALSE(files->prepare("Farm", error));
    EXPECT_NE(error.find("Farm.yaml:2:49: renderer model \"barn\": there is no file barn.gltf"), std::string::npos)
        << error;
    // The same open project is asked again once the model exists, so an earlier failure must not
    // stick.
    GltfWriter::write(models, "barn", {cube(3)});
    error.clear();
    EXPECT_TRUE(files->prepare("Farm", error)) << error;
}

// Every model the game ships loads, and the vehicles carry the nodes the player moves.
TEST(ShippedModels, LoadAndTheVehiclesHaveWheelsThatSteer) {
    fs::path dir = fs::path(HB_ASSETS) / "models";
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        // The directory also holds files that are not models, such as buffers, and these are
        // neither loaded nor counted.
        if (e.path().extension() != ".gltf") continue;
        ++count;
        std::string error;
        EXPECT_TRUE(ModelFile::load(dir, e.path().stem().string(), error)) << e.path() << ": " << error;
    }
    // Without this, an empty directory would pass, as the loop would have nothing to check.
    EXPECT_GT(count, 20);
    for (const char* name : {"tractor", "tractor_big", "combine"}) {
        std::string error;
        auto m = ModelFile::load(dir, name, error);
        ASSERT_TRUE(m) << error;
        int wheels = 0, steer = 0;
        for (const auto& n : m->nodes) {
            // Searching backwards from position 0 can match only at the start, so
            // "wheel_front_left" adds one and a name with "wheel" further in adds nothing.
            wheels += n.name.rfind("wheel", 0) == 0;
            steer += n.name.rfind("steer", 0) == 0;
        }
        EXPECT_EQ(wheels, 4) << name;
        EXPECT_EQ(steer, 2) << name;
    }
}

} // namespace
} // namespace hb::test
