#include "game_classes.hpp"

void add_outcome_classes(hb::ClassTable& table) {
    (void)table;
}
