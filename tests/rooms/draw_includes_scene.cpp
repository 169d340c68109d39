// Allowed: drawing reads the model files the scene reader checks.
#include "engine/scene/model_file.hpp"
