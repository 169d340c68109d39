// The map of what is left and the pointer to the last patches, on the real level scene in
// the real window: the map's corner changes as the real patch rule works patches, the map
// stays off the menus, and the pointer comes only with the last few patches and points the
// way to them.
#include <cmath>
#include <numbers>

#include "desktop/game_window_fixture.hpp"
#include "fieldwork/wheat_color_change.hpp"
#include "outcome/level_complete_manager.hpp"

namespace hb::test {
namespace {

using desktop::Rect;

// Drives the map tests. play() opens a level and dismisses its instruction panel, patches() lists
// the field, work() feeds patches to the game's own rule, and mark_pixels() reads the result back
// from a captured frame. The tests compare pixel counts taken inside one map rectangle before and
// after work is done.
class MapOfWhatIsLeft : public GameWindowFixture {
protected:
    void level_one() { play(1); }
    void play(int level) {
        start_level(level);
        step(3);
        for (SceneObject panel : world().find_path("/UI/Instructions").children())
            if (panel.active_self()) {
                // A failed ASSERT returns from play() alone, so the calling test carries on with
                // the panel still up.
                ASSERT_TRUE(rt().press(world().find_path("/UI/Instructions/" + panel.name() + "/OK")));
            }
        step(3);
    }
    // The order is Part1, Part2, Part3, each in child order. The test below cuts this list by
    // index, so it fetches it once and keeps it.
    std::vector<SceneObject> patches() {
        std::vector<SceneObject> out;
        for (const char* strip : {"Part1", "Part2", "Part3"})
            for (SceneObject p : world().find_path(std::string("/Farms/FirstField/") + strip).children())
                out.push_back(p);
        return out;
    }
    // The real patch rule hears the cultivator drive over each patch.
    void work(const std::vector<SceneObject>& which) {
        // One tagged probe stands in for the cultivator on every patch of the call, and each call
        // makes a new one.
        SceneObject probe = world().create_object("probe");
        world().get(probe)->tag = "Rower";
        for (SceneObject p : which)
            world().deliver_trigger(p, probe, true);
        step(2);
    }
    // Pixels of the patch marks' colour inside the map.
    int mark_pixels(const desktop::Pixels& px, const Rect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y)
            for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x) {
                desktop::Pixels::Rgb c = px.at(x, y);
                // Low red with high green and blue. The tint 5c f0 ff (92, 240, 255) passes, while
                // the paler green 87 ff b6 (135, 255, 182) fails on both red and blue.
                if (c.r < 110 && c.g > 190 && c.b > 220) ++n;
            }
        return n;
    }
};

TEST_F(MapOfWhatIsLeft, TheMapsCornerChangesAsPatchesAreWorkedAndThePointerComesWithTheLastFew) {
    if (!open_game_player())
        HB_NO_GL_CONTEXT(why);
    level_one();
    desktop::Pixels px = capture();
    ASSERT_TRUE(player->snapshot().map_drawn) << "the map is up in play; driven: " << player->snapshot().driven_vehicle.name()
                                           << ", panel up: " << player->snapshot().layout.play_panel_shown(world());
    // This rectangle is reused for the later captures, so the counts are comparable only while the
    // map keeps its place and size.
    Rect map = *player->snapshot().map_drawn;
    int all = mark_pixels(px, map);
    // An average of more than 20 pixels for each of the 48 patches, or over 960 in all.
    EXPECT_GT(all, 48 * 20) << "every patch of the west field shows on the map";
    EXPECT_FALSE(player->snapshot().pointer_drawn) << "no pointer while 48 are left";

    std::vector<SceneObject> field = patches();
    ASSERT_EQ(field.size(), 48u);
    work({field.begin(), field.begin() + 24});
    ASSERT_EQ(LevelCompleteManager::i, 24);
    px = capture();
    int half = mark_pixels(px, map);
    // The band is wide because marks cover whole pixels and may not shrink evenly: if the full
    // field gave 1000 pixels, half must fall between 350 and 650.
    EXPECT_LT(half, all * 0.65) << "half the field worked: " << all << " then " << half;
    EXPECT_GT(half, all * 0.35);
    EXPECT_FALSE(player->snapshot().pointer_drawn);

    // Stops one patch short of the limit. With few_left at 5, as the five and six patch cases
    // further down imply, this works indices 24 to 41 and leaves 6; the next call works index 42
    // alone and leaves 5.
    work({field.begin() + 24, field.end() - desktop::UiDrawer::few_left - 1});
    // The picture is not used; the capture draws a frame with the new patch count before the
    // snapshot is read.
    capture();
    EXPECT_FALSE(player->snapshot().pointer_drawn) << desktop::UiDrawer::few_left + 1 << " left";
    work({field.end() - desktop::UiDrawer::few_left - 1, field.end() - desktop::UiDrawer::few_left});
    capture();
    ASSERT_TRUE(player->snapshot().pointer_drawn) << desktop::UiDrawer::few_left << " left: the pointer is up";
}

// Pixels of a colour within `tol` of `want` inside the map.
int pixels_like(const desktop::Pixels& px, const Rect& r, desktop::Pixels::Rgb want, int tol) {
    int n = 0;
    for (int y = static_cast<int>(r.y0); y < static_cast<int>(r.y1); ++y)
        for (int x = static_cast<int>(r.x0); x < static_cast<int>(r.x1); ++x) {
            desktop::Pixels::Rgb c = px.at(x, y);
            // The tolerance holds for each channel separately and includes its limit. At 12, the
            // two wheat tints used below cannot both match one pixel, as their reds differ by 43.
            if (std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol) ++n;
        }
    return n;
}

TEST_F(MapOfWhatIsLeft, TheMapsWheatThinsAsStalksAreSprayedAndThePointerComesForTheLastOnes) {
    if (!open_game_player())
        HB_NO_GL_CONTEXT(why);
    play(4);
    world().find_path("/Tractor/PestTank").activate(); // as the tank's hitch does
    step(2);
    SceneObject boom = world().find_path("/Tractor/PestTank/Boom");
    auto* spray = boom.behaviour<WheatColorChange>().get();
    ASSERT_TRUE(spray);
    std::vector<SceneObject> stalks;
    for (SceneObject c : world().find_path("/Wheat/GreenWheat").children())
        if (c.tag() == "Wheat") stalks.push_back(c);
    ASSERT_EQ(stalks.size(), 768u);
    // The tints of the scene's LeftWheatGreen and LeftLastWheat, as the map fills them.
    const desktop::Pixels::Rgb left{0x87, 0xff, 0xb6}, last{0x5c, 0xf0, 0xff};
    // n is a running total, not an amount to add: done is kept by the caller, so the calls with
    // 384, 651 and 652 spray 384, 267 and 1 stalks. n must not pass stalks.size(), which is not
    // checked here.
    auto spray_up_to = [&](std::size_t n, std::size_t& done) {
        for (; done < n; ++done)
            world().deliver_trigger(boom, stalks[done], true);
        step(2);
    };

    desktop::Pixels px = capture();
    ASSERT_TRUE(player->snapshot().map_drawn);
    Rect map = *player->snapshot().map_drawn;
    int all = pixels_like(px, map, left, 12);
    EXPECT_GT(all, 768) << "the block shows on the map";
    EXPECT_EQ(pixels_like(px, map, last, 12), 0);

    // Spraying starts after the baseline count, so that count is of the untouched block.
    spray->StartSpray();
    std::size_t done = 0;
    spray_up_to(384, done);
    px = capture();
    int half = pixels_like(px, map, left, 12);
    EXPECT_LT(half, all * 0.65) << "half the block sprayed: " << all << " then " << half;
    EXPECT_GT(half, all * 0.35);
    // The target is 692 of the 768 stalks, so 76 may stay unsprayed: 692 - 384 = 308.
    EXPECT_FALSE(player->snapshot().pointer_drawn) << "308 still needed";

    spray_up_to(692 - 41, done);
    capture();
    EXPECT_FALSE(player->snapshot().pointer_drawn) << "41 still needed";
    // One more stalk crosses the limit. 652 are now sprayed, which leaves 40 needed but 768 - 652
    // = 116 standing.
    spray_up_to(692 - 40, done);
    px = capture();
    EXPECT_TRUE(player->snapshot().pointer_drawn) << "40 still needed: the pointer is up";
    // The whole remaining stand changes tint at once, so the earlier colour must be gone entirely.
    EXPECT_EQ(pixels_like(px, map, left, 12), 0);
    EXPECT_GT(pixels_like(px, map, last, 12), 116) << "the 116 standing stalks in the marks' colour";
}

// Which mark the pointer goes to: the nearest, and only once few are left.
TEST(MiniMapNearest, TheNearestMarkOnlyWhenFewAreLeft) {
    auto patches = [](int n) {
        std::vector<Vec3> out;
        for (int k = 0; k < n; ++k)
            out.push_back({10.0f + 3 * k, 0, 0});
        return out;
    };
    // One input and the mark expected from it; an empty want means that no mark may be chosen.
    struct Case {
        const char* what;
        std::vector<Vec3> left, wheat;
        bool last, vehicle;
        std::optional<Vec3> want;
    };
    const std::vector<Vec3> wheat{{-30, 0.6f, 5}, {-4, 0.6f, 3}, {40, 0.6f, 0}};
    // The expected marks are the nearest as seen from the origin: the stalk at (-4, 3) is 5 away,
    // the others 30 or more. Three stalks are below the patch limit yet give nothing until last is
    // set, so wheat goes by that flag and not by its count.
    for (const Case& c : {Case{"six patches", patches(6), {}, false, true, std::nullopt},
                          Case{"five patches", patches(5), {}, false, true, Vec3{10, 0, 0}},
                          Case{"wheat, not yet the last", {}, wheat, false, true, std::nullopt},
                          Case{"the wheat's last stalks", {}, wheat, true, true, Vec3{-4, 0.6f, 3}},
                          Case{"no vehicle", patches(2), wheat, true, false, std::nullopt}}) {
        SCOPED_TRACE(c.what);
        desktop::MapContent m;
        m.has_vehicle = c.vehicle;
        m.left = c.left;
        m.wheat = c.wheat;
        m.wheat_last = c.last;
        std::optional<Vec3> got = desktop::MiniMap::nearest_when_few(m, desktop::UiDrawer::few_left);
        // Being fatal on a mismatch, this makes it safe to read c.want inside the branch below.
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(got->x, c.want->x);
            EXPECT_FLOAT_EQ(got->z, c.want->z);
        }
    }
}

TEST_F(MapOfWhatIsLeft, NoMapOnTheMenus) {
    if (!open_game_player())
        HB_NO_GL_CONTEXT(why);
    for (const char* scene : {"MainMenu", "LevelSelection"}) {
        std::string error;
        ASSERT_TRUE(rt().load_now(scene, error)) << error;
        capture();
        capture();
        EXPECT_FALSE(player->snapshot().map_drawn) << scene;
        EXPECT_FALSE(player->snapshot().pointer_drawn) << scene;
    }
}

TEST(EdgePointer, PointsOverAMarkInViewAndFromTheEdgeTowardOneOutOfIt) {
    desktop::View v; // at (0, 6, -12) looking north (+z), 60 degrees high
    // With the eye at x = 0 and z = 0, each target's x and z are its offsets from the eye, and a
    // target at y = 0 lies 2 below it.
    v.eye = {0, 2, 0};
    // The inset has the same centre as the screen, (640, 360), so the side checks hold for either.
    Rect screen{0, 0, 1280, 720}, inset{40, 110, 1240, 610};
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        Vec3 target;
        bool in_view;
        // Screen y grows downward, so pi / 2 points down, 0 right and pi left.
        float angle;            // expected, radians
        float x_sign, y_sign;   // which side of the centre it sits (0: either)
    };
    for (Case c : {Case{"ahead", {0, 0, 20}, true, pi / 2, 0, 1},
                   Case{"far right", {200, 0, 10}, false, 0, 1, 0},
                   Case{"far left", {-200, 0, 10}, false, pi, -1, 0},
                   Case{"behind", {0, 0, -20}, false, pi / 2, 0, 1},
                   Case{"behind, to the left", {-20, 0, -20}, false, 0, -1, 1}}) {
        SCOPED_TRACE(c.what);
        desktop::EdgePointer p = desktop::EdgePointerPlacer::place(v, screen, inset, c.target);
        EXPECT_EQ(p.in_view, c.in_view);
        EXPECT_TRUE(p.x >= inset.x0 && p.x <= inset.x1 && p.y >= inset.y0 && p.y <= inset.y1);
        // An angle of 0 means "right" when x_sign is positive and "not checked" otherwise. "far
        // right" is therefore compared, while "behind, to the left" is judged by its side alone.
        if (c.angle != 0 || c.x_sign > 0) {
            // The remainder folds whole turns away, so -pi and pi count as the same direction.
            EXPECT_NEAR(std::remainder(p.angle - c.angle, 2 * pi), 0, 0.2f);
        }
        if (c.x_sign != 0) {
            // Multiplying by the sign lets one comparison serve both sides: at x = 40, (40 - 640)
            // * -1 = 600 passes for the left.
            EXPECT_GT((p.x - screen.centre_x()) * c.x_sign, 0);
        }
        if (c.y_sign != 0) {
            EXPECT_GT((p.y - screen.centre_y()) * c.y_sign, 0);
        }
        if (!c.in_view) {
            // The comparison is exact, so the placer must put the pointer on an inset edge itself
            // and not merely close to it.
            EXPECT_TRUE(p.x == inset.x0 || p.x == inset.x1 || p.y == inset.y0 || p.y == inset.y1)
                << "at the edge: " << p.x << ", " << p.y;
        }
    }
}

} // namespace
} // namespace hb::test
