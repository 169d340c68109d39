#include "game_classes.hpp"

void add_ads_classes(hb::ClassTable& table) {
    (void)table;
}
