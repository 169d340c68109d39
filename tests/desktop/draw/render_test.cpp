/*
 * Draws small scenes in a real player and judges the captured pixels, the render counters and the
 * log. A test builds its scene, calls start, opens the player and captures, in that order; where
 * no player can be opened it ends early. Most expected positions follow from one camera at height
 * 1, six metres south of the origin, whose picture is 1280 by 720 with its centre at (640, 360).
 * Tests that need their own models or sprites fill a temporary assets directory and delete it
 * before checking.
 */
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "desktop/desktop_fixture.hpp"
#include "support/gltf_writer.hpp"
#include "support/scratch_name.hpp"

namespace hb::test {
namespace {

using desktop::Pixels;

// Each channel may be off by the tolerance on its own, which allows for rounding such as 0.1 * 255
// = 25.5.
bool near(Pixels::Rgb c, int r, int g, int b, int tolerance = 6) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}
// Compares channels with each other, because light and shade change how bright a red surface is.
// The floor of 60 keeps near-black pixels, where ratios mean little, from counting as red.
bool reddish(Pixels::Rgb c) {
    return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b;
}
std::string show(Pixels::Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
// The share of pixels that differ from the most common colour.
double variety(const Pixels& p) {
    std::map<std::uint32_t, int> counts;
    // Steps one RGBA pixel at a time and packs red, green and blue into one key; alpha is left
    // out, so it cannot make two equal colours differ.
    for (std::size_t k = 0; k + 3 < p.rgba.size(); k += 4)
        ++counts[(p.rgba[k] << 16) | (p.rgba[k + 1] << 8) | p.rgba[k + 2]];
    int most = 0;
    for (auto& [c, n] : counts)
        most = std::max(most, n);
    return 1.0 - static_cast<double>(most) / (static_cast<double>(p.rgba.size()) / 4.0);
}

class RenderTest : public DesktopFixture {
protected:
    // A field, a red box two metres across in front of the camera, and a blue panel at the top left.
    void farm_scene() {
        camera_at({0, 1, -6});
        SceneObject ground = box("Ground", {0, 0, 0}, {60, 1, 60}, "Grass", {0.30f, 0.55f, 0.20f, 1});
        data(ground).renderer->mesh = engine::MeshKind::Plane;
        box("Crate", {0, 1, 0}, {2, 2, 2}, "Red", {0.90f, 0.10f, 0.08f, 1});
        // Anchored to the top left corner with its centre at (110, 60) and a size of 200 by 100,
        // the panel covers x from 10 to 210 and y from 10 to 110. The tests sample on both sides
        // of those edges.
        SceneObject panel = widget("Panel", 0, 1, 110, -60, 200, 100, {0.10f, 0.20f, 0.90f, 1});
        data(panel).panel = true;
        start();
    }
};

TEST_F(RenderTest, ThePlayerSeesTheFieldTheBoxAndThePanel) {
    farm_scene();
    HB_OPEN_PLAYER_OR_SKIP();
    step(2);
    Pixels p = capture();
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    EXPECT_GT(variety(p), 0.3) << "the picture is (nearly) one colour";
    EXPECT_TRUE(near(p.at(110, 60), 26, 51, 230)) << "panel centre " << show(p.at(110, 60));
    EXPECT_TRUE(near(p.at(15, 15), 26, 51, 230)) << "panel inside its top left corner " << show(p.at(15, 15));
    EXPECT_FALSE(near(p.at(220, 60), 26, 51, 230)) << "right of the panel " << show(p.at(220, 60));
    EXPECT_TRUE(reddish(p.at(640, 360))) << "image centre " << show(p.at(640, 360));
    // The camera is level, so the horizon lies near the middle row: row 40 is well up in the sky
    // and row 700 is on the ground close by.
    Pixels::Rgb sky = p.at(640, 40), grass = p.at(640, 700);
    EXPECT_GT(sky.b, sky.r) << "sky " << show(sky);
    EXPECT_GT(grass.g, grass.r) << "grass " << show(grass);
    EXPECT_GT(grass.g, grass.b) << "grass " << show(grass);
}

TEST_F(RenderTest, ObjectsAppearWhereTheViewPutsThem) {
    struct Case {
        const char* what;
        Quat camera;
        Vec3 crate;
        int x, y; // where the crate's centre must show
    };
    // At six metres a metre is about 104 pixels. The crate 3 to the right is therefore at 640 +
    // 312, and the one 2 above the eye at 360 - 208. In the turned cases the crate is straight
    // ahead of the new direction, so it must be at the centre.
    const Case cases[] = {
        {"to the right, not mirrored", {}, {3, 1, 0}, 640 + 312, 360},
        {"above the line of sight", {}, {0, 3, 0}, 640, 360 - 208},
        {"camera turned to face +X", from_euler_degrees({0, 90, 0}), {6, 1, -6}, 640, 360},
        {"camera turned to face -X", from_euler_degrees({0, -90, 0}), {-6, 1, -6}, 640, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player unhooks itself from its runtime when it goes, so it has to go before the
        // runtime is replaced.
        player.reset();
        make_runtime();
        camera_at({0, 1, -6}, c.camera);
        box("Crate", c.crate, {1, 1, 1}, "Red", {0.9f, 0.1f, 0.08f, 1});
        start();
        HB_OPEN_PLAYER_OR_SKIP();
        Pixels p = capture();
        EXPECT_TRUE(reddish(p.at(c.x, c.y))) << show(p.at(c.x, c.y));
        // The point opposite the centre must not be red as well. For a crate at the centre that
        // point is the crate itself, so those cases are exempt.
        EXPECT_FALSE(reddish(p.at(1280 - c.x, 720 - c.y)) && (c.x != 640 || c.y != 360)) << "also mirrored";
    }
}

// A model: its left half in the renderer's colour (paint), its right half its own black.
TEST_F(RenderTest, AModelFillsItsRenderersSizeInItsOwnColoursAndThePaintOfItsMaterial) {
    namespace fs = std::filesystem;
    fs::path assets = fs::temp_directory_path() / ("hb_render_models_" + scratch_name());
    fs::create_directories(assets / "models");
    // The player is given this directory in place of the shipped assets, so it must also hold the
    // files that the renderer reads.
    copy_renderer_files(assets);
    GltfBox paint, own;
    // glTF's +X is the model's left.
    paint.lo[0] = 0, paint.lo[1] = 0, paint.lo[2] = 0, paint.hi[0] = 0.5f, paint.hi[1] = 0.5f, paint.hi[2] = 0.5f;
    own = paint;
    // The copy is moved to the other side of x = 0, so the two boxes meet there and form one model
    // 1 wide, 0.5 high and 0.5 deep.
    own.lo[0] = -0.5f, own.hi[0] = 0;
    own.material = "tyre";
    own.color[0] = own.color[1] = own.color[2] = 0.02f;
    GltfWriter::write(assets / "models", "crate", {paint, own});
    camera_at({0, 1, -6});
    // The size differs from the model's proportions: 1 by 0.5 by 0.5 has to be stretched to 4 by 2
    // by 1 to fill it.
    SceneObject crate = box("Crate", {0, 1, 0}, {4, 2, 1}, "Red", {0.9f, 0.1f, 0.08f, 1});
    data(crate).renderer->model = "crate";
    SceneObject missing = box("Missing", {0, 3.2f, 0}, {1, 1, 1}, "Red", {0.9f, 0.1f, 0.08f, 1});
    data(missing).renderer->model = "no_such_model";
    // A vehicle drawn with a model that has no wheels to turn.
    SceneObject cart = box("Cart", {8, 1, 0}, {1, 1, 1}, "Red", {0.9f, 0.1f, 0.08f, 1});
    data(cart).renderer->model = "crate";
    data(cart).vehicle = engine::VehicleData{};
    start();
    desktop::DesktopOptions o = quiet_options();
    o.assets_dir = assets.string();
    bool opened = open_player(o);
    Pixels p;
    if (opened) {
        p = capture(); // models load as they are first drawn
        // A second frame gives the log messages a chance to repeat, which the counts below rule
        // out. The picture checked is still the first.
        capture();
    }
    fs::remove_all(assets);
    if (!opened) HB_NO_GL_CONTEXT(why);
    // Four metres wide at six metres: 104 pixels a metre.
    EXPECT_TRUE(reddish(p.at(640 - 100, 360))) << "the painted half " << show(p.at(640 - 100, 360));
    EXPECT_TRUE(reddish(p.at(640 - 190, 360))) << "out to the size's edge " << show(p.at(640 - 190, 360));
    Pixels::Rgb dark = p.at(640 + 100, 360);
    EXPECT_LT(dark.r + dark.g + dark.b, 60) << "its own black " << show(dark);
    // The front face is at z = -0.5, 5.5 m from the eye, where 2 m are about 227 pixels; 230 is
    // just past it.
    EXPECT_FALSE(reddish(p.at(640 - 230, 360))) << "past the size " << show(p.at(640 - 230, 360));
    // The object is 2.2 m above the eye, about 229 pixels above the centre.
    EXPECT_TRUE(reddish(p.at(640, 360 - 230))) << "a model that cannot be loaded draws the mesh "
                                               << show(p.at(640, 360 - 230));
    // Counts the log lines that contain the text, so that a check can ask for exactly one or for
    // none.
    auto told = [&](const std::string& text) {
        return std::count_if(rt->log_lines().begin(), rt->log_lines().end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(told("Model 'no_such_model' couldn't be loaded: there is no file no_such_model.gltf"), 1)
        << "once, however often it is drawn";
    EXPECT_EQ(told("Model 'crate' has no wheel, steer, reel or pipe nodes; 'Cart' is drawn still"), 1);
    EXPECT_EQ(told("Model 'crate' couldn't"), 0);
}

TEST_F(RenderTest, SeeThroughColoursAreBlendedOverWhatIsBehind) {
    camera_at({0, 1, -6});
    box("Crate", {0, 1, 2}, {3, 3, 3}, "Red", {0.9f, 0.1f, 0.08f, 1});
    box("Glass", {0, 1, -2}, {1, 1, 0.2f}, "Glass", {0.1f, 0.2f, 0.95f, 0.5f});
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    Pixels p = capture();
    // The glass is about 4 m away and reaches some 80 pixels from the centre, while the crate
    // reaches past 140. At 100 pixels to the right the crate shows with no glass before it, which
    // gives a colour to compare with.
    Pixels::Rgb c = p.at(640, 360), crate = p.at(740, 360); // the crate beside the glass
    EXPECT_TRUE(reddish(crate)) << show(crate);
    EXPECT_GT(c.b, crate.b + 40) << "the glass tints the crate " << show(c);
    EXPECT_GT(c.r, 40) << "and the crate shows through " << show(c);
}

// A light beam shows where a zone is from across the farm, but the beam of the zone the
// vehicle stands in would only fog the view: close to the eye it is not drawn.
TEST_F(RenderTest, ALightBeamShowsFromAfarAndFadesNearTheEye) {
    namespace fs = std::filesystem;
    fs::path assets = fs::temp_directory_path() / ("hb_render_beam_" + scratch_name());
    fs::create_directories(assets / "models");
    copy_renderer_files(assets);
    GltfBox beam;
    beam.lo[0] = beam.lo[1] = beam.lo[2] = -0.5f;
    beam.hi[0] = beam.hi[1] = beam.hi[2] = 0.5f;
    beam.material = "paint_beam";
    beam.color[3] = 0.6f;
    GltfWriter::write(assets / "models", "beam", {beam});
    camera_at({0, 1, -6});
    // 5 m from the eye, below the view's centre; 50 m away, above it.
    SceneObject near = box("Near", {0, 0.6f, -1}, {1, 0.6f, 1}, "Blue", {0.1f, 0.2f, 0.95f, 1});
    // Five metres above the eye at 50 m is about 62 pixels, hence row 298.
    SceneObject far = box("Far", {0, 6, 44}, {6, 3, 1}, "Blue", {0.1f, 0.2f, 0.95f, 1});
    data(near).renderer->model = "beam";
    data(far).renderer->model = "beam";
    start();
    desktop::DesktopOptions o = quiet_options();
    o.assets_dir = assets.string();
    bool opened = open_player(o);
    Pixels with, without;
    if (opened) {
        capture(); // models load as they are first drawn
        with = capture();
        // With both beams off, the same view gives the background. Comparing the two pictures
        // measures what the beams add, whatever the sky and ground look like at those points.
        near.deactivate();
        far.deactivate();
        without = capture();
    }
    fs::remove_all(assets);
    if (!opened) HB_NO_GL_CONTEXT(why);
    // Adds up the differences of the three channels, so 0 means the same colour and 765 is the
    // most possible.
    auto change = [](Pixels::Rgb a, Pixels::Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    EXPECT_LT(change(with.at(640, 410), without.at(640, 410)), 12)
        << "near: " << show(with.at(640, 410)) << " over " << show(without.at(640, 410));
    EXPECT_GT(change(with.at(640, 298), without.at(640, 298)), 60)
        << "far: " << show(with.at(640, 298)) << " over " << show(without.at(640, 298));
}

TEST_F(RenderTest, HiddenThingsAreNotDrawn) {
    camera_at({0, 1, -6});
    SceneObject off = box("Disabled", {0, 1, 0}, {2, 2, 2}, "Red", {0.9f, 0.1f, 0.08f, 1});
    data(off).renderer->enabled = false;
    SceneObject parent = object("Inactive");
    data(parent).active_self = false;
    // The child's own renderer is enabled and the child itself is active; only the inactive parent
    // hides it, and the panel likewise.
    SceneObject child = box("Child", {0, 1, 0}, {2, 2, 2}, "Red", {0.9f, 0.1f, 0.08f, 1});
    world().set_parent(child, parent);
    SceneObject panel = widget("HiddenPanel", 0.5f, 0.5f, 0, 0, 400, 400, {0.1f, 0.2f, 0.9f, 1}, parent);
    data(panel).panel = true;
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    Pixels p = capture();
    EXPECT_FALSE(reddish(p.at(640, 360))) << show(p.at(640, 360));
    EXPECT_FALSE(near(p.at(640, 360), 26, 51, 230)) << show(p.at(640, 360));
    // The picture alone could miss something drawn off the centre, so the renderer's own count
    // must be zero too.
    EXPECT_EQ(player->snapshot().render.objects, 0);
    data(parent).active_self = true;
    p = capture();
    EXPECT_TRUE(near(p.at(640, 360), 26, 51, 230)) << "the panel, now active, covers the box " << show(p.at(640, 360));
    // Of the two boxes only the child now counts, since the other's renderer is still disabled.
    // The panel is not part of this count.
    EXPECT_EQ(player->snapshot().render.objects, 1);
}

TEST_F(RenderTest, LabelsShowTheirTextAndLockedButtonsAreGreyed) {
    camera_at({0, 1, -6});
    SceneObject open = widget("Open", 0.25f, 0.5f, 0, 0, 200, 80, {1, 1, 1, 1});
    button(open);
    SceneObject locked = widget("Locked", 0.75f, 0.5f, 0, 0, 200, 80, {1, 1, 1, 1});
    button(locked, false);
    SceneObject title = widget("Title", 0.5f, 1, 0, -60, 600, 80, {0, 0, 0, 1});
    label(title, "WHEAT");
    data(title).text->font_size = 60;
    start();
    HB_OPEN_PLAYER_OR_SKIP();
    Pixels p = capture();
    // The anchors at 0.25 and 0.75 of 1280 put the button centres at x = 320 and 960, halfway down
    // the picture.
    Pixels::Rgb a = p.at(320, 360), b = p.at(960, 360);
    EXPECT_TRUE(near(a, 255, 255, 255)) << show(a);
    EXPECT_LT(b.r + b.g + b.b, a.r + a.g + a.b - 60) << "greyed " << show(b);
    // The title's rectangle covers x from 340 to 940 and y from 20 to 100. The scan stays inside
    // it and sorts pixels by red alone, below 60 being a letter.
    int ink = 0, sky = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 340; x < 940; ++x)
            (p.at(x, y).r < 60 ? ink : sky) += 1;
    EXPECT_GT(ink, 600) << "the label's black letters";
    EXPECT_GT(sky, ink) << "centred in a rectangle wider than the word";
    // Looks at the first 140 columns of the rectangle. Text set from the left would put letters
    // there, which the totals above would not tell apart from centred text.
    int left_ink = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 340; x < 480; ++x)
            left_ink += p.at(x, y).r < 60;
    EXPECT_EQ(left_ink, 0) << "centred, not at the left";
}

TEST_F(RenderTest, ImagesShowTheirSpritesTextureOrElseTheirColour) {
    namespace fs = std::filesystem;
    // Under node every process is 42: what an earlier run left there goes first.
    fs::path assets = fs::temp_directory_path() / ("haybrook-sprites-" + scratch_name());
    // A leftover picture could be found in place of the one written here, so the directory starts
    // out empty.
    fs::remove_all(assets);
    fs::create_directories(assets / "sprites");
    copy_renderer_files(assets);
    const unsigned char orange[4 * 4 * 4] = {
#define HB_PX 250, 140, 20, 255
        HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX, HB_PX,
#undef HB_PX
    };
    // The last number is the length of a row in bytes: 4 pixels of 4 bytes. The file is named
    // after the sprite, which is how the image finds it.
    ASSERT_TRUE(stbi_write_png((assets / "sprites" / "Coin.png").string().c_str(), 4, 4, 4, orange, 16));

    camera_at({0, 1, -6});
    SceneObject coin = widget("Coin", 0.25f, 0.5f, 0, 0, 200, 200);
    image(coin).set_sprite(Sprite{rt->assets().add(FieldKind::Sprite, "Coin")});
    SceneObject plain = widget("Medal", 0.75f, 0.5f, 0, 0, 200, 200);
    // No picture is written for this name, so the image has to fall back on its colour and show
    // the sprite's name.
    image(plain).set_sprite(Sprite{rt->assets().add(FieldKind::Sprite, "Medal")});
    data(plain).image->color = {0.1f, 0.8f, 0.3f, 1};
    start();
    desktop::DesktopOptions o = quiet_options();
    o.assets_dir = assets.string();
    HB_OPEN_PLAYER_OR_SKIP(o);
    Pixels p = capture();
    fs::remove_all(assets);
    EXPECT_TRUE(near(p.at(320, 360), 250, 140, 20)) << "the texture " << show(p.at(320, 360));
    EXPECT_TRUE(near(p.at(960, 400), 26, 204, 77)) << "the colour " << show(p.at(960, 400));
    bool name_drawn = false; // the sprite's name, in ink darker than the colour, at the top left
    // The widget's top left corner is at (860, 260), and the scan covers a strip just inside it.
    // The plain colour has a green of 204, so a value below 150 can only come from the lettering.
    for (int y = 262; y < 280; ++y)
        for (int x = 862; x < 920; ++x)
            name_drawn = name_drawn || p.at(x, y).g < 150;
    EXPECT_TRUE(name_drawn);
}

TEST_F(RenderTest, TheScreenshotOptionWritesTheLastFrameAsAPng) {
    farm_scene();
    std::string path =
        (std::filesystem::temp_directory_path() / ("haybrook-shot-" + scratch_name() + ".png")).string();
    desktop::DesktopOptions o = quiet_options();
    o.screenshot = path;
    o.frames = 3;
    int code = desktop::run_desktop(*rt, o, shown);
    // Without a file and with a failing code the cause is still open. If a player cannot be opened
    // either, the test ends here; if it can, the check below reports the failure.
    if (code != 0 && !std::filesystem::exists(path)) {
        // Either no GL at all here, or a real failure: tell them apart by opening a player.
        if (!open_player()) HB_NO_GL_CONTEXT(why);
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(rt->clock().frame_number, 3u);
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, so a pixel starts at (y *
    // w + x) * 3 in the checks below.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    const unsigned char* px = png + (60 * w + 110) * 3;
    EXPECT_TRUE(near({px[0], px[1], px[2]}, 26, 51, 230));
    px = png + (360 * w + 640) * 3;
    EXPECT_TRUE(reddish({px[0], px[1], px[2]}));
    stbi_image_free(png);
    std::filesystem::remove(path);

    EXPECT_EQ(rt->after_frame_observers(), 0u) << "the player unhooks itself from the runtime";
    // The directory does not exist, so the picture cannot be written, and the run must say so with
    // the code 2.
    o.screenshot = "/nonexistent-dir/shot.png";
    EXPECT_EQ(desktop::run_desktop(*rt, o, shown), 2);
}

// A tuft of the shipped wheat close by is drawn whole; far off, where its finest detail is
// under a pixel, with the fewer triangles of its distant form, and still seen.
TEST_F(RenderTest, WheatFarOffIsDrawnWithFewerTrianglesAndWholeCloseBy) {
    namespace fs = std::filesystem;
    fs::path assets = fs::temp_directory_path() / ("hb_render_wheat_" + scratch_name());
    fs::create_directories(assets / "models");
    copy_renderer_files(assets);
    // Both files are needed: the glTF text describes the model, and its vertex data is in the
    // binary beside it.
    for (const char* f : {"wheat.gltf", "wheat.bin"})
        fs::copy_file(fs::path(HB_ASSETS) / "models" / f, assets / "models" / f);
    camera_at({0, 1, -6});
    SceneObject tuft = box("Tuft", {0, 0.6f, 0}, {0.95f, 1.2f, 0.95f}, "Wheat", {0.88f, 0.74f, 0.30f, 1});
    data(tuft).renderer->model = "wheat";
    start();
    desktop::DesktopOptions o = quiet_options();
    o.assets_dir = assets.string();
    bool opened = open_player(o);
    struct Case {
        float z;
        long long triangles;
    } cases[] = {{0, 75}, {10, 75}, {150, 51}, {0, 75}};
    std::vector<long long> drawn;
    if (opened)
        for (const Case& c : cases) {
            tuft.set_position({0, 0.6f, c.z});
            capture();
            // The tuft is the only object in the scene, so the frame's triangle count is its own.
            // It is read after each capture, before the next frame replaces it.
            drawn.push_back(player->snapshot().render.triangles);
        }
    fs::remove_all(assets);
    if (!opened) HB_NO_GL_CONTEXT(why);
    for (std::size_t k = 0; k < drawn.size(); ++k)
        EXPECT_EQ(drawn[k], cases[k].triangles) << "at " << cases[k].z + 6 << " m";
}

} // namespace
} // namespace hb::test
