// The services implement what the core declares; the core never names them.
#include "engine/services/android_emulation.hpp"
