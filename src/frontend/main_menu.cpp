#include "frontend/main_menu.hpp"

#include "state/keys.hpp"
#include "state/scenes.hpp"

void MainMenu::describe(hb::Describe<MainMenu>& d) {
    d.field("VolumeOn", &MainMenu::VolumeOn);
    d.field("Volumeoff", &MainMenu::Volumeoff);
    d.field("QuitPanel", &MainMenu::QuitPanel);
    d.hidden("i", &MainMenu::i);
    d.op("Play", &MainMenu::Play);
    d.op("Exit", &MainMenu::Exit);
    d.op("Yes", &MainMenu::Yes);
    d.op("No", &MainMenu::No);
    d.op("SoundOn", &MainMenu::SoundOn);
    d.op("SoundOff", &MainMenu::SoundOff);
}

void MainMenu::on_first_frame() {
    // A level left while paused leaves the time scale at 0.
    hb::set_time_scale(1);
    // The first frame shows the pair opposite to the one its button leaves shown; with
    // nothing stored the icons stay as the scene has them.
    switch (hb::prefs().get_int(key::SoundOn)) {
    case 2:
        VolumeOn.deactivate();
        Volumeoff.activate();
        break;
    case 1:
        VolumeOn.activate();
        Volumeoff.deactivate();
        break;
    default:
        break;
    }
}

void MainMenu::Play() {
    hb::load_scene(scene::LevelSelection);
}

void MainMenu::Exit() {
    QuitPanel.activate();
}

void MainMenu::Yes() {
    hb::quit_application();
}

void MainMenu::No() {
    QuitPanel.deactivate();
}

void MainMenu::SoundOn() {
    hb::prefs().set_int(key::SoundOn, 1);
    VolumeOn.deactivate();
    Volumeoff.activate();
}

void MainMenu::SoundOff() {
    hb::prefs().set_int(key::SoundOn, 2);
    VolumeOn.activate();
    Volumeoff.deactivate();
}
