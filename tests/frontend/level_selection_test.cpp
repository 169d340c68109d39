/*
 * Drives the level selection screen through real scene loads and checks what it leaves in the
 * preferences, the recorded ad calls, the log and the active scene. The fixture registers a
 * builder for each scene, and every load runs its builder again, which refills the handles the
 * tests press and inspect. Preferences that decide how the screen opens, and the `ad_manager`
 * switch, therefore have to be set before `open_level_selection()`. Tests move time by hand with
 * `frame()` and `seconds()`, so a delay is pinned down by one check shortly before it ends and
 * another shortly after.
 */
#include "ads/google_ads_plugin.hpp"
#include "build_settings.hpp"
#include "frontend/main_menu.hpp"
#include "frontend/menu_manager.hpp"
#include "frontend/start_game.hpp"
#include "frontend_fixture.hpp"
#include "level/cutter.hpp"

namespace hb::test {
namespace {

class LevelSelectionTest : public FrontendFixture {
protected:
    static constexpr int level_count = 15;

    void SetUp() override {
        FrontendFixture::SetUp();
        scenes.add("Splash", [this] { add<StartGame>(object("Splash")); });
        scenes.add("MainMenu", [this] {
            SceneObject root = object("Menu");
            auto* menu = add<MainMenu>(root);
            play = bound_button("Play", menu, "Play", {}, root);
        });
        // The builder reads `ad_manager` when the scene loads, not here, so a test may still
        // change it after SetUp.
        scenes.add("LevelSelection", [this] { build_level_selection(); });
        // One scene serves all fifteen levels; the level chosen is told apart only by the stored
        // `LevelNumber`.
        scenes.add("Level1", [this] { object("Level"); });
    }

    // The level selection scene; with `ad_manager` it also holds the ad manager, as the
    // first scene that has one.
    void build_level_selection() {
        SceneObject root = object("LevelSelection");
        manager = add<MenuManager>(root);
        level_screen = object("LevelScreen", root, false);
        loading_screen = object("LoadingScreen", root, false);
        quit_panel = object("QuitPanel", root, false);
        rate_panel = object("RatePanel", root, false);
        rate_button = object("RateButton", root);
        button(rate_button);
        manager->level_Screen = level_screen;
        manager->loading_Screen = loading_screen;
        manager->quit_Panel = quit_panel;
        manager->rate_panal = rate_panel;
        manager->rateBtn = rate_button;
        // The builder runs on every visit. Without this, a second visit would leave 30 handles
        // here, and `choose()` would press buttons of the first one.
        level_buttons.clear();
        for (int k = 0; k < level_count; ++k) {
            // Names and arguments count from 1 while the vector counts from 0: k = 6 makes
            // "Level7", which passes 7 to OnClickLevel.
            SceneObject b =
                bound_button("Level" + std::to_string(k + 1), manager, "OnClickLevel", Value(k + 1), level_screen);
            // Every button starts locked, so one found playable later was unlocked by the manager
            // and not by this builder.
            data(b).button->interactable = false;
            level_buttons.push_back(b);
            manager->level_Buttons.push_back(b);
        }
        quit = bound_button("Quit", manager, "OnClickQuit", {}, root);
        if (ad_manager) add<GoogleAdsPlugin>(object("Ads"));
    }
    // The frame after the load lets the new screen do its first-frame work, such as unlocking
    // buttons, before the test looks at it.
    void open_level_selection() {
        load("LevelSelection");
        frame();
    }
    std::vector<bool> interactable() {
        std::vector<bool> out;
        for (SceneObject b : level_buttons)
            out.push_back(b.button().interactable());
        return out;
    }
    // Counts how often the level scene was built, which shows a repeated load that the active
    // scene's name would hide.
    int level_loads() { return count(scenes.loads, "Level1"); }
    // Presses level `n`'s button with the level screen open.
    void choose(int n) {
        // `n` counts from 1 and must lie within 1 to 15. A failed assertion here leaves only this
        // helper, so the calling test runs on.
        level_screen.activate();
        ASSERT_TRUE(press(level_buttons[static_cast<std::size_t>(n - 1)])) << "level " << n << " is locked";
    }

    bool ad_manager = true;
    MenuManager* manager = nullptr;
    SceneObject play, level_screen, loading_screen, quit_panel, rate_panel, rate_button, quit;
    std::vector<SceneObject> level_buttons;
};

TEST_F(LevelSelectionTest, FromTheSplashToALevel) {
    load("Splash");
    seconds(4.1f);
    ASSERT_EQ(rt->active_scene(), "MainMenu");
    EXPECT_FALSE(Cutter::startingLvl) << "only the level selection lets a level scene stay open";
    press(play);
    frame();
    ASSERT_EQ(rt->active_scene(), "LevelSelection");
    EXPECT_TRUE(Cutter::startingLvl);

    // Starts from 1 so that the 0 read after the click must have been written by the choice.
    prefs.set_int("Simul", 1);
    choose(1);
    EXPECT_TRUE(loading_screen.active_self());
    EXPECT_EQ(prefs.get_int("LevelNumber"), 1);
    EXPECT_EQ(prefs.get_int("Simul"), 0);
    // The level opens between 2.9 and 3.1 seconds after the click: the first check still finds the
    // selection screen, the second the level.
    seconds(2.9f);
    EXPECT_EQ(rt->active_scene(), "LevelSelection");
    seconds(0.2f);
    EXPECT_EQ(rt->active_scene(), "Level1");
    // Time for a stray second load to turn up in the list compared next.
    seconds(5);
    EXPECT_EQ(scenes.loads, (std::vector<std::string>{"Splash", "MainMenu", "LevelSelection", "Level1"}));
    EXPECT_TRUE(Cutter::startingLvl) << "nothing sets it back";
}

TEST_F(LevelSelectionTest, TwoChoicesWithinTheWaitOpenTheLevelOnceWithTheLastOne) {
    // With the screen's object kept across loads (under a kept root, say), only `isload`
    // stops the second delayed call from opening the level scene again.
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "screen kept across loads" : "screen in its scene");
        restart_process();
        // `scenes` outlives the restart, so the first round's load would otherwise be counted
        // again in the second.
        scenes.loads.clear();
        ad_manager = false;
        prefs.set_int("LevelUnlocked", 14);
        open_level_selection();
        if (kept) manager->object().keep_across_loads();
        choose(3);
        seconds(1);
        choose(2);
        // The first click is now 3.1 seconds old and opens the level, though the second click at 1
        // second has already stored level 2.
        seconds(2.1f);
        EXPECT_EQ(rt->active_scene(), "Level1");
        // Runs past about 4 seconds after the first click, when the second click's own delay ends;
        // the count must still be 1.
        seconds(4);
        EXPECT_EQ(level_loads(), 1);
        EXPECT_EQ(prefs.get_int("LevelNumber"), 2);
    }
}

TEST_F(LevelSelectionTest, EveryChoiceStoresItsLevelAndNormalMode) {
    prefs.set_int("LevelUnlocked", 14);
    for (int level : {1, 7, 15}) {
        SCOPED_TRACE(level);
        prefs.set_int("Simul", 1);
        open_level_selection();
        choose(level);
        EXPECT_EQ(prefs.get_int("LevelNumber"), level);
        EXPECT_EQ(prefs.get_int("Simul"), 0);
        seconds(3.1f);
        EXPECT_EQ(rt->active_scene(), "Level1");
    }
}

TEST_F(LevelSelectionTest, UnlockedButtonsFollowTheHighestCompletedLevel) {
    struct Case {
        int stored;
        // One more than the stored level, held between 1 and 15: 5 gives 6, 15 and 1000 give 15,
        // -3 gives 1.
        int playable; // the first `playable` buttons
        bool logged;
    };
    const Case cases[] = {
        {0, 1, false},     {5, 6, false}, {14, 15, false}, {15, 15, false},
        {1000, 15, false}, {-3, 1, true}, // never written by the game: level 1 stays playable, and it is reported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LevelUnlocked=" + std::to_string(c.stored));
        restart_process();
        ads.calls.clear();
        prefs.set_int("LevelUnlocked", c.stored);
        // A stopped clock and a muted listener, so that the values of 1 checked below can only
        // come from the screen's opening.
        set_time_scale(0);
        audio_listener().volume = 0;
        open_level_selection();
        std::vector<bool> expected(level_count, false);
        for (int k = 0; k < c.playable; ++k)
            expected[static_cast<std::size_t>(k)] = true;
        EXPECT_EQ(interactable(), expected);
        EXPECT_EQ(logged("\"LevelUnlocked\" is -3"), c.logged);
        // The rest of the first frame still runs.
        EXPECT_FLOAT_EQ(time_scale(), 1);
        EXPECT_FLOAT_EQ(audio_listener().volume, 1);
        seconds(1.6f);
        EXPECT_EQ(count(ads.calls, "banner.show"), 1);
    }
}

TEST_F(LevelSelectionTest, BannerShowsOneAndAHalfSecondsAfterEveryVisit) {
    open_level_selection();
    seconds(1.4f);
    EXPECT_EQ(count(ads.calls, "banner.show"), 0);
    seconds(0.2f);
    EXPECT_EQ(ads.calls.back(), "banner.show " + std::string(build_settings::banner_ad_unit_id));
    // The ad manager survives into the next visit, which asks again.
    open_level_selection();
    seconds(1.6f);
    // The count runs over both visits. The second build adds another ad manager object, yet the
    // total rises only from 1 to 2.
    EXPECT_EQ(count(ads.calls, "banner.show"), 2);
    EXPECT_EQ(count(ads.calls, "banner.hide"), 0);
}

TEST_F(LevelSelectionTest, WithoutAnAdManagerTheScreenCarriesOn) {
    // Has to come before the load, since the builder decides then whether to add the ad manager.
    ad_manager = false;
    open_level_selection();
    seconds(1.6f);
    EXPECT_TRUE(logged("Error"));
    press(quit);
    EXPECT_TRUE(quit_panel.active_self());
    EXPECT_TRUE(ads.calls.empty());
}

TEST_F(LevelSelectionTest, QuitPanelAsksForAnInterstitialOnEveryPress) {
    open_level_selection();
    SceneObject no = bound_button("No", manager, "OnClickNo");
    SceneObject yes = bound_button("Yes", manager, "OnClickYes");
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(press(quit));
        EXPECT_TRUE(quit_panel.active_self());
        // Each press asks once whether an ad is ready. None is during this loop, so no press shows
        // one, as the total of 1 further down confirms.
        EXPECT_EQ(count(ads.calls, "interstitial.ready"), k);
        press(no);
        EXPECT_FALSE(quit_panel.active_self());
    }
    // With an ad ready, the press shows it.
    ads.ready[static_cast<int>(FullscreenFormat::Interstitial)] = true;
    press(quit);
    EXPECT_EQ(count(ads.calls, "interstitial.show"), 1);
    EXPECT_FALSE(app.quit_requested);
    press(yes);
    EXPECT_TRUE(app.quit_requested);
}

TEST_F(LevelSelectionTest, RateButtonIsUnusableOnlyWhileOneHoldsOne) {
    struct Case {
        int one;
        bool interactable;
    };
    // The value 2 tells a comparison with exactly 1 from a test for any value other than zero.
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("one=" + std::to_string(c.one));
        restart_process();
        prefs.set_int("one", c.one);
        open_level_selection();
        frame();
        EXPECT_EQ(rate_button.button().interactable(), c.interactable);
    }
    // Read every frame: a value stored while the screen is open counts from the next frame.
    prefs.set_int("one", 0);
    open_level_selection();
    prefs.set_int("one", 1);
    // No frame has run since the value was stored, so the button still has its earlier state.
    EXPECT_TRUE(rate_button.button().interactable());
    frame();
    EXPECT_FALSE(rate_button.button().interactable());
}

TEST_F(LevelSelectionTest, PanelsOpenAndClose) {
    open_level_selection();
    press(bound_button("Play", manager, "OnClickPlay"));
    EXPECT_TRUE(level_screen.active_self());
    press(bound_button("Back", manager, "OnClickBackLevelScreen"));
    EXPECT_FALSE(level_screen.active_self());
    press(bound_button("Rate", manager, "Myrate"));
    EXPECT_TRUE(rate_panel.active_self());
}

TEST_F(LevelSelectionTest, OpenlinkOpensOnlyWebAddressesThroughTheOpener) {
    open_level_selection();
    struct Case {
        std::string address;
        bool opened;
    };
    // The address with a zero byte gives its length, 20 characters plus the zero and the x,
    // because a plain literal would end at the zero.
    const Case cases[] = {
        {"https://example.com/haybrook?rate=1", true},
        {"http://example.com/", true},
        {"ftp://example.com/haybrook", false},
        {"market://details?id=haybrook", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"; rm -rf ~", false},
        {"https://example.com/\nrm", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("address: " + c.address);
        // Both lists keep growing over the cases, so each case is judged by the change from these
        // sizes.
        std::size_t opened = app.opened.size();
        std::size_t lines = rt->log_lines().size();
        SceneObject link = bound_button("Link", manager, "Openlink", Value(c.address));
        // The press itself succeeds for a refused address too; the refusal shows only in the log
        // and in the unchanged opener list.
        ASSERT_TRUE(press(link));
        if (c.opened) {
            ASSERT_EQ(app.opened.size(), opened + 1);
            EXPECT_EQ(app.opened.back(), c.address);
            EXPECT_EQ(rt->log_lines().size(), lines);
        } else {
            EXPECT_EQ(app.opened.size(), opened) << "nothing handed to the opener";
            ASSERT_EQ(rt->log_lines().size(), lines + 1) << "one line says why";
            EXPECT_NE(rt->log_lines().back().find("Refused"), std::string::npos);
        }
    }
}

} // namespace
} // namespace hb::test
