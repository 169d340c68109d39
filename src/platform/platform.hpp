#pragma once
// The whole of what game code may include from the runtime.
#include "platform/behaviour.hpp"
#include "platform/callbacks.hpp"
#include "platform/describe.hpp"
#include "platform/format.hpp"
#include "platform/math.hpp"
#include "platform/runtime.hpp"
#include "platform/scene_object.hpp"
#include "platform/services.hpp"

namespace hb {
// The version of these headers. It goes up when what the game may call changes in a way its
// rooms must follow; each room asserts the version it is written against.
inline constexpr int platform_version = 1;
} // namespace hb
