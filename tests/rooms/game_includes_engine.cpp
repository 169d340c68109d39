// Game code sees only platform/.
#include "engine/core/runtime.hpp"
