// Allowed, and the proof that the floor stands on platform/ alone: every header of state/
// compiles with nothing but platform/ and state/ to see.
#include "state/completion_steps.hpp"
#include "state/events.hpp"
#include "state/keys.hpp"
#include "state/level_controller.hpp"
#include "state/scenes.hpp"
