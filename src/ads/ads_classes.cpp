#include "ads/google_ads_plugin.hpp"
#include "game_classes.hpp"

void add_ads_classes(hb::ClassTable& table) {
    (void)table;
    table.add<GoogleAdsPlugin>("GoogleAdsPlugin");
}
