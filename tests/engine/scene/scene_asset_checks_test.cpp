// The pass that checks the files a plan names, on its own: which clips stay in the table,
// under which path, and that each mistake stays at the place that named the file.
#include "engine/scene/scene_asset_checks.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/wav_bytes.hpp"
#include "support/scratch_name.hpp"

namespace hb::engine {
namespace {

namespace fs = std::filesystem;

class AssetDir {
public:
    AssetDir() : root_(fs::temp_directory_path() / ("hb_asset_checks_" + hb::test::scratch_name())) {
        fs::create_directories(root_ / "audio");
        fs::create_directories(root_ / "models");
        write("audio/click.wav", test::wav_bytes({}));
        write("audio/noise.wav", "not a recording at all");
    }
    ~AssetDir() { fs::remove_all(root_); }
    void write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

TEST(SceneAssetChecks, OnlyClipsThatPlayStayInTheTableEachMistakeAtItsClip) {
    AssetDir dir;
    ScenePlan plan;
    plan.clips = {{"Click", "click.wav", {2, 10}}, {"Gone", "gone.wav", {3, 9}}, {"Noise", "noise.wav", {4, 10}}};
    DiagnosticLog log("s.yaml");
    SceneAssetChecks(dir.root(), log).check_clips(plan);
    ASSERT_EQ(plan.clips.size(), 1u);
    EXPECT_EQ(plan.clips[0].name, "Click");
    EXPECT_EQ(plan.clips[0].file, "audio/click.wav"); // where the sound device opens it
    auto found = log.take();
    ASSERT_EQ(found.size(), 2u) << diagnostics_text(found);
    EXPECT_EQ(found[0].text(),
              "s.yaml:3:9: clip \"Gone\": there is no file \"gone.wav\" in " + (dir.root() / "audio").string());
    EXPECT_EQ(found[1].line, 4);
    EXPECT_EQ(found[1].message.rfind("clip \"Noise\": \"noise.wav\" ", 0), 0u) << found[1].message;
}

TEST(SceneAssetChecks, WithoutAnAssetsDirectoryNothingIsOpenedOrChanged) {
    ScenePlan plan;
    plan.clips = {{"Gone", "gone.wav", {1, 1}}};
    plan.models = {{"nowhere", {2, 2}, 0}};
    DiagnosticLog log("s.yaml");
    SceneAssetChecks checks({}, log);
    checks.check_clips(plan);
    checks.check_models(plan);
    EXPECT_EQ(log.errors(), 0u);
    ASSERT_EQ(plan.clips.size(), 1u);
    EXPECT_EQ(plan.clips[0].file, "gone.wav");
}

// Each model is loaded once however many renderers name it, and reported at every place,
// in the template copy that named it.
TEST(SceneAssetChecks, AModelThatCannotLoadIsReportedAtEachPlaceThatNamesIt) {
    AssetDir dir;
    dir.write("models/broken.gltf", "{ this is no model");
    ScenePlan plan;
    plan.models = {{"broken", {5, 14}, 0}, {"broken", {9, 20}, 0}};
    DiagnosticLog log("s.yaml");
    SceneAssetChecks(dir.root(), log).check_models(plan);
    auto found = log.take();
    ASSERT_EQ(found.size(), 2u) << diagnostics_text(found);
    EXPECT_EQ(found[0].line, 5);
    EXPECT_EQ(found[1].line, 9);
    EXPECT_EQ(found[0].message, found[1].message);
    EXPECT_EQ(found[0].message.rfind("renderer model \"broken\": ", 0), 0u) << found[0].message;
    EXPECT_EQ(log.copy(), 0u);
}

} // namespace
} // namespace hb::engine
