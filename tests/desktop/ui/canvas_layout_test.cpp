/*
 * Checks how widgets on a canvas become window rectangles, and which item a pointer position lands
 * on. The tests put widget data on scene objects, build one layout from the world, then compare
 * item rectangles or ask for the hit item and its control. Widget offsets run upwards while
 * rectangles run down from the window's top, so y changes sign between the two. Rectangles come
 * from the last build, so a test that changes a widget builds again before it looks.
 */
#include "desktop/ui/canvas_layout.hpp"

#include "desktop/ui/ad_overlay.hpp"
#include "engine/services/simulated_ad_network.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {
namespace {

using desktop::CanvasLayout;
using desktop::Rect;

class CanvasLayoutTest : public RuntimeFixture {
protected:
    // The layout holds the anchor as a fraction of the parent, then the centre's offset from it
    // and the size, both in reference pixels.
    SceneObject widget(std::string name, engine::WidgetLayout l, SceneObject parent = {}) {
        SceneObject o = object(std::move(name), parent);
        data(o).widget = l;
        return o;
    }
    // Points into the layout's own items, so use it before the next build. Null means the object
    // was not laid out.
    const Rect* rect_of(SceneObject o) const {
        for (const auto& item : layout.items())
            if (item.object == o) return &item.rect;
        return nullptr;
    }
    CanvasLayout layout;
};

void expect_rect(const Rect* r, Rect want) {
    // Must be fatal, as the lines below dereference the pointer. It ends just this helper; the
    // calling test runs on.
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->x0, want.x0, 0.01f);
    EXPECT_NEAR(r->y0, want.y0, 0.01f);
    EXPECT_NEAR(r->x1, want.x1, 0.01f);
    EXPECT_NEAR(r->y1, want.y1, 0.01f);
}

TEST_F(CanvasLayoutTest, AnchorsOffsetsAndScaleOnWindowsOfEveryShape) {
    struct Case {
        const char* what;
        float window_w, window_h;
        engine::WidgetLayout layout;
        Rect want;
    };
    // The scale is the smaller of width / 1280 and height / 720. The tall window gives 640 / 1280
    // = 0.5: the centre lies 50 * 0.5 = 25 below the top and 200 x 100 becomes 100 x 50, hence
    // 270..370 by 0..50. A size of zero or less is added to the parent's: 1280 - 40 = 1240 wide.
    const Case cases[] = {
        {"centre", 1280, 720, {0.5f, 0.5f, 0, 0, 200, 100}, {540, 310, 740, 410}},
        {"bottom left, offset up and right", 1280, 720, {0, 0, 110, 60, 200, 100}, {10, 610, 210, 710}},
        {"top right, offset down and left", 1280, 720, {1, 1, -110, -60, 200, 100}, {1070, 10, 1270, 110}},
        {"twice the reference size", 2560, 1440, {1, 1, -110, -60, 200, 100}, {2140, 20, 2540, 220}},
        // A wider window: the scale follows the height and the right anchor follows the edge.
        {"wide window", 2000, 720, {1, 0.5f, -100, 0, 200, 100}, {1800, 310, 2000, 410}},
        // A taller window: the scale follows the width.
        {"tall window", 640, 720, {0.5f, 1, 0, -50, 200, 100}, {270, 0, 370, 50}},
        {"stretched across the canvas less a margin", 1280, 720, {0.5f, 0.5f, 0, 0, -40, 0}, {20, 0, 1260, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_runtime();
        SceneObject w = widget("w", c.layout);
        layout.build(world(), c.window_w, c.window_h);
        expect_rect(rect_of(w), c.want);
    }
}

TEST_F(CanvasLayoutTest, ChildrenAnchorOnTheirNearestWidgetAncestor) {
    SceneObject panel = widget("Panel", {0, 1, 210, -110, 400, 200});      // 10..410 x 10..210
    SceneObject group = object("Group", panel);                            // no widget of its own
    // Anchored at 410, 210, then 20 left and 20 up: the centre is 390, 190.
    SceneObject corner = widget("Corner", {1, 0, -20, 20, 40, 40}, group); // panel's bottom right
    SceneObject hidden = widget("Hidden", {0.5f, 0.5f, 0, 0, 10, 10}, panel);
    data(hidden).active_self = false;
    widget("HiddenChild", {0.5f, 0.5f, 0, 0, 5, 5}, hidden);
    layout.build(world(), 1280, 720);
    expect_rect(rect_of(panel), {10, 10, 410, 210});
    expect_rect(rect_of(corner), {370, 170, 410, 210});
    EXPECT_EQ(rect_of(hidden), nullptr);
    EXPECT_EQ(layout.items().size(), 2u) << "an inactive widget and what is under it are not laid out";
    // The parent is an index into the items; the group in between has no item.
    EXPECT_EQ(layout.items()[1].parent, 0);
}

TEST_F(CanvasLayoutTest, HitTakesTheTopmostItemAndClicksBubbleToTheButton) {
    SceneObject under = widget("Under", {0.5f, 0.5f, 0, 0, 300, 300});
    button(under);
    SceneObject btn = widget("Button", {0.5f, 0.5f, 0, 0, 200, 60});
    button(btn);
    SceneObject art = widget("Art", {0.5f, 0.5f, 0, 0, 200, 60}, btn);
    image(art);
    // Wider than the button: it spans 440..840, so x = 520 is over the text and Under but left of
    // the button's edge at 540.
    SceneObject caption = widget("Caption", {0.5f, 0.5f, 0, 0, 400, 400}, btn);
    label(caption, "Play");
    SceneObject shield = widget("Shield", {1, 1, -100, -100, 200, 200});
    data(shield).panel = true;
    SceneObject shielded = widget("Shielded", {1, 1, -100, -100, 100, 100});
    button(shielded);
    layout.build(world(), 1280, 720);

    auto control_at = [&](float x, float y) {
        // A hit on a child climbs to the control above it; -1 means there is none and must not be
        // used as an index.
        int item = layout.control_of(world(), layout.hit(world(), x, y));
        return item >= 0 ? layout.items()[static_cast<std::size_t>(item)].object : SceneObject();
    };
    EXPECT_EQ(control_at(640, 360), btn) << "the button's own image takes the hit for the button";
    EXPECT_EQ(control_at(520, 360), under) << "text lets the pointer through to what is beneath";
    EXPECT_EQ(control_at(1180, 100), shielded) << "drawn last, so on top of the panel";
    EXPECT_EQ(control_at(1100, 180), SceneObject()) << "the panel takes the hit and is no control";
    EXPECT_EQ(control_at(20, 20), SceneObject());
}

TEST_F(CanvasLayoutTest, APanelDrawnLaterShieldsTheButtonBeneath) {
    SceneObject btn = widget("Button", {0.5f, 0.5f, 0, 0, 200, 60});
    button(btn);
    // Zero size stretches the panel over the whole canvas.
    SceneObject panel = widget("PausePanel", {0.5f, 0.5f, 0, 0, 0, 0});
    data(panel).panel = true;
    layout.build(world(), 1280, 720);
    EXPECT_EQ(layout.control_of(world(), layout.hit(world(), 640, 360)), -1);
    data(panel).active_self = false;
    layout.build(world(), 1280, 720);
    EXPECT_EQ(
        layout.items()[static_cast<std::size_t>(layout.control_of(world(), layout.hit(world(), 640, 360)))].object,
        btn);
}

TEST_F(CanvasLayoutTest, AdsSitWhereTheyWereCreated) {
    engine::SimulatedAdNetwork net;
    AdSdk& sdk = net;
    sdk.create(ViewFormat::Banner, "b", AdViewPosition::TopCenter);
    sdk.create(ViewFormat::MRec, "m", AdViewPosition::BottomCenter);
    sdk.show_view(ViewFormat::Banner, "b");
    layout.build(world(), 1280, 720);
    desktop::AdOverlay ads;
    ads.update(&net, layout);
    EXPECT_TRUE(ads.banner_visible());
    EXPECT_FALSE(ads.mrec_visible());
    expect_rect(&ads.banner(), {480, 0, 800, 50});
    // Placed although it was never shown: 300 x 250, centred on the bottom edge.
    expect_rect(&ads.mrec(), {490, 470, 790, 720});
    EXPECT_FALSE(ads.covering());
}

} // namespace
} // namespace hb::test
