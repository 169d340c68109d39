// The haybrook program's window options, run as the real binary on a small project.
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "desktop/needs_gl.hpp"
#include "support/web_skips.hpp"

namespace {

namespace fs = std::filesystem;

std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running side by side out of each other's
        // files; the remove_all below clears what an interrupted run may have left under the same
        // name.
        dir = fs::temp_directory_path() / ("haybrook_desktop_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The small project, with the renderer's shaders as every project holds them.
        project = (dir / "project").string();
        fs::copy(std::string(HB_TEST_SCENES) + "/../desktop/project", project, fs::copy_options::recursive);
        // Without the recursive option fs::copy takes the files directly in the folder and does
        // not go down into subfolders.
        fs::copy(fs::path(HB_ASSETS) / "shaders", fs::path(project) / "shaders");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program to its end and returns its exit code, or -1 if it did not exit normally,
    // for instance when a signal ended it. `err` is replaced by all of standard error, standard
    // output is dropped, and `env` takes NAME=value pairs.
    int run(const std::string& args, std::string& err, const std::string& env = "") {
        std::string cmd = "env " + env + " SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + quote((dir / "xdg").string()) + " " +
                          quote(HB_BINARY) + " --memory-prefs --assets " + quote(project) + " " + args + " 2>" +
                          quote((dir / "err.txt").string()) + " </dev/null >/dev/null";
        int status = std::system(cmd.c_str());
        std::ifstream f(dir / "err.txt");
        std::stringstream s;
        s << f.rdbuf();
        err = s.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string project;
};

TEST_F(ProgramTest, ScreenshotDrawsTheFramesAfterTheScriptAndWritesThePng) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path script = dir / "setup.hb";
    // The temporary stream is destroyed at the end of the statement, so the script is written out
    // and closed before the program reads it.
    std::ofstream(script) << "load Field\nframes 5\n";
    fs::path shot = dir / "shot.png";
    std::string err;
    int code = run("--script " + quote(script.string()) + " --screenshot " + quote(shot.string()) + " --frames 3", err);
    // A failed start that mentions shaders/ is not put down to a missing GL context: it goes on to
    // fail the exit code check.
    if (code == 2 && err.find("could not start") != std::string::npos && err.find("shaders/") == std::string::npos)
        HB_NO_GL_CONTEXT(err);
    ASSERT_EQ(code, 0) << err;
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Three bytes a pixel, as asked of stbi_load: column 110 of row 60 is pixel 76910 at a width
    // of 1280, so byte 230730.
    const unsigned char* panel = png + (60 * w + 110) * 3;
    EXPECT_NEAR(panel[0], 26, 4);
    EXPECT_NEAR(panel[1], 51, 4);
    EXPECT_NEAR(panel[2], 230, 4);
    // The middle of the 1280 by 720 picture.
    const unsigned char* crate = png + (360 * w + 640) * 3;
    EXPECT_GT(crate[0], 2 * crate[1]);
    stbi_image_free(png);
}

TEST_F(ProgramTest, WithoutAScriptTheWindowOpensOnTheFirstScene) {
    HB_SKIP_ON_WEB(starts_the_game);
    fs::path shot = dir / "first.png";
    std::string err;
    int code = run("--screenshot " + quote(shot.string()), err);
    if (code == 2 && err.find("could not start") != std::string::npos && err.find("shaders/") == std::string::npos)
        HB_NO_GL_CONTEXT(err);
    ASSERT_EQ(code, 0) << err;
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ProgramTest, AScreenshotThatCannotBeWrittenFailsWithTheReason) {
    HB_SKIP_ON_WEB(starts_the_game);
    std::string err;
    // The parent folders are never made, so the write fails whatever rights the test runs with.
    int code = run("--screenshot " + quote((dir / "no" / "such" / "dir.png").string()), err);
    if (code == 2 && err.find("could not start") != std::string::npos && err.find("shaders/") == std::string::npos)
        HB_NO_GL_CONTEXT(err);
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("haybrook: the screenshot was not written: cannot write "), std::string::npos) << err;
}

TEST_F(ProgramTest, WithNoDisplayThePlayerSaysSoAndPlaysTheDemo) {
    HB_SKIP_ON_WEB(starts_the_game);
    std::string err;
    // SDL's offscreen driver is what a machine without a display gets.
    run("", err, "SDL_VIDEODRIVER=offscreen");
    // Only the first line is compared, with its newline. If there is none, npos + 1 wraps to 0 and
    // the empty string fails the comparison.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1),
              "haybrook: no display to open the player's window in; playing the autopilot demo headless\n");
}

} // namespace
