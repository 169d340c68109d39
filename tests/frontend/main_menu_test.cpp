/*
 * Steps the splash, main menu and level selection scenes frame by frame and checks what each press
 * leaves behind: the active scene, the stored choice, the icons, the quit request. SetUp registers
 * one builder per scene name, and loading a scene runs its builder. The main menu's builder stores
 * its handles in the fixture, so after a load the tests read the objects of the newest menu. The
 * menu settles its icons and the time scale on its first frame, which is why the tests run a frame
 * before checking them.
 */
#include "ads/google_ads_plugin.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/start_game.hpp"
#include "frontend_fixture.hpp"

namespace hb::test {
namespace {

class MainMenuTest : public FrontendFixture {
protected:
    // The main menu scene: the menu, its two icons, the quit panel and the play button.
    void build_main_menu(bool on_active = true, bool off_active = true) {
        SceneObject root = object("Menu");
        // Both icons are on by default, a state neither stored choice produces, so a change made
        // by the first frame is visible.
        volume_on = object("VolumeOn", root, on_active);
        volume_off = object("Volumeoff", root, off_active);
        quit_panel = object("QuitPanel", root, false);
        menu = add<MainMenu>(root);
        menu->VolumeOn = volume_on;
        menu->Volumeoff = volume_off;
        menu->QuitPanel = quit_panel;
        // Play is the one button built with the scene; the tests bind the others themselves, to
        // the menu that is current at that moment.
        play = bound_button("Play", menu, "Play", {}, root);
        if (ad_manager) add<GoogleAdsPlugin>(object("Ads"));
    }
    void SetUp() override {
        FrontendFixture::SetUp();
        scenes.add("Splash", [this] { add<StartGame>(object("Splash")); });
        scenes.add("MainMenu", [this] { build_main_menu(); });
        scenes.add("LevelSelection", [this] { object("LevelSelection"); });
    }

    // Read while the main menu is being built, so a test has to set it before load.
    bool ad_manager = false;
    MainMenu* menu = nullptr;
    SceneObject volume_on, volume_off, quit_panel, play;
};

TEST_F(MainMenuTest, SplashOpensTheMainMenuAfterFourSecondsAndPlayOpensTheLevelSelection) {
    load("Splash");
    // 3.9 s falls short of the four seconds and 0.2 s more makes 4.1 s, so the change is held to
    // that window without relying on an exact frame.
    seconds(3.9f);
    EXPECT_EQ(rt->active_scene(), "Splash");
    seconds(0.2f);
    EXPECT_EQ(rt->active_scene(), "MainMenu");

    ASSERT_TRUE(press(play));
    frame();
    EXPECT_EQ(rt->active_scene(), "LevelSelection");
    // Comparing the whole list also catches a scene that was loaded twice on the way.
    EXPECT_EQ(scenes.loads, (std::vector<std::string>{"Splash", "MainMenu", "LevelSelection"}));
}

TEST_F(MainMenuTest, FirstFrameShowsTheIconsForTheStoredChoice) {
    struct Case {
        int stored;
        // For 1 and 2 the icons start as the opposite of the expected pair, so a menu that left
        // them alone would fail.
        bool on_before, off_before;
        bool on_after, off_after;
    };
    const Case cases[] = {
        {0, true, true, true, true},                                    // never pressed: as the scene has them
        {0, false, false, false, false}, {7, true, false, true, false}, // an unknown value: as the scene has them
        {1, false, true, true, false},                                  // after SoundOn: VolumeOn
        {2, true, false, false, true},                                  // after SoundOff: Volumeoff
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("SoundOn=" + std::to_string(c.stored));
        restart_process();
        prefs.set_int("SoundOn", c.stored);
        build_main_menu(c.on_before, c.off_before);
        start();
        frame();
        EXPECT_EQ(volume_on.active_self(), c.on_after);
        EXPECT_EQ(volume_off.active_self(), c.off_after);
    }
}

TEST_F(MainMenuTest, SoundButtonsStoreTheirChoiceAndLeaveTheOppositePairToTheNextVisit) {
    struct Case {
        const char* button;
        int stored;
        bool on_after_press, off_after_press;
    };
    // Pressing SoundOn stores 1 but hides VolumeOn and shows Volumeoff; the next first frame reads
    // the 1 and turns the pair round. SoundOff mirrors this with 2.
    const Case cases[] = {{"SoundOn", 1, false, true}, {"SoundOff", 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        restart_process();
        load("MainMenu");
        frame();
        ASSERT_TRUE(press(bound_button(c.button, menu, c.button)));
        EXPECT_EQ(prefs.get_int("SoundOn"), c.stored);
        EXPECT_EQ(volume_on.active_self(), c.on_after_press);
        EXPECT_EQ(volume_off.active_self(), c.off_after_press);
        // Coming back to the menu shows the other pair.
        load("MainMenu");
        frame();
        EXPECT_EQ(volume_on.active_self(), !c.on_after_press);
        EXPECT_EQ(volume_off.active_self(), !c.off_after_press);
    }
}

TEST_F(MainMenuTest, SoundButtonsChangeNoAudio) {
    load("MainMenu");
    frame();
    // 0.4 is neither silence nor full volume, so a button that set either one would show.
    audio_listener().volume = 0.4f;
    press(bound_button("SoundOn", menu, "SoundOn"));
    press(bound_button("SoundOff", menu, "SoundOff"));
    EXPECT_FLOAT_EQ(audio_listener().volume, 0.4f);
    EXPECT_FALSE(audio_listener().paused);
}

TEST_F(MainMenuTest, FirstFrameRestoresTheTimeScaleOfALevelLeftWhilePaused) {
    // Zeroed before the load, so the menu's first frame has to do its work while time stands
    // still.
    set_time_scale(0);
    load("MainMenu");
    frame();
    EXPECT_FLOAT_EQ(time_scale(), 1);
}

TEST_F(MainMenuTest, QuitPanelAsksWithoutAnAd) {
    // An ad manager is at hand, with an interstitial ready: the quit button still asks for none.
    ad_manager = true;
    load("MainMenu");
    frame();
    ads.ready[static_cast<int>(FullscreenFormat::Interstitial)] = true;
    SceneObject exit = bound_button("Exit", menu, "Exit");
    SceneObject no = bound_button("No", menu, "No");
    SceneObject yes = bound_button("Yes", menu, "Yes");
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(press(exit));
        EXPECT_TRUE(quit_panel.active_self());
        ASSERT_TRUE(press(no));
        EXPECT_FALSE(quit_panel.active_self());
    }
    EXPECT_FALSE(app.quit_requested);
    press(exit);
    press(yes);
    EXPECT_TRUE(app.quit_requested);
    // The readiness query is counted as well as the show call, so merely asking whether an ad is
    // there would fail.
    EXPECT_EQ(count(ads.calls, "interstitial.ready"), 0);
    EXPECT_EQ(count(ads.calls, "interstitial.show"), 0);
}

} // namespace
} // namespace hb::test
