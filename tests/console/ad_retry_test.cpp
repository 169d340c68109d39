// Found by the soak: on the ad test screen with no fill, the ad manager and the screen each
// retried every failed interstitial load, and each load's failure reached both, so the
// requests doubled with every round — 139,261 loads in 15 minutes, the frame rate and
// memory going with them. The game, not a scripted test, drives this run.
#include "binary_run.hpp"

namespace hb::test {
namespace {

TEST(AdRetries, FailingLoadsOnTheAdTestScreenStayFewForAQuarterOfAnHour) {
    ScratchDir dir;
    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--memory-prefs"},
                                 "frames 2\nadnet fill off\nload AdTest\nseconds 900\n"
                                 "expect ads count \"interstitial.load\" < 200\n"
                                 "expect log count \"Interstitial failed to load\" < 200\n"
                                 "adnet fill on\nseconds 130\nexpect log contains \"Interstitial loaded\"\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

} // namespace
} // namespace hb::test
