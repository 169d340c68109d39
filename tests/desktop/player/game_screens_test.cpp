// The game's own scenes in the desktop player's window, as a player sees them: the main
// menu, the level selection and the first level. Positions and colours come from the
// scenes' widget data through the runtime, so the checks follow the scene files.
#include <cmath>
#include <map>
#include <sstream>

#include "desktop/game_window_fixture.hpp"

namespace hb::test {
namespace {

using desktop::Pixels;

std::string show(Pixels::Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
Pixels::Rgb rgb_of(Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}
bool near(Pixels::Rgb a, Pixels::Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
// A lit or shaded version of `paint`: the same colour at some brightness, give or take the
// sky's and the fog's tint.
bool shade_of(Pixels::Rgb p, Pixels::Rgb paint) {
    double pc = p.r * paint.r + p.g * paint.g + p.b * paint.b;
    double cc = paint.r * paint.r + paint.g * paint.g + paint.b * paint.b;
    double k = pc / cc;
    if (k < 0.35 || k > 1.6) return false;
    auto off = [&](int a, int b) { return std::abs(a - k * b); };
    return off(p.r, paint.r) < 22 && off(p.g, paint.g) < 22 && off(p.b, paint.b) < 22;
}
// Colours (to 4 bits a channel) that each cover at least a thousandth of the picture.
int distinct_colours(const Pixels& p) {
    std::map<int, int> counts;
    for (std::size_t k = 0; k + 3 < p.rgba.size(); k += 4)
        ++counts[((p.rgba[k] >> 4) << 8) | ((p.rgba[k + 1] >> 4) << 4) | (p.rgba[k + 2] >> 4)];
    int n = 0;
    for (auto& [c, count] : counts)
        n += count * 1000 >= p.width * p.height;
    return n;
}

class GameScreensTest : public GameWindowFixture {
protected:
    // Where the widget is on the window this frame; an empty rectangle when it is not drawn.
    desktop::Rect rect_of(SceneObject o) {
        for (const desktop::CanvasItem& item : player->snapshot().layout.items())
            if (item.object == o) return item.rect;
        ADD_FAILURE() << o.name() << " is not laid out";
        return {};
    }
    bool laid_out(SceneObject o) {
        for (const desktop::CanvasItem& item : player->snapshot().layout.items())
            if (item.object == o) return true;
        return false;
    }
    Pixels::Rgb widget_colour(SceneObject o) { return rgb_of(world().get(o)->widget->color); }
    // A filled widget shows its colour inside its edges, clear of its centred text.
    void expect_filled(const Pixels& p, const std::string& path) {
        SCOPED_TRACE(path);
        SceneObject o = at(path);
        if (!world().get(o)) return;
        desktop::Rect r = rect_of(o);
        Pixels::Rgb want = widget_colour(o);
        int y = static_cast<int>(r.centre_y());
        for (int x : {static_cast<int>(r.x0) + 8, static_cast<int>(r.x1) - 9}) {
            if (x < 0 || x >= p.width || y < 0 || y >= p.height) continue;
            EXPECT_TRUE(near(p.at(x, y), want))
                << "at (" << x << ", " << y << ") " << show(p.at(x, y)) << ", not " << show(want);
        }
    }
    // Pixels of text ink inside the widget's rectangle: near the colour its text is drawn in
    // (its widget colour, or dark grey on panels, buttons and uncoloured labels).
    int ink_in(const Pixels& p, SceneObject o) {
        desktop::Rect r = rect_of(o);
        const engine::ObjectData* d = world().get(o);
        Color text =
            d && d->widget->color.a > 0 && !d->panel && !d->button ? d->widget->color : Color{0.2f, 0.2f, 0.2f, 1};
        Pixels::Rgb want = rgb_of(text);
        int ink = 0;
        for (int y = std::max(0, static_cast<int>(r.y0)); y < std::min(p.height, static_cast<int>(r.y1)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x0)); x < std::min(p.width, static_cast<int>(r.x1)); ++x)
                ink += near(p.at(x, y), want, 40);
        return ink;
    }
    void click_on(SceneObject o) {
        desktop::Rect r = rect_of(o);
        click(r.centre_x(), r.centre_y());
    }
};

#define HB_OPEN_OR_SKIP()                                                                                              \
    do {                                                                                                               \
        if (!open_game_player()) HB_NO_GL_CONTEXT(why);                             \
    } while (0)

TEST_F(GameScreensTest, TheMainMenuShowsItsButtonsOnTheMeadow) {
    load("MainMenu");
    HB_OPEN_OR_SKIP();
    step(2);
    Pixels p = capture();
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    EXPECT_GE(distinct_colours(p), 3) << "the picture is (nearly) one colour";
    for (const char* path : {"/Canvas/Play", "/Canvas/Share", "/Canvas/Quit", "/Canvas/VolumeOn"})
        expect_filled(p, path);
    // The canvas's own colour round the buttons, and the title's ink on it.
    desktop::Rect play = rect_of(at("/Canvas/Play"));
    Pixels::Rgb meadow = widget_colour(at("/Canvas"));
    EXPECT_TRUE(near(p.at(static_cast<int>(play.x0) - 20, static_cast<int>(play.centre_y())), meadow))
        << show(p.at(static_cast<int>(play.x0) - 20, static_cast<int>(play.centre_y())));
    EXPECT_GT(ink_in(p, at("/Canvas/Title")), 500) << "the title";
    EXPECT_GT(ink_in(p, at("/Canvas/Play")), 50) << "the Play button's label";
    EXPECT_FALSE(laid_out(at("/Canvas/QuitPanel"))) << "the quit panel waits for the Quit button";
    EXPECT_FALSE(laid_out(at("/Canvas/VolumeOff")));
}

TEST_F(GameScreensTest, TheLevelSelectionShowsLevelOneOpenAndTheRestLocked) {
    load("LevelSelection");
    HB_OPEN_OR_SKIP();
    step(2);
    Pixels p = capture();
    EXPECT_GE(distinct_colours(p), 3) << "the picture is (nearly) one colour";
    expect_filled(p, "/Canvas/LevelScreen");
    expect_filled(p, "/Canvas/LevelScreen/Buttons/Level1");
    expect_filled(p, "/Canvas/LevelScreen/Back");
    EXPECT_GT(ink_in(p, at("/Canvas/LevelScreen/Title")), 400) << "the screen's title";
    // A fresh farm: level 1 is playable, level 2 is greyed, darker than level 1's fill.
    SceneObject two = at("/Canvas/LevelScreen/Buttons/Level2");
    ASSERT_FALSE(world().get(two)->button->interactable);
    desktop::Rect r = rect_of(two);
    Pixels::Rgb greyed = p.at(static_cast<int>(r.x0) + 8, static_cast<int>(r.centre_y()));
    Pixels::Rgb open = widget_colour(at("/Canvas/LevelScreen/Buttons/Level1"));
    EXPECT_LT(greyed.r + greyed.g + greyed.b, open.r + open.g + open.b - 60) << show(greyed);
    EXPECT_FALSE(laid_out(at("/Canvas/LoadingScreen")));
}

TEST_F(GameScreensTest, LevelOneShowsItsInstructionsThenTheTractorBehindTheChaseCamera) {
    load("LevelSelection"); // a frame of it lets the level scene stay open
    HB_OPEN_OR_SKIP();
    step();
    session->services().prefs->set_int(key::LevelNumber, 1);
    load("Level1");
    step(5);
    SceneObject panel = at("/UI/Instructions/Panel00");
    Pixels p = capture();
    ASSERT_EQ(rt().active_scene(), "Level1");
    ASSERT_TRUE(laid_out(panel)) << "level 1 opens on its instructions";
    expect_filled(p, "/UI/Instructions/Panel00/OK");
    EXPECT_GT(ink_in(p, at("/UI/Instructions/Panel00/Title")), 400) << "the instructions' title";
    desktop::Rect pr = rect_of(panel);
    Pixels::Rgb paper = widget_colour(panel), corner = p.at(static_cast<int>(pr.x0) + 8, static_cast<int>(pr.y0) + 8);
    EXPECT_TRUE(near(corner, paper, 12)) << "the panel, nearly opaque " << show(corner);

    click_on(at("/UI/Instructions/Panel00/OK"));
    step(20);
    p = capture();
    EXPECT_FALSE(laid_out(panel)) << "OK closes the instructions";
    EXPECT_GE(distinct_colours(p), 4) << "the picture is (nearly) one colour";

    // The view is the chase camera's, with the tractor in front of it, near the middle.
    SceneObject tractor = at("/Tractor"), cam = at("/TractorCam");
    const desktop::View& v = player->snapshot().view;
    EXPECT_EQ(v.source, cam);
    Vec3 d = tractor.position() - v.eye;
    float ahead = dot(d, v.forward);
    ASSERT_GT(ahead, 0) << "the tractor is behind the eye";
    EXPECT_LT(std::abs(dot(d, v.right)) / ahead, 0.2f) << "off to the side";
    EXPECT_LT(std::abs(dot(d, v.up)) / ahead, 0.35f) << "far above or below the line of sight";
    EXPECT_LT(length(d), 20.0f) << "the chase camera lags far behind";

    // Its body is drawn where the view puts it, near the middle, in its material's colour.
    SceneObject body = at("/Tractor/Body");
    Pixels::Rgb paint = rgb_of(rt().assets().material_colors[world().get(body)->renderer->material.id]);
    Vec3 b = body.position() - v.eye;
    float focal = 360 / std::tan(v.fov_y_degrees * 0.5f * 3.14159265f / 180);
    int bx = static_cast<int>(640 + focal * dot(b, v.right) / dot(b, v.forward));
    int by = static_cast<int>(360 - focal * dot(b, v.up) / dot(b, v.forward));
    EXPECT_LT(std::abs(bx - 640), 160) << "the body's centre is drawn at x " << bx;
    EXPECT_LT(std::abs(by - 360), 180) << "the body's centre is drawn at y " << by;
    int painted = 0, samples = 0;
    for (int y = by - 30; y <= by + 30; y += 3)
        for (int x = bx - 30; x <= bx + 30; x += 3, ++samples)
            painted += x >= 0 && x < p.width && y >= 0 && y < p.height && shade_of(p.at(x, y), paint);
    // The cab, nearer the camera, stands in front of the body's upper half.
    EXPECT_GT(painted * 4, samples) << "the tractor's paint " << show(paint) << " round (" << bx << ", " << by
                                    << "), where the picture shows " << show(p.at(bx, by));

    // The countdown runs from the OK on, and the HUD shows it.
    SceneObject time_text = at("/HUD/TimeText");
    EXPECT_EQ(world().get(time_text)->text->text, "03:00");
    EXPECT_GT(ink_in(p, time_text), 100) << "the countdown's digits";
    step(60);
    EXPECT_EQ(world().get(time_text)->text->text, "02:59");
}

// A button the player can press is either wholly in sight or wholly behind a screen drawn
// over it (the level screen over the selection's own buttons), never cut off: its centre
// and its corners all take the click for the button itself, or none of them does.
TEST_F(GameScreensTest, NoButtonOfTheMenusIsPartlyCovered) {
    for (const char* scene : {"MainMenu", "LevelSelection"}) {
        SCOPED_TRACE(scene);
        player.reset();
        load(scene);
        HB_OPEN_OR_SKIP();
        step(2);
        const auto& items = player->snapshot().layout.items();
        int buttons = 0;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const engine::ObjectData* o = world().get(items[k].object);
            if (!o->button || !o->button->interactable) continue;
            ++buttons;
            const desktop::Rect& r = items[k].rect;
            const float inset = 3;
            std::string own, covered;
            for (auto [x, y] : {std::pair{r.centre_x(), r.centre_y()},
                                {r.x0 + inset, r.y0 + inset},
                                {r.x1 - inset, r.y0 + inset},
                                {r.x0 + inset, r.y1 - inset},
                                {r.x1 - inset, r.y1 - inset}}) {
                int hit = player->snapshot().layout.hit(world(), x, y);
                int control = hit < 0 ? -1 : player->snapshot().layout.control_of(world(), hit);
                std::string where =
                    " (" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ")";
                if (control == static_cast<int>(k))
                    own += where;
                else
                    covered += where + " under " +
                               (hit < 0 ? std::string("nothing") : items[static_cast<std::size_t>(hit)].object.name());
            }
            EXPECT_TRUE(own.empty() || covered.empty())
                << items[k].object.name() << " is cut off: its own at" << own << "; covered at" << covered;
        }
        EXPECT_GT(buttons, 3);
    }
}

TEST_F(GameScreensTest, ClickingLevelOneLeadsThroughTheLoadingScreenToTheLevel) {
    load("LevelSelection");
    HB_OPEN_OR_SKIP();
    step(2);
    SceneObject loading = at("/Canvas/LoadingScreen");
    click_on(at("/Canvas/LevelScreen/Buttons/Level1"));
    EXPECT_EQ(session->services().prefs->get_int(key::LevelNumber), 1);
    Pixels p = capture();
    ASSERT_TRUE(laid_out(loading)) << "the click opens the loading screen";
    Pixels::Rgb dark = widget_colour(loading);
    EXPECT_TRUE(near(p.at(40, 40), dark)) << show(p.at(40, 40));
    EXPECT_TRUE(near(p.at(1240, 680), dark)) << show(p.at(1240, 680));

    step(170); // the click's two frames, this one and 170: still within the 3 s
    EXPECT_EQ(rt().active_scene(), "LevelSelection");
    step(20);
    ASSERT_EQ(rt().active_scene(), "Level1");
    step(2);
    p = capture();
    SceneObject time_text = at("/HUD/TimeText");
    EXPECT_EQ(world().get(time_text)->text->text, "03:00");
    EXPECT_GT(ink_in(p, time_text), 100) << "the countdown's digits";
    EXPECT_TRUE(laid_out(at("/UI/Instructions/Panel00"))) << "level 1's instructions";
}

} // namespace
} // namespace hb::test
