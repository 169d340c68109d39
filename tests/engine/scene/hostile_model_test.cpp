// Model files made to take the loader down or to fool it: offsets and counts that wrap,
// JSON nested without end, models that expand far past their files, node chains, files
// swapped while they are read, values that are not numbers. Each is one error at the
// renderer's model, and no more is read or made than the budgets allow.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "console/binary_run.hpp"
#include "engine/scene/model_file.hpp"
#include "engine/scene/scene_files.hpp"
#include "support/runtime_fixture.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using engine::Diagnostic;
using engine::ModelFile;
using engine::SceneFiles;

// A model of one box (8 corners, 12 triangles) written as glTF text by pieces: each test
// replaces the piece it is about. Positions are in the buffer first, then the indices,
// then `more`.
struct BoxModel {
    std::string scene_nodes = "[0]";
    std::string nodes = R"([{"name": "body", "mesh": 0}])";
    std::string meshes = R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}])";
    std::string accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 8, "type": "VEC3"},
                                {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"}])";
    std::string views = R"([{"buffer": 0, "byteOffset": 0, "byteLength": 96},
                            {"buffer": 0, "byteOffset": 96, "byteLength": 72}])";
    std::string buffers;  // "": the one buffer NAME.bin
    std::string extra;    // more members of the file's object, each after a comma
    std::vector<float> positions = corners(0.5f);
    std::vector<std::uint16_t> indices = triangles();
    std::vector<unsigned char> more;

    static std::vector<float> corners(float half) {
        std::vector<float> p;
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a)
                p.push_back((k >> a) & 1 ? half : -half);
        return p;
    }
    static std::vector<std::uint16_t> triangles() {
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        std::vector<std::uint16_t> t;
        for (const auto& f : faces)
            for (int k : {0, 2, 1, 0, 3, 2})
                t.push_back(static_cast<std::uint16_t>(f[k]));
        return t;
    }
    std::size_t buffer_size() const { return positions.size() * 4 + indices.size() * 2 + more.size(); }
    void write(const fs::path& dir, const std::string& name) const {
        std::ofstream bin(dir / (name + ".bin"), std::ios::binary);
        bin.write(reinterpret_cast<const char*>(positions.data()), static_cast<std::streamsize>(positions.size() * 4));
        bin.write(reinterpret_cast<const char*>(indices.data()), static_cast<std::streamsize>(indices.size() * 2));
        bin.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
        std::string b = buffers.empty() ? "[{\"uri\": \"" + name + ".bin\", \"byteLength\": " +
                                              std::to_string(buffer_size()) + "}]"
                                        : buffers;
        std::ofstream(dir / (name + ".gltf")) << "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0,\n\"scenes\": [{\"nodes\": "
                                              << scene_nodes << "}],\n\"nodes\": " << nodes
                                              << ",\n\"meshes\": " << meshes << ",\n\"accessors\": " << accessors
                                              << ",\n\"bufferViews\": " << views << ",\n\"buffers\": " << b << extra
                                              << "}\n";
    }
};

// `n` copies of `item` with "#" replaced by the copy's number, as a JSON list.
std::string list_of(std::size_t n, const std::string& item) {
    std::string out = "[";
    for (std::size_t k = 0; k < n; ++k) {
        std::string one = item;
        for (std::size_t at; (at = one.find('#')) != std::string::npos;)
            one.replace(at, 1, std::to_string(k));
        out += (k ? ", " : "") + one;
    }
    return out + "]";
}

// A mesh of `vertices` vertices drawn without indices (a triangle each three).
BoxModel strip(std::size_t vertices) {
    BoxModel m;
    m.positions.clear();
    for (std::size_t k = 0; k < vertices; ++k)
        m.positions.insert(m.positions.end(), {static_cast<float>(k % 3), static_cast<float>(k % 2), 0.5f});
    m.indices.clear();
    m.meshes = R"([{"primitives": [{"attributes": {"POSITION": 0}}]}])";
    m.accessors = "[{\"bufferView\": 0, \"componentType\": 5126, \"count\": " + std::to_string(vertices) +
                  ", \"type\": \"VEC3\"}]";
    m.views = "[{\"buffer\": 0, \"byteLength\": " + std::to_string(vertices * 12) + "}]";
    return m;
}

class HostileModel : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        root = fs::temp_directory_path() / ("hb_hostile_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        models = root / "assets" / "models";
        fs::create_directories(models);
        fs::create_directories(root / "outside");
        options.assets_directory = root / "assets";
    }
    void TearDown() override {
        fs::remove_all(root);
        RuntimeFixture::TearDown();
    }
    // The diagnostics of a scene whose objects draw `names`, one object each.
    std::string diagnostics(const std::vector<std::string>& names = {"tractor"}) {
        std::string yaml = "objects:\n";
        for (const std::string& n : names)
            yaml += "  - {name: " + n + ", components: {renderer: {model: " + n + "}}}\n";
        std::vector<Diagnostic> found;
        SceneFiles::prepare_text("farm.yaml", yaml, classes, options, found);
        return engine::diagnostics_text(found);
    }
    // Where the error of the model of the scene's `line` is: at its renderer's model.
    static std::string at(int line, const std::string& name) {
        const std::size_t column = ("  - {name: " + name + ", components: {renderer: {model: ").size() + 1;
        return "farm.yaml:" + std::to_string(line) + ":" + std::to_string(column) + ": renderer model \"" + name +
               "\": ";
    }
    // The scene drawing "tractor" has this one error.
    void expect_error(const std::string& message) { EXPECT_EQ(diagnostics(), at(2, "tractor") + message); }

    fs::path root, models;
    engine::SceneLoadOptions options;
};

TEST_F(HostileModel, OffsetsAndCountsThatWrapRoundAreRefusedNotRead) {
    HB_SKIP_ON_WEB(cuts_64_bit_sizes);
    const std::string two63 = "9223372036854775808", near264 = "18446744073709551604"; // 2^63, 2^64 - 12
    struct Case {
        const char* what;
        std::function<void(BoxModel&)> make;
        std::string message;
    };
    const Case cases[] = {
        // Added up in size_t, 2^63 and 2^63 - 12 start 12 bytes before the buffer.
        {"a view's offset and its accessor's that add up past 2^64",
         [&](BoxModel& m) {
             m.views = R"([{"buffer": 0, "byteOffset": )" + two63 + R"(, "byteLength": 96},
                           {"buffer": 0, "byteOffset": 96, "byteLength": 72}])";
             m.accessors = R"([{"bufferView": 0, "byteOffset": 9223372036854775796, "componentType": 5126,
                                "count": 8, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"}])";
         },
         "buffer view 0 reaches past its buffer"},
        {"an accessor's offset of 2^64 - 12",
         [&](BoxModel& m) {
             m.accessors = R"([{"bufferView": 0, "byteOffset": )" + near264 +
                           R"(, "componentType": 5126, "count": 8, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"}])";
         },
         "accessor 0 reaches past its buffer"},
        // (count - 1) x stride wraps to 0: the check passed and resize(count) threw.
        {"2^59 + 1 positions at a stride of 32",
         [&](BoxModel& m) {
             m.views = R"([{"buffer": 0, "byteOffset": 0, "byteLength": 96, "byteStride": 32},
                           {"buffer": 0, "byteOffset": 96, "byteLength": 72}])";
             m.accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 576460752303423489, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"}])";
         },
         "accessor 0 reaches past its buffer"},
        {"2^63 + 1 indices of two bytes",
         [&](BoxModel& m) {
             m.accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 8, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5123, "count": 9223372036854775809,
                                "type": "SCALAR"}])";
         },
         "accessor 1 reaches past its buffer"},
        {"a view past the end of its buffer",
         [&](BoxModel& m) {
             m.views = R"([{"buffer": 0, "byteOffset": 100, "byteLength": 96},
                           {"buffer": 0, "byteOffset": 96, "byteLength": 72}])";
         },
         "buffer view 0 reaches past its buffer"},
        {"one vertex more than its view holds",
         [&](BoxModel& m) {
             m.accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 9, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5123, "count": 36, "type": "SCALAR"}])";
         },
         "accessor 0 reaches past its buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxModel m;
        c.make(m);
        m.write(models, "tractor");
        expect_error(c.message);
    }
    BoxModel().write(models, "tractor");
    EXPECT_EQ(diagnostics(), "") << "the box itself loads";
}

TEST_F(HostileModel, JsonNestedPastTheDepthLimitIsRefusedAtItsLineBeforeItIsParsed) {
    BoxModel m;
    // 100,000 deep overflowed the stack inside the glTF reader.
    m.extra = ",\n\"extras\": " + std::string(100000, '[') + std::string(100000, ']');
    m.write(models, "tractor");
    expect_error("tractor.gltf:10: its lists and objects nest more than 64 deep");

    // Brackets inside strings are text, escaped quotes included; nesting up to the limit is fine.
    m.extra = ",\n\"extras\": {\"note\": \"\\\"" + std::string(1000, '[') + "\", \"deep\": " + std::string(62, '[') +
              std::string(62, ']') + "}";
    m.write(models, "tractor");
    EXPECT_EQ(diagnostics(), "");
}

TEST_F(HostileModel, AModelIsCountedAgainstItsBudgetBeforeItIsReadOrMade) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string message;
    };
    const Case cases[] = {
        // Its JSON is held as a tree many times the text's size: 60 MB of empty lists took 1.7 GB.
        {"a .gltf text past 4 MiB",
         [&] {
             BoxModel m;
             m.extra = ",\n\"extras\": [" + list_of(1'500'000, "[]").substr(1);
             m.write(models, "tractor");
         },
         "tractor.gltf: it is larger than 4 MiB; the text of a model is at most 4 MiB (its buffers may be larger)"},
        // 30 buffers naming one 3 MiB file: 90 MiB read for a file of 3.
        {"buffers that name one file again and again",
         [&] {
             BoxModel m;
             m.more.assign(3u << 20, 0);
             m.buffers = list_of(30, "{\"uri\": \"tractor.bin\", \"byteLength\": " + std::to_string(m.buffer_size()) +
                                         "}");
             m.write(models, "tractor");
         },
         "it passes the 64 MiB of files a model may read (at tractor.bin)"},
        // Images are not drawn, but the glTF reader reads them: counted as well, and a file
        // past what is left is refused by its size before a byte of it is read.
        {"images that name one large file",
         [&] {
             BoxModel m;
             m.extra = ",\n\"images\": " + list_of(3, "{\"uri\": \"big.png\"}");
             m.write(models, "tractor");
             std::ofstream(models / "big.png").put('x');
             fs::resize_file(models / "big.png", std::uintmax_t{30} << 20);
         },
         "it passes the 64 MiB of files a model may read (at big.png)"},
        // 600 nodes drawing one mesh of 2,000 vertices make 1.2 million.
        {"nodes that draw one mesh",
         [&] {
             BoxModel m = strip(2000);
             m.nodes = list_of(600, R"({"mesh": 0})");
             m.scene_nodes = list_of(600, "#");
             m.write(models, "tractor");
         },
         "it passes the 1000000 vertices a model may have"},
        {"primitives of one accessor",
         [&] {
             BoxModel m = strip(2000);
             m.meshes = "[{\"primitives\": " + list_of(600, R"({"attributes": {"POSITION": 0}})") + "}]";
             m.write(models, "tractor");
         },
         "it passes the 1000000 vertices a model may have"},
        // 3.3 million one-byte indices of three vertices: 1.1 million triangles.
        {"indices far more than the vertices",
         [&] {
             BoxModel m = strip(3);
             m.more.assign(3'300'000, 0);
             m.meshes = R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}])";
             m.accessors = R"([{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                               {"bufferView": 1, "componentType": 5121, "count": 3300000, "type": "SCALAR"}])";
             m.views = R"([{"buffer": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 3300000}])";
             m.write(models, "tractor");
         },
         "it passes the 1000000 triangles a model may have"},
        {"a thousand and one nodes",
         [&] {
             BoxModel m;
             m.nodes = "[{\"mesh\": 0}, " + list_of(1000, "{}").substr(1);
             m.scene_nodes = list_of(1001, "#");
             m.write(models, "tractor");
         },
         "it passes the 1000 nodes a model may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(models);
        fs::create_directories(models);
        c.make();
        expect_error(c.message);
    }
}

TEST_F(HostileModel, TheModelsOfOneSceneShareTheScenesBudget) {
    // Each of five models is within a model's budget (900,000 vertices); four of them are
    // within the scene's (4,000,000); the fifth passes it, at its own renderer.
    BoxModel m = strip(1500);
    m.nodes = list_of(600, R"({"mesh": 0})");
    m.scene_nodes = list_of(600, "#");
    std::vector<std::string> names;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        m.write(models, name);
        names.push_back(name);
    }
    std::string error;
    EXPECT_TRUE(ModelFile::load(models, "e", error)) << error;
    EXPECT_EQ(diagnostics(names), at(6, "e") + "with it the scene's models pass the 4000000 vertices they may have "
                                               "together");
    names.pop_back();
    EXPECT_EQ(diagnostics(names), "") << "each scene file has a budget of its own";

    // A model that passes the budget leaves it as it was.
    engine::ModelBudget left = engine::ModelBudget::one_scene();
    left.vertices = 100;
    EXPECT_FALSE(ModelFile::load_counted(models, "a", left, error));
    EXPECT_EQ(left.vertices, 100u);
    BoxModel().write(models, "box");
    ASSERT_TRUE(ModelFile::load_counted(models, "box", left, error)) << error;
    EXPECT_EQ(left.vertices, 92u);
    EXPECT_EQ(left.triangles, engine::ModelBudget::one_scene().triangles - 12);
    EXPECT_EQ(left.nodes, engine::ModelBudget::one_scene().nodes - 1);
    EXPECT_EQ(left.bytes, engine::ModelBudget::one_scene().bytes - fs::file_size(models / "box.gltf") - 168);
}

TEST_F(HostileModel, NodesNestAtMostThirtyTwoDeep) {
    // A chain of nodes each the child of the one before, the box at its end. 100,000 took
    // minutes: each node's place was made anew from the root.
    auto chain = [&](std::size_t n) {
        BoxModel m;
        m.nodes = list_of(n - 1, "{\"children\": [#+]}");
        for (std::size_t k = n - 1; k-- > 0;) {
            std::string from = "[" + std::to_string(k) + "+]";
            m.nodes.replace(m.nodes.find(from), from.size(), "[" + std::to_string(k + 1) + "]");
        }
        m.nodes = m.nodes.substr(0, m.nodes.size() - 1) + ", {\"mesh\": 0, \"name\": \"end\"}]";
        m.write(models, "tractor");
    };
    chain(32);
    EXPECT_EQ(diagnostics(), "");
    std::string error;
    auto m = ModelFile::load(models, "tractor", error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->nodes.size(), 32u);
    EXPECT_EQ(m->nodes.back().parent, 30);
    chain(2000);
    expect_error("its nodes nest more than 32 deep (node 32)");
}

// The file read is the file checked: a buffer swapped for a link out of the assets while
// models load is either refused or read from inside, never read from outside.
TEST_F(HostileModel, ABufferSwappedWhileItIsReadIsNeverReadFromOutside) {
    HB_SKIP_ON_WEB(starts_a_thread);
    BoxModel inside; // 1 m
    inside.write(models, "tractor");
    fs::rename(models / "tractor.bin", models / "inside.bin");
    BoxModel outside;
    outside.positions = BoxModel::corners(4); // 8 m
    outside.write(root / "outside", "tractor");

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const fs::path bin = models / "tractor.bin", next = models / "next.bin";
        while (!stop) {
            std::error_code ec;
            fs::remove(next, ec);
            if (swaps % 2)
                fs::create_hard_link(models / "inside.bin", next, ec);
            else
                fs::create_symlink(root / "outside" / "tractor.bin", next, ec);
            fs::rename(next, bin, ec);
            ++swaps;
        }
    });
    int from_inside = 0, refused = 0, from_outside = 0, other = 0;
    for (int k = 0; k < 4000; ++k) {
        std::string error;
        auto m = ModelFile::load(models, "tractor", error);
        if (m && m->hi.y - m->lo.y < 2)
            ++from_inside;
        else if (m)
            ++from_outside;
        else if (error.find("lies outside") != std::string::npos)
            ++refused;
        else
            ++other; // the name missing for a moment, between a remove and a rename
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(from_outside, 0) << from_inside << " read from inside, " << refused << " refused, " << other
                               << " not found";
    EXPECT_GT(swaps, 100);
    EXPECT_GT(from_inside + refused, 2000);
}

TEST_F(HostileModel, ValuesThatAreNotFiniteOrAbsurdAreRefusedWhereTheyAre) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::function<void(BoxModel&)> make;
        std::string message;
    };
    const Case cases[] = {
        // std::min ignores NaN: with one finite vertex the bounds looked fine.
        {"a NaN position", [&](BoxModel& m) { m.positions[3] = nan; },
         "accessor 0 has a position of nan at vertex 1; positions are finite and within 100000 m"},
        {"every position NaN but one",
         [&](BoxModel& m) { std::fill(m.positions.begin() + 3, m.positions.end(), nan); },
         "accessor 0 has a position of nan at vertex 1; positions are finite and within 100000 m"},
        {"an infinite position", [&](BoxModel& m) { m.positions[0] = -INFINITY; },
         "accessor 0 has a position of -inf at vertex 0; positions are finite and within 100000 m"},
        {"a position a million kilometres off", [&](BoxModel& m) { m.positions[5] = 1e9f; },
         "accessor 0 has a position of 1e+09 at vertex 1; positions are finite and within 100000 m"},
        {"a node scaled by 1e39",
         [&](BoxModel& m) { m.nodes = R"([{"name": "body", "mesh": 0, "scale": [1e39, 1, 1]}])"; },
         "node 0 \"body\" has a scale of 1e+39; a node's values are finite and within 100000"},
        {"a translation past what a float holds",
         [&](BoxModel& m) { m.nodes = R"([{"name": "body", "mesh": 0, "translation": [0, 1e300, 0]}])"; },
         "node 0 \"body\" has a translation of 1e+300; a node's values are finite and within 100000"},
        {"a matrix with a huge value",
         [&](BoxModel& m) {
             m.nodes = R"([{"name": "body", "mesh": 0, "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-3e38,0,1]}])";
         },
         "node 0 \"body\" has a matrix value of -3e+38; a node's values are finite and within 100000"},
        {"a rotation of length 0",
         [&](BoxModel& m) { m.nodes = R"([{"name": "body", "mesh": 0, "rotation": [0, 0, 0, 0]}])"; },
         "node 0 \"body\" has a rotation of length 0"},
        // Each scale is within bounds; nine of them multiply past a float.
        {"scales that multiply past a float",
         [&](BoxModel& m) {
             m.nodes = list_of(9, R"({"name": "n#", "scale": [1e5, 1e5, 1e5], "children": [#+]})");
             for (int k = 8; k >= 0; --k) {
                 std::string from = "[" + std::to_string(k) + "+]";
                 m.nodes.replace(m.nodes.find(from), from.size(), "[" + std::to_string(k + 1) + "]");
             }
             m.nodes = m.nodes.substr(0, m.nodes.size() - 1) + ", {\"mesh\": 0}]";
         },
         "node 7 \"n7\": its transforms and its parents' multiply past what a number holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxModel m;
        c.make(m);
        m.write(models, "tractor");
        expect_error(c.message);
    }
}

// The real binary, with its assets named relative to where it runs: the models load (they
// were all refused as "outside"), and a broken model stops the start with exit 2.
TEST(HostileModelBinary, ARelativeAssetsDirectoryLoadsModelsAndABrokenOneExitsWithTwo) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    fs::path assets = dir.path() / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directories(assets / "models");
    write_bytes(assets / "build.yaml", "scenes: [Farm]\n");
    write_bytes(assets / "scenes/Farm.yaml", "objects:\n  - {name: Barn, components: {renderer: {model: barn}}}\n");
    BoxModel().write(assets / "models", "barn");
    const std::string relative = fs::relative(assets, fs::current_path()).string();
    ASSERT_TRUE(fs::path(relative).is_relative()) << relative;
    const std::vector<std::string> args{"--headless", "--memory-prefs", "--assets", relative};
    BinaryOutcome good = run_binary(dir.path(), args, "", {}, {768, 60});
    EXPECT_EQ(good.code, 0) << good.out << good.err;
    EXPECT_EQ(good.err, "");

    BoxModel broken;
    broken.positions[4] = std::nanf("");
    broken.write(assets / "models", "barn");
    BinaryOutcome bad = run_binary(dir.path(), args, "", {}, {768, 60});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("Farm.yaml:2:49: renderer model \"barn\": accessor 0 has a position of nan at vertex 1"),
              std::string::npos)
        << bad.err;

    // And a buffer that really is outside says so of the directory it was given.
    BoxModel out;
    out.buffers = R"([{"uri": "../../barn.bin", "byteLength": 168}])";
    out.write(assets / "models", "barn");
    BoxModel().write(dir.path(), "barn");
    bad = run_binary(dir.path(), args, "", {}, {768, 60});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("renderer model \"barn\": its buffer barn.bin lies outside " + relative + "/models"),
              std::string::npos)
        << bad.err;
}

} // namespace
} // namespace hb::test
