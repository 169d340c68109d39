/*
 * Adds the two ad behaviours to the class table and gives the completion steps a callback that
 * shows an interstitial, skipped when there is no ad manager.
 */
#include "ads/google_ads_plugin.hpp"
#include "ads/home_screen.hpp"
#include "game_classes.hpp"
#include "platform/platform.hpp"
#include "state/completion_steps.hpp"

static_assert(hb::platform_version == 1, "the ads room is written against platform 1");

void add_ads_classes(hb::ClassTable& table) {
    table.add<GoogleAdsPlugin>("GoogleAdsPlugin");
    table.add<HomeScreen>("HomeScreen");
    completion::ask_for_interstitial_with([] {
        if (hb::Ref<GoogleAdsPlugin> ads = GoogleAdsPlugin::Instance()) ads->ShowInterstitial();
    });
}
