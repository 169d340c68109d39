// Every screen of the game as the window draws it, checked the way a reader would: nothing
// drawn lies on anything else unless it belongs to it, and every text stands out from what
// it is drawn on. The screens are the real scenes in the real player: the menus (with the
// banner up, as the level selection leaves it), the ad test screen (banner and MREC up), and
// each of the fifteen levels at its start, in play, paused, failed and completed, with the
// frame-time panel on and, in play, the steering wheel shown; a finger has touched the window
// first, so the touch controls are up wherever they show (in play only) and the panels read as
// on a phone; level 1's panels are checked before a touch too, in their keys' wording. They are
// checked at the reference size and in windows smaller, taller and wider than it.
//
// What counts as drawn: a filled panel, an image, a button, a slider, a non-empty text;
// the banner, the MREC, the steering wheel, the touch controls, the frame-time panel, the map of what is left
// and the player's notices count too. A panel that
// covers the whole canvas opaquely is a screen: what lies under it is out of sight, and
// what is drawn over it is drawn on it (its own content, the banner, the frame-time panel).
// A full-screen ad covers everything by design; the checks close it first, as a player does.
//
// Contrast is measured on the rendered pixels: the frame is drawn again without its texts,
// and each text's ink pixels (where the two frames differ) are compared with what the frame
// shows there without the text, by the relative luminance of sRGB colours.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "desktop/game_window_fixture.hpp"
#include "outcome/level_complete_manager.hpp"

namespace hb::test {
namespace {

using desktop::Pixels;
using desktop::Rect;

double channel(double v) {
    v /= 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double l1, double l2) {
    if (l1 < l2) std::swap(l1, l2);
    return (l1 + 0.05) / (l2 + 0.05);
}

struct Drawn {
    std::string name;
    Rect rect;
    int item = -1; // its canvas item, -1 for the player's own
};

bool overlapping(const Rect& a, const Rect& b) {
    const float slack = 0.5f; // touching edges and rounding do not count
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > slack && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > slack;
}
bool inside(const Rect& inner, const Rect& outer, float slack = 1) {
    return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
           inner.y1 <= outer.y1 + slack;
}
std::string show(const Rect& r) {
    std::ostringstream o;
    o << "[" << std::lround(r.x0) << ", " << std::lround(r.y0) << " - " << std::lround(r.x1) << ", "
      << std::lround(r.y1) << "]";
    return o.str();
}

class ScreenReadability : public GameWindowFixture {
protected:
    void SetUp() override {
        GameWindowFixture::SetUp();
        if (!session) return;
        load("Splash");
    }
    void TearDown() override {
        if (screens > 0)
            RecordProperty("lowest_contrast", std::to_string(lowest) + ":1, " + lowest_where + ", over " +
                                                  std::to_string(screens) + " screens");
        GameWindowFixture::TearDown();
    }

    bool open(int width, int height) {
        player.reset();
        desktop::DesktopOptions o = quiet_options();
        o.width = width;
        o.height = height;
        o.overlay = true; // the frame-time panel is a widget like the others
        if (!open_game_player(o)) return false;
        if (touched) touch_once();
        return true;
    }
    // A finger down and up in a corner, as a phone's player's first touch: the touch
    // controls come up from then on, wherever they show.
    void touch_once() {
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.fingerId = 1;
            e.tfinger.x = e.tfinger.y = 0.001f;
            e.tfinger.windowID = player->window().id();
            SDL_PushEvent(&e);
        }
        step();
    }
    void press(const std::string& path) {
        SceneObject b = at(path);
        ASSERT_TRUE(rt().press(b)) << path << " could not be pressed";
    }
    // A shown full-screen ad closed with its close button, as a player does.
    void close_ads() {
        engine::SimulatedAdNetwork& net = session->ads();
        if (net.covering()) net.close_shown();
        step(2);
    }
    // Into the level scene on level n through the menus once the banner is up.
    void to_level(int n) {
        session->services().prefs->set_int(key::LevelNumber, n);
        std::string error;
        ASSERT_TRUE(rt().load_now("Level1", error)) << error;
        step(4);
    }
    // A new game and no window, for a test that opens one at each of several sizes.
    void start_afresh() {
        player.reset();
        session.reset();
        SetUp();
    }
    void from_the_splash_to_the_banner() {
        step(5 * 60); // the splash's four seconds, into the main menu
        ASSERT_EQ(rt().active_scene(), "MainMenu");
        press("/Canvas/Play");
        step(2 * 60); // the banner comes 1.5 s after the level selection opens
        ASSERT_EQ(rt().active_scene(), "LevelSelection");
        ASSERT_TRUE(player->snapshot().ads.banner_visible()) << "the level selection shows the banner";
    }
    SceneObject open_instructions() {
        for (SceneObject panel : world().find_path("/UI/Instructions").children())
            if (panel.active_self()) return panel;
        return {};
    }

    // Everything drawn this frame, widgets in drawing order, then the player's own.
    std::vector<Drawn> drawn() {
        const desktop::CanvasLayout& layout = player->snapshot().layout;
        const auto& items = layout.items();
        std::vector<Drawn> out;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const engine::ObjectData* o = world().get(items[k].object);
            bool shows = (o->panel && o->widget->color.a > 0) || o->image || o->button || o->slider ||
                         (o->text && !o->text->text.empty());
            if (shows) out.push_back({items[k].object.name(), items[k].rect, static_cast<int>(k)});
        }
        const desktop::AdOverlay& ads = player->snapshot().ads;
        if (ads.banner_visible()) out.push_back({"the banner", ads.banner(), -1});
        if (ads.mrec_visible()) out.push_back({"the MREC", ads.mrec(), -1});
        if (rt().vehicle_settings.steering_wheel)
            out.push_back({"the steering wheel", desktop::SteeringWheel::rect(layout), -1});
        if (player->snapshot().touch_shown) {
            using desktop::TouchControls, desktop::TouchPart;
            out.push_back({"the throttle pedal", TouchControls::rect(layout, TouchPart::Throttle), -1});
            out.push_back({"the brake pedal", TouchControls::rect(layout, TouchPart::Brake), -1});
            if (!rt().vehicle_settings.steering_wheel && !rt().vehicle_settings.tilt) {
                out.push_back({"the left arrow", TouchControls::rect(layout, TouchPart::Left), -1});
                out.push_back({"the right arrow", TouchControls::rect(layout, TouchPart::Right), -1});
            }
        }
        if (player->snapshot().service_notice)
            out.push_back({"the notice", desktop::UiDrawer::notice_rect(layout), -1});
        if (player->snapshot().overlay_shown)
            out.push_back({"the frame-time panel", desktop::UiDrawer::diagnostics_rect(layout), -1});
        if (const auto& map = player->snapshot().map_drawn) out.push_back({"the map of what is left", *map, -1});
        return out;
    }
    bool is_screen(const Drawn& d) {
        if (d.item < 0) return false;
        const engine::ObjectData* o = world().get(player->snapshot().layout.items()[static_cast<std::size_t>(d.item)].object);
        return o->panel && o->widget->color.a >= 0.99f && inside(player->snapshot().layout.canvas(), d.rect, 0);
    }
    bool related(int a, int b) {
        const auto& items = player->snapshot().layout.items();
        for (int k = a; k >= 0; k = items[static_cast<std::size_t>(k)].parent)
            if (k == b) return true;
        for (int k = b; k >= 0; k = items[static_cast<std::size_t>(k)].parent)
            if (k == a) return true;
        return false;
    }
    std::string path_of(int item) {
        std::string p;
        for (int k = item; k >= 0; k = player->snapshot().layout.items()[static_cast<std::size_t>(k)].parent)
            p = "/" + player->snapshot().layout.items()[static_cast<std::size_t>(k)].object.name() + p;
        return p;
    }

    // The whole check of the screen as it stands.
    void check(const std::string& state) {
        SCOPED_TRACE(state + " (" + rt().active_scene() + ", window " +
                     std::to_string(static_cast<int>(player->snapshot().layout.canvas().x1)) + "x" +
                     std::to_string(static_cast<int>(player->snapshot().layout.canvas().y1)) + ")");
        ASSERT_FALSE(player->snapshot().ads.covering());
        ASSERT_EQ(player->snapshot().touch.seen(), touched);
        if (!player->snapshot().driven_vehicle) {
            EXPECT_FALSE(player->snapshot().touch_shown) << "touch controls on a menu";
        }
        Pixels with, without;
        player->redraw(with, true);
        std::vector<desktop::DrawnText> texts = player->snapshot().texts;
        player->redraw(without, false);
        ++screens;
        // HB_UI_SHOTS=DIR keeps a picture of each screen checked, to look at.
        if (const char* dir = std::getenv("HB_UI_SHOTS")) {
            std::string name = std::to_string(static_cast<int>(player->snapshot().layout.canvas().x1)) + "_" + state;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            std::string error;
            desktop::Screenshot::write_png(with, std::string(dir) + "/" + name + ".png", error);
        }

        // Nothing lies on anything else unless it belongs to it.
        std::vector<Drawn> all = drawn();
        std::vector<bool> hidden(all.size(), false);
        for (std::size_t s = 0; s < all.size(); ++s)
            if (is_screen(all[s]))
                for (std::size_t k = 0; k < s; ++k)
                    if (all[k].item >= 0) hidden[k] = true;
        for (std::size_t a = 0; a < all.size(); ++a)
            for (std::size_t b = a + 1; b < all.size(); ++b) {
                if (hidden[a] || hidden[b] || is_screen(all[a]) || is_screen(all[b])) continue;
                if (all[a].item >= 0 && all[b].item >= 0 && related(all[a].item, all[b].item)) continue;
                if (!overlapping(all[a].rect, all[b].rect)) continue;
                ADD_FAILURE() << (all[a].item >= 0 ? path_of(all[a].item) : all[a].name) << " " << show(all[a].rect)
                              << " overlaps " << (all[b].item >= 0 ? path_of(all[b].item) : all[b].name) << " "
                              << show(all[b].rect);
            }

        // Every text in sight stays in its box and stands out from what it is drawn on.
        for (const desktop::DrawnText& t : texts) {
            if (t.text.find_first_not_of(" \n") == std::string::npos) continue;
            bool out_of_sight = false;
            for (std::size_t k = 0; k < all.size(); ++k)
                if (hidden[k] && all[k].item >= 0 &&
                    player->snapshot().layout.items()[static_cast<std::size_t>(all[k].item)].object == t.object)
                    out_of_sight = true;
            if (out_of_sight) continue;
            std::string who =
                (t.object ? t.object.name() : std::string("the player's")) + " \"" + t.text.substr(0, 40) + "\"";
            EXPECT_TRUE(inside(t.ink, t.box))
                << who << " spills out of its box: " << show(t.ink) << " in " << show(t.box);
            double ink_l = luminance(t.colour.r * 255, t.colour.g * 255, t.colour.b * 255);
            int ink = 0;
            double worst = 1e9;
            for (int y = std::max(0, static_cast<int>(t.ink.y0));
                 y < std::min(with.height, static_cast<int>(t.ink.y1) + 1); ++y)
                for (int x = std::max(0, static_cast<int>(t.ink.x0));
                     x < std::min(with.width, static_cast<int>(t.ink.x1) + 1); ++x) {
                    Pixels::Rgb a = with.at(x, y), b = without.at(x, y);
                    if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 90) continue;
                    ++ink;
                    double alpha = t.colour.a;
                    double under = luminance(b.r, b.g, b.b);
                    double l = alpha >= 1 ? ink_l
                                          : luminance(alpha * t.colour.r * 255 + (1 - alpha) * b.r,
                                                      alpha * t.colour.g * 255 + (1 - alpha) * b.g,
                                                      alpha * t.colour.b * 255 + (1 - alpha) * b.b);
                    worst = std::min(worst, contrast(l, under));
                }
            if (ink == 0) {
                ADD_FAILURE() << who << " leaves no ink: it is drawn in the colour of what is under it, or not at all";
                continue;
            }
            EXPECT_GE(worst, 4.5) << who << ": contrast " << worst << ":1 against what it is drawn on";
            if (worst < lowest) {
                lowest = worst;
                lowest_where = who + " in " + state;
            }
        }
    }

    // One level: at its start, after its instruction panel (and with the steering wheel
    // shown), paused, failed on time, and completed.
    void check_level(int n) {
        std::string level = "level " + std::to_string(n);
        to_level(n);
        check(level + " at its start");
        SceneObject panel = open_instructions();
        ASSERT_TRUE(panel) << level << " opens on an instruction panel";
        press("/UI/Instructions/" + panel.name() + "/OK");
        step(6);
        check(level + " after its instruction panel");
        press("/HUD/Steering"); // the steering wheel comes up
        step(2);
        check(level + " with the steering wheel");
        // The task's own controls, shown as the level's rules show them once the lorry is on.
        for (const char* path : task_controls(n)) {
            SceneObject o = at(path);
            o.activate();
            for (SceneObject p = o.parent(); p; p = p.parent())
                p.activate();
        }
        if (!task_controls(n).empty()) {
            step(2);
            check(level + " with its task's own controls");
        }
        press("/HUD/Pause");
        close_ads();
        check(level + " paused");
        press("/UI/PausePanel/Resume");
        step(2);
        Cutter::ins->time = 0.05f; // the countdown runs out
        step(3);
        close_ads();
        ASSERT_TRUE(at("/UI/LevelFailPanel").active_in_hierarchy()) << level;
        check(level + " failed");

        to_level(n);
        press("/UI/Instructions/" + open_instructions().name() + "/OK");
        step(2);
        LevelCompleteManager::i = 44; // the patch counter's completion, which any level can show
        step(12);
        close_ads();
        ASSERT_TRUE(at("/UI/LevelCompletePanel").active_in_hierarchy()) << level;
        check(level + " completed");
        if (n != 15) return;

        // The last level ends the season in its own zone, with its own panel.
        to_level(15);
        press("/UI/Instructions/" + open_instructions().name() + "/OK");
        SceneObject zone = at("/Levels/Level15/EastField"), bay = at("/Tractor/Lorry/LoadBay");
        at("/Tractor/Lorry").activate();
        zone.activate();
        step(2);
        ASSERT_TRUE(world().can_report(zone) && world().can_report(bay));
        world().deliver_trigger(zone, bay, true); // the lorry's load bay drives in
        step(12);
        close_ads();
        ASSERT_TRUE(at("/UI/SeasonCompletePanel/Finish").active_in_hierarchy());
        check("the season completed");
    }

    static std::vector<const char*> task_controls(int n) {
        switch (n) {
        case 4:
            return {"/HUD/SprayButton"};
        case 5:
            return {"/HUD/WaterButton"};
        case 6:
            return {"/HUD/CutterButton"};
        case 10:
            return {"/Levels/Level10/ThresherHud/ReverseOnly", "/Levels/Level10/ThresherHud/Walk"};
        case 11:
            return {"/Cameras/CombineView/HarvesterCam/HarvestHud/Cut",
                    "/Cameras/CombineView/HarvesterCam/HarvestHud/Unload"};
        case 13:
            return {"/Levels/Level13/CombineCrew/HarvesterCam/HarvestHud/Cut"};
        default:
            return {};
        }
    }

    bool touched = true; // a finger touches the window as it opens: the panels read as on a phone
    int screens = 0;
    double lowest = 1e9; // the lowest text contrast measured, and where
    std::string lowest_where;
};

#define HB_OPEN_OR_SKIP(w, h)                                                                                          \
    do {                                                                                                               \
        if (!open(w, h)) HB_NO_GL_CONTEXT(why);                                \
    } while (0)

TEST_F(ScreenReadability, TheMenusAndTheAdTestScreen) {
    for (auto [w, h] : {std::pair{1280, 720}, {800, 450}, {1024, 768}, {1600, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start_afresh();
        HB_OPEN_OR_SKIP(w, h);
        step(3);
        check("the splash");
        from_the_splash_to_the_banner();
        check("the level selection");
        press("/Canvas/LevelScreen/Rate");
        step(2);
        check("the rate panel");
        press("/Canvas/RatePanel/NotNow");
        step(2);
        EXPECT_FALSE(at("/Canvas/RatePanel").active_in_hierarchy()) << "Not now closes the rate panel";
        press("/Canvas/LevelScreen/Quit");
        close_ads();
        check("the level selection's quit panel");
        press("/Canvas/QuitPanel/No");
        step(2);
        press("/Canvas/LevelScreen/MoreGames");
        step(2);
        EXPECT_EQ(player->snapshot().service_notice.body, "https://www.example.com/haybrook/more")
            << "More games shows the address it opens";
        check("the level selection with the address opened");
        step(static_cast<int>(desktop::ServiceNotices::shown_seconds * 60) + 2);
        EXPECT_FALSE(player->snapshot().service_notice) << "the notice goes after a few seconds";
        press("/Canvas/LevelScreen/Buttons/Level1");
        step(2);
        check("the loading screen");

        std::string error;
        ASSERT_TRUE(rt().load_now("MainMenu", error)) << error;
        step(3);
        check("the main menu, the banner still up");
        press("/Canvas/Share");
        step(2);
        EXPECT_NE(player->snapshot().service_notice.body.find("Enjoy Farming in the Valleys"), std::string::npos)
            << "Share shows the text the share sheet gets: " << player->snapshot().service_notice.body;
        check("the main menu with the share notice");
        press("/Canvas/Quit");
        step(2);
        check("the main menu's quit panel");

        // The ad test screen as the console opens it, in a process of its own: it sets up
        // the ad SDK itself.
        start_afresh();
        HB_OPEN_OR_SKIP(w, h);
        ASSERT_TRUE(rt().load_now("AdTest", error)) << error;
        step(120); // the SDK reports itself ready
        EXPECT_FALSE(player->snapshot().ads.banner_visible());
        press("/Canvas/Banner");
        press("/Canvas/MRec");
        step(3);
        EXPECT_TRUE(player->snapshot().ads.banner_visible());
        EXPECT_TRUE(player->snapshot().ads.mrec_visible());
        check("the ad test screen with its banner and MREC");
    }
    EXPECT_EQ(screens, 4 * 10);
}

TEST_F(ScreenReadability, EveryLevelAtTheReferenceSize) {
    HB_OPEN_OR_SKIP(1280, 720);
    from_the_splash_to_the_banner();
    for (int n = 1; n <= 15; ++n)
        check_level(n);
    EXPECT_EQ(screens, 15 * 6 + 6 + 1);
}

// A window smaller than the reference canvas scales the canvas down; a taller one has more
// canvas above and below, a wider one at the sides: the layout holds in each.
TEST_F(ScreenReadability, EveryLevelInSmallerAndOtherShapedWindows) {
    for (auto [w, h] : {std::pair{800, 450}, {960, 720}, {1600, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start_afresh();
        HB_OPEN_OR_SKIP(w, h);
        from_the_splash_to_the_banner();
        for (int n : {1, 4, 10, 11, 15})
            check_level(n);
    }
}

// Before a touch the panels tell the keys and the mouse (after one, the fingers, as the tests
// above see them): level 1's instruction panel and the pause panel in those words, at the
// reference size and in the smallest window.
TEST_F(ScreenReadability, TheKeysPanelsBeforeATouch) {
    touched = false;
    for (auto [w, h] : {std::pair{1280, 720}, {800, 450}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start_afresh();
        HB_OPEN_OR_SKIP(w, h);
        from_the_splash_to_the_banner();
        to_level(1);
        check("level 1 at its start");
        auto drawn_starts = [&](const std::string& path, const std::string& starts) {
            for (const desktop::DrawnText& t : player->snapshot().texts)
                if (t.object == world().find_path(path)) return t.text.rfind(starts, 0) == 0;
            return false;
        };
        EXPECT_TRUE(drawn_starts("/UI/Instructions/Panel00/Keys", "Keys: W or Up"));
        press("/UI/Instructions/Panel00/OK");
        step(2);
        press("/HUD/Pause");
        close_ads();
        check("level 1 paused");
        EXPECT_TRUE(drawn_starts("/UI/PausePanel/Keys", "W or Up: throttle"));
    }
}

// A player who pauses while the hitch's fade is black sees the pause panel over the black,
// not a black screen with nothing to press.
TEST_F(ScreenReadability, APauseInTheHitchsFadeShowsThePausePanelOverIt) {
    HB_OPEN_OR_SKIP(1280, 720);
    from_the_splash_to_the_banner();
    to_level(1);
    press("/UI/Instructions/Panel00/OK");
    step(2);
    at("/UI/ScreenFade").activate(); // as the hitch does
    step(2);
    press("/HUD/Pause");
    close_ads();
    check("level 1 paused in the hitch's fade");
    std::vector<Drawn> all = drawn();
    auto index_of = [&](const std::string& path) {
        for (std::size_t k = 0; k < all.size(); ++k)
            if (all[k].item >= 0 &&
                player->snapshot().layout.items()[static_cast<std::size_t>(all[k].item)].object == at(path))
                return static_cast<int>(k);
        return -1;
    };
    int fade = index_of("/UI/ScreenFade"), resume = index_of("/UI/PausePanel/Resume");
    ASSERT_GE(fade, 0);
    ASSERT_GE(resume, 0);
    EXPECT_LT(fade, resume) << "the pause panel is drawn under the fade";
}

} // namespace
} // namespace hb::test
