// Allowed, and the proof that platform/ includes nothing of the rooms: every platform
// header compiles with nothing but platform/ to see.
#include "platform/platform.hpp"
