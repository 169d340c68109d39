// Scene files are built on the core; the core only declares where scenes come from.
#include "engine/scene/scene_files.hpp"
