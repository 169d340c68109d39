#pragma once
// How far the wheels turn for how far the player steers. Round the centre the response is
// gentle, so that a tap of a key, a small tilt or a nudge of the stick corrects the line by
// a little; towards the end of the travel it steepens, so the full lock is still there for
// a headland turn:
//
//     wheels = 0.25 · s + 0.75 · s³      (s the player's steering, -1 to 1)
//
// A quarter of the way over turns the wheels 7 % of the lock, half way 22 %, three
// quarters 50 %, all the way 100 %. The curve is odd (left mirrors right) and rises
// throughout, so more steering always turns more.
namespace hb::desktop {

class SteeringResponse {
public:
    static constexpr float linear_share = 0.25f;

    static float apply(float steer);
};

} // namespace hb::desktop
