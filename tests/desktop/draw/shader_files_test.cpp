// The renderer's GLSL files: read from inside the assets only, bounded, with the one include
// the fog needs, and a version line for each platform put in front by the code.
#include "desktop/draw/shader_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/store/store_files.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using desktop::GlslDialect;
using desktop::ShaderFiles;

// Gives the tests a scratch directory with an empty assets/shaders in it. The reader's root is the
// assets directory while names are given relative to shaders/, so whatever lies directly in the
// scratch directory is outside the assets.
class ShaderFilesTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir.path() / "assets/shaders"); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() / "assets/shaders" / name, std::ios::binary) << text;
    }
    // Clears the last message first, so that the text compared after a call can only have come
    // from that call.
    std::optional<std::string> read(const std::string& name) {
        error.clear();
        return ShaderFiles(dir.path() / "assets").read(name, error);
    }
    ScratchDir dir;
    std::string error;
};

TEST_F(ShaderFilesTest, AnIncludeLineIsReplacedByItsFileAndTheRestIsKept) {
    write("fog.glsl", "float fogged() { return 1.0; }");
    write("a.frag", "in vec3 v;\n  #include \"fog.glsl\"  \nvoid main() {}\n");
    auto text = read("a.frag");
    ASSERT_TRUE(text) << error;
    // The line marks keep the compiler's line numbers those of each file.
    EXPECT_EQ(*text, "in vec3 v;\n#line 1 1\nfloat fogged() { return 1.0; }\n#line 3 0\nvoid main() {}\n");
}

TEST_F(ShaderFilesTest, AFileThatCannotBeUsedIsOneErrorNamingItAndTheLine) {
    HB_SKIP_ON_WEB(makes_a_fifo);
    write("nested.glsl", "#include \"fog.glsl\"\n");
    write("fog.glsl", "float f;\n");
    // One byte over the limit, the smallest size that must be refused.
    write("big.frag", std::string(ShaderFiles::max_bytes + 1, ' '));
    write("uses_nested.frag", "void main() {}\n#include \"nested.glsl\"\n");
    write("uses_missing.frag", "\n\n#include \"mist.glsl\"\n");
    write("escapes.frag", "#include \"../../secret.glsl\"\n");
    write("bad_include.frag", "#include <fog.glsl>\n");
    // This file exists, so neither "../../" nor the link below can be refused merely for naming
    // something missing.
    std::ofstream(dir.path() / "secret.glsl") << "float s;\n";
    fs::create_symlink(dir.path() / "secret.glsl", dir.path() / "assets/shaders/linked.frag");
    // Opening a FIFO to read blocks until a writer comes, so the reader has to refuse it by its
    // type instead of waiting.
    ASSERT_EQ(::mkfifo((dir.path() / "assets/shaders/fifo.frag").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string error;
    };
    const Case cases[] = {
        {"none.frag", "shaders/none.frag: No such file or directory"},
        {"big.frag", "shaders/big.frag: larger than 64 KiB; a shader file is at most that"},
        {"fifo.frag", "shaders/fifo.frag: Not a regular file"},
        {"uses_missing.frag", "shaders/uses_missing.frag:3: shaders/mist.glsl: No such file or directory"},
        {"uses_nested.frag", "shaders/uses_nested.frag:2: shaders/nested.glsl includes another file; includes do not nest"},
        {"escapes.frag", "shaders/escapes.frag:1: shaders/../../secret.glsl: is not a path inside the assets"},
        {"bad_include.frag", "shaders/bad_include.frag:1: an include is written #include \"file\""},
        {"linked.frag",
         "shaders/linked.frag: leads outside the assets (to " + (dir.path() / "secret.glsl").string() + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(read(c.name));
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ShaderFilesTest, EachPlatformGetsItsVersionLineFirstAndTheSameText) {
    EXPECT_EQ(ShaderFiles::with_version(GlslDialect::Desktop, "#define TAPS 4\n", "void main() {}\n"),
              "#version 330 core\n#define TAPS 4\n#line 1 0\nvoid main() {}\n");
    std::string web = ShaderFiles::with_version(GlslDialect::Web, "", "void main() {}\n");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(web.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(web.find("precision highp float;\n"), std::string::npos);
    EXPECT_EQ(web.substr(web.size() - 25), "#line 1 0\nvoid main() {}\n");
}

// The shipped files read whole, and none carries a version line of its own: it would come
// after the one the code puts first.
TEST(ShippedShaders, EveryProgramsFilesReadAndHoldNoVersionLine) {
    ShaderFiles files(HB_ASSETS);
    for (const char* program : {"lit", "shadow", "sky", "particle", "rain"})
        for (const char* stage : {".vert", ".frag"}) {
            std::string name = std::string(program) + stage, error;
            SCOPED_TRACE(name);
            auto text = files.read(name, error);
            ASSERT_TRUE(text) << error;
            EXPECT_EQ(text->find("#version"), std::string::npos);
            // The text is read with its includes already replaced, so a leftover directive would
            // reach the GLSL compiler.
            EXPECT_EQ(text->find("#include"), std::string::npos);
        }
}

} // namespace
} // namespace hb::test
