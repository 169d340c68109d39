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
