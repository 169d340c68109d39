#include "game_classes.hpp"

void add_level_classes(hb::ClassTable& table) {
    (void)table;
}
