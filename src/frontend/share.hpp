#pragma once
#include <string>

#include "platform/platform.hpp"

// The share button: hands the game's title and its store page address to Android's plain
// "send" intent, so the player can recommend the game through any app that shares text.
class Share : public hb::Behaviour {
public:
    static void describe(hb::Describe<Share>& d);

    Share();

    void ShareText();

private:
    std::string subject; // the game's title
    std::string body;    // the store page address (a build setting), two spaces, the tagline
};
