// The endings play the menus' sounds; the menus know nothing of the endings.
#include "outcome/fail.hpp"
