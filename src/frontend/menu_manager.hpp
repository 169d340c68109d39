#pragma once
#include <string>
#include <vector>

#include "platform/platform.hpp"

// The level selection screen: makes the unlocked level buttons usable, starts the chosen
// level behind a three-second loading screen, shows the banner ad 1.5 s after it opens,
// and serves the rate panel, an external link and a quit panel that asks for an
// interstitial on every press. Opening it lets the level scene stay open afterwards.
//
// `level_Buttons[k]` carries a button that starts level k + 1 (its click binds
// `OnClickLevel` with that number); the scene leaves them non-interactable.
class MenuManager : public hb::Behaviour {
public:
    static void describe(hb::Describe<MenuManager>& d);

    void on_first_frame() override;
    void on_update() override;

    // Run by the delayed call "StartBannerView".
    void StartBannerView();
    void OnClickPlay();
    void OnClickBackLevelScreen();
    void OnClickLevel(int i);
    // Opens an http or https address with the system's opener; anything else is refused.
    void Openlink(std::string u);
    void OnClickQuit();
    void OnClickYes();
    void OnClickNo();
    void Myrate();

    hb::SceneObject level_Screen;
    std::vector<hb::SceneObject> level_Buttons;
    hb::SceneObject loading_Screen;
    hb::SceneObject quit_Panel;
    hb::Image sound_Button;
    hb::Sprite soundOn;
    hb::Sprite soundOff;
    hb::SceneObject rate_panal;
    hb::SceneObject thanksForRate;
    hb::SceneObject rateBtn; // carries the button that opens the rate panel

    static bool bannerShown;
    static bool started;

private:
    void UnLockLevel();
    // Run by the delayed call "delay": opens the level scene, once per screen.
    void delay();

    bool isload = false;
};
