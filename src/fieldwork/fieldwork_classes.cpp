#include "game_classes.hpp"

void add_fieldwork_classes(hb::ClassTable& table) {
    (void)table;
}
