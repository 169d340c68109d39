#pragma once
// Tells a player who holds the throttle while the vehicle stands still that backing away
// frees it. Nosed into a fence, a tractor cannot steer away (its front cannot move), and a
// newcomer holding the throttle at full lock sees nothing happen. Once per hold; a vehicle
// the game holds itself (frozen at a loading place or a level's end) never counts.
namespace hb::desktop {

class HeldUpNotice {
public:
    static constexpr float after_seconds = 1.5f;
    static constexpr float still_kmh = 0.5f;
    static constexpr float held_throttle = 0.5f;

    // One turn of play: true on the turn the notice is due. `play_running`: no pause, ad
    // or panel stops play and the vehicle is the player's to drive.
    bool update(float seconds, float throttle, float speed_kmh, bool play_running);

private:
    float held_seconds_ = 0;
    bool told_ = false;
};

} // namespace hb::desktop
