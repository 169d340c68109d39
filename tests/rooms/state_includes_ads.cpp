// The completion steps ask for an interstitial through the floor; the ads room names how.
#include "ads/google_ads_plugin.hpp"
