// The core is used by the console, never the other way.
#include "console/console.hpp"
