// The game's own scenes pass the loader's strict check: every reference the game needs is
// wired, every list is long enough, every binding names a real operation.
#include <gtest/gtest.h>

#include "engine/scene_files.hpp"
#include "game_classes.hpp"

namespace hb::test {
namespace {

using engine::SceneFiles;
using engine::SceneLoadOptions;

class GameScenes : public ::testing::Test {
protected:
    void SetUp() override {
        add_game_classes(classes);
        SceneLoadOptions options;
        options.strict = true;
        std::vector<engine::Diagnostic> diagnostics;
        files = SceneFiles::open(HB_ASSETS, classes, options, diagnostics);
        ASSERT_TRUE(files) << engine::diagnostics_text(diagnostics);
    }
    ClassTable classes;
    std::unique_ptr<SceneFiles> files;
};

TEST_F(GameScenes, BuildListStartsWithTheSplashAndHoldsTheFiveScenes) {
    std::vector<std::string> want{"Splash", "MainMenu", "LevelSelection", "Level1", "AdTest"};
    EXPECT_EQ(files->build_list(), want);
}

TEST_F(GameScenes, EverySceneIsCleanUnderTheStrictCheck) {
    for (const std::string& scene : files->build_list()) {
        SCOPED_TRACE(scene);
        auto diagnostics = files->check(scene);
        EXPECT_TRUE(diagnostics.empty()) << engine::diagnostics_text(diagnostics);
        std::string error;
        EXPECT_TRUE(files->prepare(scene, error)) << error;
    }
}

} // namespace
} // namespace hb::test
