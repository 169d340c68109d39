// The HUD reads the field work's tables to mark what is left.
#include "fieldwork/field_patches.hpp"
