// The autopilot's hands in the window: clicks and keys pushed into the player's own event
// handling, each a reaction time after what it answers; and the real program playing the
// first levels that way under an X server.
#include "desktop/player/keyboard_pilot.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "desktop/desktop_fixture.hpp"
#include "support/web_skips.hpp"
#include "support/scratch_name.hpp"

namespace hb::test {
namespace {

using desktop::KeyboardPilot;

// Written by Board::Hit and read back by the tests. The time is the runtime's real_time at the
// click, so it can be compared with a reading taken before the press. SetUp clears the list
// because it outlives a single test.
std::vector<std::pair<std::string, double>> g_clicks; // what was clicked, at which frame time
// Gives Board::Hit its clock. It owns nothing: SetUp points it at the fixture's runtime again for
// each test.
engine::Runtime* g_rt = nullptr;

// The receiver of the buttons' clicks. bound_button looks operations up by the names registered in
// describe(), so a name used there must be registered here.
class Board : public Behaviour {
public:
    static void describe(Describe<Board>& d) {
        d.op_string("Hit", &Board::Hit);
        d.op("Close", &Board::Close);
    }
    void Hit(std::string what) { g_clicks.emplace_back(what, g_rt->clock().real_time); }
    // The button's own menu goes with its press.
    void Close() {
        // Recorded before the menu goes, and under the menu's name, which tells a Close click from
        // a Hit click in g_clicks.
        Hit(menu.name());
        menu.deactivate();
    }
    SceneObject menu;
};

class KeyboardPilotTest : public DesktopFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<Board>("Board"); }
    void SetUp() override {
        DesktopFixture::SetUp();
        g_clicks.clear();
        g_rt = rt.get();
        board = add<Board>(object("Board"));
        camera_at({0, 1, -6});
    }
    // Makes a 200 by 80 button whose click calls `operation` on the board, with `arg` as its
    // argument. An empty parent leaves the placing to widget().
    SceneObject bound_button(std::string name, float x, float y, const char* operation, Value arg,
                             SceneObject parent = {}) {
        SceneObject b = widget(std::move(name), 0.5f, 0.5f, x, y, 200, 80, {0.9f, 0.9f, 0.9f, 1}, parent);
        button(b);
        data(b).button->on_click.push_back(
            {board->id(), classes.find<Board>()->find_operation(operation), std::move(arg)});
        return b;
    }
    // The pilot is built on *player, so it can exist only once open_player() has succeeded; one
    // frame is run before it starts.
    bool open() {
        if (!open_player()) return false;
        step();
        pilot = std::make_unique<KeyboardPilot>(*rt, *player);
        return true;
    }
    // Asks for the press every frame, as a press step does; the frames it took.
    int press_until_done(SceneObject b, int limit = 120) {
        // press() is asked before each frame, so a result of k means k frames went by first, and 0
        // means the first request was enough. -1 means `limit` requests were all turned down,
        // which the panel test expects.
        for (int k = 0; k < limit; ++k) {
            if (pilot->press(b)) return k;
            pilot->frame();
        }
        return -1;
    }
    engine::VehicleData& input(SceneObject v) { return *data(v).vehicle; }

    Board* board = nullptr;
    std::unique_ptr<KeyboardPilot> pilot;
};

// Needs a `why` in scope to report. The do/while makes the macro one statement, so it can stand
// wherever a call could.
#define HB_OPEN_OR_SKIP()                                                                                              \
    do {                                                                                                               \
        if (!open()) HB_NO_GL_CONTEXT(why);                                    \
    } while (0)

TEST_F(KeyboardPilotTest, APressIsAMouseClickAReactionTimeAfterTheButtonWasSeen) {
    SceneObject play = bound_button("Play", 0, 0, "Hit", std::string("Play"));
    // Clear of Play: the menu's middle is at 250 and it is 150 high, so its near edge is at 175,
    // while Play reaches only 40 from its own middle at 0.
    SceneObject menu = widget("Menu", 0.5f, 0.5f, 0, 250, 400, 150, {0.2f, 0.2f, 0.2f, 1});
    data(menu).panel = true;
    SceneObject go = bound_button("Go", 0, 0, "Close", {}, menu);
    board->menu = menu;
    start();
    HB_OPEN_OR_SKIP();

    double seen = rt->clock().real_time;
    int frames = press_until_done(play);
    ASSERT_GE(frames, 0) << "the press never happened";
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(g_clicks[0].first, "Play");
    EXPECT_GE(g_clicks[0].second - seen, KeyboardPilot::reaction_seconds - 1e-9) << "no faster than a player reacts";
    // The tenth of a second, about six frames at 60 Hz, leaves room for the click to land on a
    // whole frame.
    EXPECT_LT(g_clicks[0].second - seen, KeyboardPilot::reaction_seconds + 0.1);
    EXPECT_EQ(player->snapshot().pointer.clicks(), 1) << "through the player's mouse";

    // The press closes the button's own menu: it has still happened.
    EXPECT_GE(press_until_done(go), 0);
    EXPECT_FALSE(go.active_in_hierarchy());
    ASSERT_EQ(g_clicks.size(), 2u);
    // "Menu" is the name Close passes on, so this shows that Go's own operation ran.
    EXPECT_EQ(g_clicks[1].first, "Menu");
}

TEST_F(KeyboardPilotTest, AButtonUnderAPanelIsNotClickedUntilThePanelGoes) {
    SceneObject behind = bound_button("Behind", 0, 0, "Hit", std::string("Behind"));
    SceneObject fade = widget("Fade", 0.5f, 0.5f, 0, 0, 0, 0, {0, 0, 0, 0.5f});
    data(fade).panel = true;
    // A corner of the button shows beside a smaller shield: the pilot clicks there.
    SceneObject corner_play = bound_button("Corner", 400, 0, "Hit", std::string("Corner"));
    // Measured from the middles, the button spans 300 to 500 and the shield 280 to 460, which
    // leaves a strip 40 wide to click.
    SceneObject shield = widget("Shield", 0.5f, 0.5f, 370, 0, 180, 80, {0, 0, 0, 0.5f});
    data(shield).panel = true;
    start();
    HB_OPEN_OR_SKIP();

    // Here the timeout is the pass: sixty refused requests give -1.
    EXPECT_EQ(press_until_done(behind, 60), -1);
    EXPECT_TRUE(g_clicks.empty()) << "no click landed on the panel either";
    EXPECT_EQ(player->snapshot().pointer.clicks(), 0);
    fade.deactivate();
    EXPECT_GE(press_until_done(behind), 0);
    EXPECT_GE(press_until_done(corner_play), 0);
    std::vector<std::string> clicked;
    for (auto& [what, at] : g_clicks)
        clicked.push_back(what);
    // Comparing the whole list also catches a second click on either button, and a late one from
    // the time the panel was up.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Behind", "Corner"}));
}

TEST_F(KeyboardPilotTest, DrivingIsTheKeysAReactionTimeAfterTheDecision) {
    SceneObject tractor = object("Tractor");
    vehicle(tractor);
    start();
    HB_OPEN_OR_SKIP();

    // Full throttle and half steering to the right, decided every frame.
    struct Seen {
        // The counts are frames on which the key was down; steer is the mean of the vehicle's own
        // input, each frame adding its share, so a sixtieth over 60 frames.
        int forward = 0, right = 0, left = 0;
        float steer = 0;
    };
    auto hold = [&](float throttle, float brake, float steer, int frames) {
        Seen s;
        for (int k = 0; k < frames; ++k) {
            pilot->drive(tractor, throttle, brake, steer);
            pilot->frame();
            s.forward += pilot->held(KeyboardPilot::Forward);
            s.right += pilot->held(KeyboardPilot::Right);
            s.left += pilot->held(KeyboardPilot::Left);
            s.steer += input(tractor).steer / static_cast<float>(frames);
        }
        return s;
    };
    // Eight frames are about 0.13 s at 60 Hz, which has to stay below the reaction time for this
    // check to hold.
    Seen early = hold(1, 0, 0.5f, 8);
    EXPECT_EQ(early.forward + early.right, 0) << "nothing before the reaction time";
    EXPECT_EQ(input(tractor).throttle, 0);
    hold(1, 0, 0.5f, 30); // the keys' easing settles
    EXPECT_EQ(input(tractor).throttle, 1) << "W held";
    Seen steady = hold(1, 0, 0.5f, 60);
    EXPECT_NEAR(steady.steer, 0.5f, 0.08f) << "the eased keys hold half a lock";
    // Half a lock comes from tapping one key, so of 60 frames D must be down on more than 10 and
    // fewer than 55.
    EXPECT_GT(steady.right, 10) << "D tapped";
    EXPECT_LT(steady.right, 55) << "not held all the time";
    EXPECT_EQ(steady.left, 0) << "letting go is the way back, not the other key";

    // A quarter of reverse is S on a quarter of the frames; full lock the other way.
    hold(-0.25f, 0, -1, 40);
    int back = 0;
    for (int k = 0; k < 60; ++k) {
        pilot->drive(tractor, -0.25f, 0, -1);
        pilot->frame();
        // The comparison adds 1 for a frame in reverse and 0 otherwise.
        back += input(tractor).throttle < 0;
        EXPECT_FALSE(pilot->held(KeyboardPilot::Forward));
    }
    // A quarter of 60 frames is 15; the 2 either way allow for where in the tapping the count
    // begins.
    EXPECT_NEAR(back, 15, 2);
    EXPECT_FLOAT_EQ(input(tractor).steer, -1);

    // A key held for a vehicle that is no longer the one driven is let go.
    SceneObject other = object("Other");
    vehicle(other);
    SceneObject rig = object("Rig");
    // The player takes the vehicle it drives from the chase camera's target, as the assertion
    // below confirms, so this moves it off the tractor while the full left lock is still being
    // asked for.
    chase_camera(rig).set_target(other);
    step();
    ASSERT_EQ(player->snapshot().driven_vehicle, other);
    // No drive() comes before this frame, so the keys have to be let go by frame() itself.
    pilot->frame();
    for (int k = 0; k < KeyboardPilot::key_count; ++k)
        EXPECT_FALSE(pilot->held(static_cast<KeyboardPilot::Key>(k))) << "key " << k;
}

TEST_F(KeyboardPilotTest, AFullScreenAdIsClosedByItsCloseButton) {
    engine::SimulatedAdNetwork net({1, 1.0, 0.0f, 0.5f});
    rt->swap_ads(&net);
    // Both lambdas hold net by reference. Locals are destroyed in reverse order, so the tokens go
    // before net does.
    engine::HookToken pump = rt->add_event_pump([&] { net.pump(rt->clock().real_time); });
    engine::HookToken cover = rt->add_cover([&] { return net.covering(); });
    shown = desktop::player_closes_ads(net, &android);
    start();
    HB_OPEN_OR_SKIP();
    // The step after the load runs the pump, giving the network a turn before the ad is asked for.
    net.load(FullscreenFormat::Interstitial, "unit");
    step();
    net.show_fullscreen(FullscreenFormat::Interstitial, "unit");
    step(); // the window shows it
    ASSERT_TRUE(net.covering());
    double shown = rt->clock().real_time;
    int k = 0;
    // No press() is made here: frame() alone has to notice the ad and click its close button.
    for (; k < 60 && net.covering(); ++k)
        pilot->frame();
    EXPECT_FALSE(net.covering());
    EXPECT_GE(rt->clock().real_time - shown, KeyboardPilot::reaction_seconds - 1e-9);
    EXPECT_EQ(player->snapshot().pointer.clicks(), 1);
}

// The real program, levels 1 to 3 from the splash, in a window on an X server: xvfb-run's
// own, or the display the tests run on.
std::string quote(const std::string& s) {
    // Inside single quotes the shell takes everything literally except the quote itself, so that
    // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(KeyboardPilotProgram, PlaysTheFirstThreeLevelsWithTimeToSpare) {
    HB_SKIP_ON_WEB(starts_the_game);
    std::string wrapper;
    // xvfb-run is preferred even where DISPLAY is set; -a lets it pick a free server number.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0)
        wrapper = "xvfb-run -a -s '-screen 0 1280x720x24' ";
    else if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server to open the window on: no DISPLAY and no xvfb-run (Debian's xvfb)";
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("haybrook_keyboard_" + scratch_name());
    fs::create_directories(dir);
    // The variables stand ahead of the wrapper so that they reach the program through xvfb-run.
    // The data folder lies in the scratch directory, and the dummy driver needs no sound device.
    std::string cmd = "env SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + quote((dir / "xdg").string()) + " " + wrapper +
                      quote(HB_BINARY) + " --memory-prefs --assets " + quote(HB_ASSETS) +
                      " --autoplay 1-3 --keyboard --window 640x360 >" + quote((dir / "out.txt").string()) + " 2>" +
                      quote((dir / "err.txt").string()) + " </dev/null";
    int status = std::system(cmd.c_str());
    auto read = [](const fs::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    // Both files are read before the directory holding them is removed.
    std::string out = read(dir / "out.txt"), err = read(dir / "err.txt");
    fs::remove_all(dir);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2 && err.find("could not start") != std::string::npos)
        HB_NO_GL_CONTEXT(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;

    // regex_match wants the whole line, so anything else printed on standard output fails the
    // test.
    std::regex line(R"(level=(\d+) result=(\w+) game_s=([0-9.]+) limit_s=([0-9.]+) wall_ms=\d+)");
    std::vector<int> levels;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        SCOPED_TRACE(l);
        levels.push_back(std::stoi(m[1]));
        EXPECT_EQ(m[2], "complete") << err;
        double used = std::stod(m[3]), limit = std::stod(m[4]);
        EXPECT_GT(limit, 0);
        // With a limit of 100 s, for example, the level must be done within 85.
        EXPECT_LE(used, 0.85 * limit) << "at least 15 % of the limit to spare";
    }
    // Also catches empty output, for which the loop above checks nothing, and a level missing,
    // repeated or out of order.
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3})) << err;
}

} // namespace
} // namespace hb::test
