#include "game_classes.hpp"

void add_guidance_classes(hb::ClassTable& table) {
    (void)table;
}
