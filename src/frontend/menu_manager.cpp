#include "frontend/menu_manager.hpp"

#include "ads/google_ads_plugin.hpp"
#include "state/level_controller.hpp"
#include "state/keys.hpp"
#include "state/scenes.hpp"

bool MenuManager::bannerShown = false;
bool MenuManager::started = false;

void MenuManager::describe(hb::Describe<MenuManager>& d) {
    d.field("level_Screen", &MenuManager::level_Screen);
    d.list("level_Buttons", &MenuManager::level_Buttons, 1);
    d.field("loading_Screen", &MenuManager::loading_Screen);
    d.field("quit_Panel", &MenuManager::quit_Panel);
    d.field("sound_Button", &MenuManager::sound_Button, hb::Need::Optional);
    d.field("soundOn", &MenuManager::soundOn, hb::Need::Optional);
    d.field("soundOff", &MenuManager::soundOff, hb::Need::Optional);
    d.field("rate_panal", &MenuManager::rate_panal);
    d.field("thanksForRate", &MenuManager::thanksForRate, hb::Need::Optional);
    d.field("rateBtn", &MenuManager::rateBtn);
    d.hidden("isload", &MenuManager::isload);
    d.global("bannerShown", &MenuManager::bannerShown, false);
    d.global("started", &MenuManager::started, false);
    d.op("StartBannerView", &MenuManager::StartBannerView);
    d.op("OnClickPlay", &MenuManager::OnClickPlay);
    d.op("OnClickBackLevelScreen", &MenuManager::OnClickBackLevelScreen);
    d.op_int("OnClickLevel", &MenuManager::OnClickLevel);
    d.op("delay", &MenuManager::delay);
    d.op_string("Openlink", &MenuManager::Openlink);
    d.op("OnClickQuit", &MenuManager::OnClickQuit);
    d.op("OnClickYes", &MenuManager::OnClickYes);
    d.op("OnClickNo", &MenuManager::OnClickNo);
    d.op("Myrate", &MenuManager::Myrate);
}

void MenuManager::on_first_frame() {
    // From now on the level scene stays open instead of sending the player to the menu.
    LevelController::startingLvl = true;
    hb::set_time_scale(1);
    UnLockLevel();
    hb::audio_listener().volume = 1;
    call_later("StartBannerView", 1.5f);
}

void MenuManager::on_update() {
    if (hb::prefs().get_int(key::one) == 1) rateBtn.button().set_interactable(false);
}

void MenuManager::UnLockLevel() {
    // Levels up to one past the highest completed are playable.
    int unlocked = hb::prefs().get_int(key::LevelUnlocked);
    if (unlocked < 0) {
        // The game never stores less than 0; level 1 stays playable whatever the store holds.
        hb::log("MenuManager: the stored \"LevelUnlocked\" is " + hb::to_decimal(unlocked) +
                ", below 0; only level 1 is unlocked");
        unlocked = 0;
    }
    for (int k = 0; k <= unlocked && k < static_cast<int>(level_Buttons.size()); ++k)
        level_Buttons[static_cast<std::size_t>(k)].button().set_interactable(true);
}

void MenuManager::StartBannerView() {
    if (auto ads = GoogleAdsPlugin::Instance()) ads->Showbanner();
}

void MenuManager::OnClickPlay() {
    level_Screen.activate();
}

void MenuManager::OnClickBackLevelScreen() {
    level_Screen.deactivate();
}

void MenuManager::OnClickLevel(int i) {
    // A second choice within the wait overwrites the first: the level played is the last.
    hb::prefs().set_int(key::LevelNumber, i);
    hb::prefs().set_int(key::Simul, 0);
    loading_Screen.activate();
    call_later("delay", 3);
}

void MenuManager::delay() {
    if (isload) return;
    hb::load_scene(scene::Level1);
    isload = true;
}

void MenuManager::Openlink(std::string u) {
    // The runtime's opener takes only http and https addresses, without a shell, and logs
    // one line for anything it refuses.
    hb::open_url(u);
}

void MenuManager::OnClickQuit() {
    quit_Panel.activate();
    if (auto ads = GoogleAdsPlugin::Instance()) ads->ShowInterstitial();
}

void MenuManager::OnClickYes() {
    hb::quit_application();
}

void MenuManager::OnClickNo() {
    quit_Panel.deactivate();
}

void MenuManager::Myrate() {
    rate_panal.activate();
}
