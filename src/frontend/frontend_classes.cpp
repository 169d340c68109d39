#include "game_classes.hpp"

void add_frontend_classes(hb::ClassTable& table) {
    (void)table;
}
