// Allowed: the menus show the banner and ask for interstitials.
#include "ads/google_ads_plugin.hpp"
