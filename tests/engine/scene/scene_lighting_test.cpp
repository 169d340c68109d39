// A scene's `lighting` entry: the light the renderer draws it in, today's when left out.
#include "engine/scene/scene_files.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using engine::Diagnostic;
using engine::Lighting;
using engine::SceneFiles;

// Tests the light a scene leaves in the runtime's assets after a build, and the messages for bad
// lighting settings. The label "lit.yaml" appears only in diagnostics.
class SceneLightingTest : public RuntimeFixture {
protected:
    std::unique_ptr<engine::PreparedScene> prepare(const std::string& yaml, std::vector<Diagnostic>& found) {
        return SceneFiles::prepare_text("lit.yaml", yaml, classes, options, found);
    }
    // Builds the scene into the runtime and gives the light it left there.
    Lighting built(const std::string& yaml) {
        std::vector<Diagnostic> found;
        auto scene = prepare(yaml, found);
        // An EXPECT, because a function that returns a value cannot use ASSERT. The check for null
        // on the next line then skips the build, and the light already in the runtime is returned.
        EXPECT_NE(scene, nullptr) << engine::diagnostics_text(found);
        if (scene) scene->build(*rt);
        return rt->assets().lighting;
    }
    engine::SceneLoadOptions options;
};

TEST_F(SceneLightingTest, KeysSetTheirColoursAndTheRestKeepTodaysLight) {
    Lighting l = built("lighting: {sun_color: [1, 0.5, 0.25], rain_zenith: [0.1, 0.2, 0.3], "
                       "sun_direction: [0, 1, 0]}\nobjects: []");
    // Starts from the default light and changes only the three settings written, so the comparison
    // also catches a change to any other part. Keys without a prefix go to the clear-weather
    // colours, "rain_" keys to the rainy ones, and the sun's direction is shared.
    Lighting expected;
    expected.clear.sun_color = {1, 0.5f, 0.25f};
    expected.rain.zenith = {0.1f, 0.2f, 0.3f};
    expected.sun_direction = {0, 1, 0};
    EXPECT_EQ(l, expected);
}

// The light is the loaded scene's: a scene without an entry does not inherit the last one's.
TEST_F(SceneLightingTest, ASceneWithoutLightingIsLitByTheDefault) {
    // Leaves a black horizon behind first; without it, the next line would pass even if the build
    // never set the light.
    built("lighting: {horizon: [0, 0, 0]}");
    EXPECT_EQ(built("objects: []"), Lighting{});
    EXPECT_EQ(built("lighting: true"), Lighting{});
}

TEST_F(SceneLightingTest, AValueOutsideItsKeysRangeIsAnErrorAtTheNumber) {
    struct Case {
        const char* yaml;
        int line, column;
        const char* message;
    };
    // The ranges differ by key: 2.5 is above the 2 allowed for sun_color, while horizon stops at 1
    // and a direction may go down to -1. A bad number is reported at that number, but a wrong
    // count or a zero direction at the list's bracket, as the fault lies in the list as a whole.
    const Case cases[] = {
        {"lighting:\n  sun_color: [0.5, 2.5, 0.5]", 2, 20, "lighting sun_color: each number is 0 to 2, found 2.5"},
        {"lighting:\n  horizon: [0.5, 0.5, -0.1]", 2, 23, "lighting horizon: each number is 0 to 1, found -0.1"},
        {"lighting:\n  sun_direction: [0, 3, 0]", 2, 22, "lighting sun_direction: each number is -1 to 1, found 3"},
        {"lighting:\n  sun_direction: [0, 0, 0]", 2, 18,
         "lighting sun_direction must not be [0, 0, 0]: it points towards the sun"},
        {"lighting:\n  zenith: [.nan, 0, 0]", 2, 12, "lighting zenith [x, y, z]: expected a number, found the text \".nan\""},
        {"lighting:\n  zenith: [.inf, 0, 0]", 2, 12, "lighting zenith [x, y, z]: expected a number, found the text \".inf\""},
        {"lighting:\n  zenith: [1, 0]", 2, 11, "lighting zenith [x, y, z]: expected a list of 3 numbers, found a list of 2"},
        {"lighting:\n  sun_colour: [1, 1, 1]", 2, 3,
         "unknown lighting setting \"sun_colour\" (did you mean \"sun_color\"?)"},
        {"lighting:\n  zenith: [1, 1, 1]\n  zenith: [0, 0, 0]", 3, 3, "duplicate key \"zenith\" (first at 2:3)"},
        {"lighting: bright", 1, 11,
         "lighting: expected a map of settings (or true for the defaults), found the text \"bright\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        std::vector<Diagnostic> found;
        EXPECT_EQ(prepare(c.yaml, found), nullptr);
        // One diagnostic per case, and it must exist before found[0] is read.
        ASSERT_EQ(found.size(), 1u) << engine::diagnostics_text(found);
        EXPECT_EQ(found[0].text(), "lit.yaml:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " +
                                       c.message);
    }
}

} // namespace
} // namespace hb::test
