/*
 * Registers both ad behaviours with the game's class table, by name.
 */
#include "ads/google_ads_plugin.hpp"
#include "ads/home_screen.hpp"
#include "game_classes.hpp"

void add_ads_classes(hb::ClassTable& table) {
    table.add<GoogleAdsPlugin>("GoogleAdsPlugin");
    table.add<HomeScreen>("HomeScreen");
}
