#include <cmath>

#include "build_settings.hpp"
#include "frontend/debug_canvas.hpp"
#include "frontend/fps_display.hpp"
#include "frontend/level_manager.hpp"
#include "frontend/share.hpp"
#include "frontend_fixture.hpp"

namespace hb::test {
namespace {

class OverlaysTest : public FrontendFixture {};

TEST_F(OverlaysTest, FrameRateIsTheLastFramesOwnRateCutTowardZero) {
    struct Case {
        float seconds;
        float time_scale;
        int rate;
        const char* text;
    };
    const Case cases[] = {
        {1.0f / 30 + 0.0001f, 1, 29, "29 FPS"}, // slightly longer than 1/30 s
        {1.0f / 30 - 0.0001f, 1, 30, "30 FPS"}, // slightly shorter
        {1.0f / 30 - 0.0001f, 0, 30, "30 FPS"}, // paused: real time still counts
        {1.0f / 60, 1, 60, "60 FPS"},           // a steady 60 Hz, whose float duration is a bit long
        {1.0f / 30, 1, 30, "30 FPS"},
        {1.0f / 144, 1, 144, "144 FPS"},
        // One step of single precision longer than 1/60 s or 1/30 s is a longer frame: cut.
        {std::nextafter(1.0f / 60, 1.0f), 1, 59, "59 FPS"},
        {std::nextafter(1.0f / 30, 1.0f), 1, 29, "29 FPS"},
        {0.5f, 1, 2, "2 FPS"},
        {0.4f, 1, 2, "2 FPS"},
        {3.0f, 1, 0, "0 FPS"},    // a frame longer than a second
        {0.0f, 1, 0, "-- FPS"},   // no measurable length: no rate to show
        {1e-12f, 1, 0, "-- FPS"}, // a rate past any whole number
    };
    SceneObject o = object("FPS");
    TextLabel text = label(o);
    auto* fps = add<FPSDisplay>(o);
    fps->display_Text = text;
    start();
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set_time_scale(c.time_scale);
        rt->frame(c.seconds);
        EXPECT_EQ(fps->avgFrameRate, c.rate);
        EXPECT_EQ(text.text(), c.text);
    }
}

// LevelManager and DebugCanvas keep one copy alive across scene loads.
template <class T> class KeepOne : public FrontendFixture {
protected:
    static Ref<T>& kept() {
        if constexpr (std::is_same_v<T, LevelManager>)
            return LevelManager::instance;
        else
            return DebugCanvas::debugCanvas;
    }
    void SetUp() override {
        FrontendFixture::SetUp();
        // The scene that holds the copy, with something under it, and another scene.
        scenes.add("Holder", [this] {
            SceneObject canvas = object("Canvas");
            object("Panel", canvas);
            this->template add<T>(canvas);
        });
        scenes.add("Other", [this] { object("Other"); });
    }
};
using KeptClasses = ::testing::Types<LevelManager, DebugCanvas>;
TYPED_TEST_SUITE(KeepOne, KeptClasses);

TYPED_TEST(KeepOne, ASecondLoadOfItsSceneKeepsTheFirst) {
    this->load("Holder");
    this->frame();
    ASSERT_EQ(this->template live<TypeParam>().size(), 1u);
    TypeParam* first = this->template live<TypeParam>()[0];
    EXPECT_EQ(this->kept().get(), first);
    SceneObject canvas = first->object();

    for (const char* scene : {"Holder", "Other", "Holder"}) {
        SCOPED_TRACE(scene);
        this->load(scene);
        this->frame();
        auto copies = this->template live<TypeParam>();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0], first);
        EXPECT_EQ(this->kept().get(), first);
        // Everything under the kept object survives with it.
        ASSERT_EQ(canvas.children().size(), 1u);
        EXPECT_EQ(canvas.children()[0].name(), "Panel");
    }
    int canvases = 0;
    for (std::uint32_t i : this->world().order())
        canvases += this->world().slot(i).name == "Canvas";
    EXPECT_EQ(canvases, 1) << "a newcomer removes its own object";
}

TYPED_TEST(KeepOne, TwoCopiesInOneSceneKeepTheFirst) {
    SceneObject a = this->object("A");
    SceneObject b = this->object("B");
    auto* first = this->template add<TypeParam>(a);
    this->template add<TypeParam>(b);
    this->start();
    this->frame();
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(this->kept().get(), first);
}

TYPED_TEST(KeepOne, ANewProcessStartsWithNoneAndKeepsItsOwnFirstCopy) {
    this->load("Holder");
    this->frame();
    EXPECT_TRUE(this->kept());
    const BehaviourId old_copy = this->kept().id();
    this->restart_process();
    EXPECT_EQ(this->kept().id(), BehaviourId{});
    // The new process's first copy may reuse the old copy's slot: it must still be kept, not
    // mistaken for a copy already alive.
    this->load("Holder");
    this->frame();
    auto copies = this->template live<TypeParam>();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(this->kept().get(), copies[0]);
    EXPECT_EQ(copies[0]->id(), old_copy) << "the slot was not reused: this case shows nothing";
}

TEST_F(OverlaysTest, ShareSendsTheTitleAndTheStorePageAsPlainText) {
    SceneObject o = object("Share");
    auto* share = add<Share>(o);
    SceneObject b = bound_button("ShareButton", share, "ShareText");
    start();
    frame();
    ASSERT_TRUE(press(b));
    const std::string body = std::string(build_settings::store_page_address) + "  Enjoy Farming in the Valleys";
    EXPECT_EQ(android.intents, (std::vector<std::string>{"action=android.intent.action.SEND type=text/plain "
                                                         "extras=android.intent.extra.SUBJECT=Haybrook|"
                                                         "android.intent.extra.TEXT=" +
                                                         body}));
    EXPECT_EQ(android.last_shared_text, body);
    EXPECT_EQ(android.last_shared_subject, "Haybrook"); // the browser's share sheet gets it as the title
    EXPECT_TRUE(android.errors.empty()) << android.errors.front();
    // Each press starts one fresh intent with the same two extras.
    press(b);
    ASSERT_EQ(android.intents.size(), 2u);
    EXPECT_EQ(android.intents[1], android.intents[0]);
}

} // namespace
} // namespace hb::test
