// Allowed: the player plays the autopilot's plans through its own keys and mouse.
#include "bot/campaign.hpp"
