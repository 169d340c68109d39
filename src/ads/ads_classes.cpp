#include "ads/home_screen.hpp"
#include "game_classes.hpp"

void add_ads_classes(hb::ClassTable& table) {
    (void)table;
    table.add<HomeScreen>("HomeScreen");
}
