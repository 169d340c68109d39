// The field work counts towards the endings; the endings know nothing of the field work.
#include "fieldwork/field_patches.hpp"
