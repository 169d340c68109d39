// The game's own scenes: they pass the loader's strict check (every reference the game
// needs is wired, every list is long enough, every binding names a real operation), and
// the bindings whose arguments the game cannot check carry the right ones.
#include <gtest/gtest.h>

#include "engine/scene/scene_files.hpp"
#include "level/cutter.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using engine::SceneFiles;
using engine::SceneLoadOptions;

// Opens the game's own assets under the strict option and inspects bindings as data: no button is
// pressed here, only the operation's name and its argument are read.
class GameScenes : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        SceneLoadOptions options;
        options.strict = true;
        std::vector<engine::Diagnostic> diagnostics;
        files = SceneFiles::open(HB_ASSETS, classes, options, diagnostics);
        ASSERT_TRUE(files) << engine::diagnostics_text(diagnostics);
        // The runtime gets a bare pointer while the fixture keeps ownership, so files must stay
        // put for as long as scenes are loaded from it.
        rt->set_scene_source(files.get());
    }
    void load(const std::string& scene) {
        std::string error;
        // A failed ASSERT returns from this helper only; the calling test carries on, so it checks
        // what it fetches next.
        ASSERT_TRUE(rt->load_now(scene, error)) << error;
    }
    // The one click binding of a button, with its argument.
    const engine::Binding* binding(const std::string& path) {
        SceneObject o = world().find_path(path);
        EXPECT_TRUE(o) << path;
        const engine::ObjectData* d = world().get(o);
        // Exactly one binding is required, which also makes front() valid below. Failure gives
        // null, as ASSERT cannot be used in a function that returns a value, so callers test the
        // pointer before using it.
        if (!d || !d->button || d->button->on_click.size() != 1) {
            ADD_FAILURE() << path << " is not a button with one binding";
            return nullptr;
        }
        return &d->button->on_click.front();
    }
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
        // EXPECT rather than ASSERT, so one bad scene does not hide the faults of those after it.
        EXPECT_TRUE(diagnostics.empty()) << engine::diagnostics_text(diagnostics);
        std::string error;
        EXPECT_TRUE(files->prepare(scene, error)) << error;
    }
}

TEST_F(GameScenes, EachInstructionPanelsOkClosesThatPanel) {
    load("Level1");
    Cutter* cutter = Cutter::ins.get();
    ASSERT_TRUE(cutter);
    ASSERT_EQ(cutter->InstructionPanels.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        // The argument must equal the panel's position in this list, counted from 0: the first
        // panel's OK carries 0 and the last 14, whatever the panels are called.
        SceneObject panel = cutter->InstructionPanels[static_cast<std::size_t>(k)];
        std::string path = "/UI/Instructions/" + panel.name() + "/OK";
        SCOPED_TRACE(path);
        const engine::Binding* b = binding(path);
        ASSERT_TRUE(b && b->operation);
        EXPECT_EQ(b->operation->name, "InstructionOk");
        // std::get throws on another alternative, so the type is settled first.
        ASSERT_TRUE(std::holds_alternative<int>(b->argument));
        EXPECT_EQ(std::get<int>(b->argument), k);
    }
}

TEST_F(GameScenes, LevelButtonsStartTheirOwnLevels) {
    load("LevelSelection");
    // Levels count from 1, unlike the panels: Level15 carries 15.
    for (int n = 1; n <= 15; ++n) {
        std::string path = "/Canvas/LevelScreen/Buttons/Level" + std::to_string(n);
        SCOPED_TRACE(path);
        const engine::Binding* b = binding(path);
        ASSERT_TRUE(b && b->operation);
        EXPECT_EQ(b->operation->name, "OnClickLevel");
        ASSERT_TRUE(std::holds_alternative<int>(b->argument));
        EXPECT_EQ(std::get<int>(b->argument), n);
        // No frame has run since the load, so this is the state the load itself leaves, level 1
        // included.
        EXPECT_FALSE(world().get(world().find_path(path))->button->interactable) << "locked until unlocked";
    }
}

} // namespace
} // namespace hb::test
