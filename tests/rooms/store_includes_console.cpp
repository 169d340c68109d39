// The engine's rooms never include the console.
#include "console/console_parser.hpp"
