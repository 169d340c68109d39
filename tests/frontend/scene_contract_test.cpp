// Nothing assigned at all: every front-end behaviour still runs its moments and every named
// operation, and the steps that need a missing reference are skipped.
#include <string>
#include <vector>

#include "frontend_fixture.hpp"

namespace hb::test {
namespace {

class FrontendSceneContract : public FrontendFixture {};

TEST_F(FrontendSceneContract, EveryBehaviourRunsWithNothingAssigned) {
    const std::vector<std::string> names{"StartGame", "MainMenu", "MenuManager", "LevelManager", "SFXHandler",
                                         "soundd",    "Share",    "FPSDisplay",  "DebugCanvas",  "HomeScreen", "SoundCue"};
    for (const std::string& name : names) {
        // These numbers go into the integer preferences, and the value 1 also selects "off" for
        // audio1 below, so each pass starts from a different mix of stored settings.
        for (int stored : {0, 1, 2}) {
            SCOPED_TRACE(name + ", stored values " + std::to_string(stored));
            // The restart comes before the preferences are written, so a process-wide field left
            // by the last pass cannot colour this one.
            restart_process();
            for (const char* k : {"SoundOn", "LevelUnlocked", "one", "sound"})
                prefs.set_int(k, stored);
            prefs.set_string("audio1", stored == 1 ? "off" : "on");
            const ClassInfo* info = classes.find(name);
            ASSERT_NE(info, nullptr);
            // The id is kept instead of the pointer because an operation may destroy the behaviour
            // or change the scene. resolve() then gives null and the remaining calls are skipped.
            BehaviourId id = world().add_behaviour(object(name), *info)->id();
            start();
            frame();
            ads.initialised.raise(SdkConfiguration{});
            for (const OperationInfo& op : info->operations)
                for (int k = 0; k < 3; ++k)
                    if (Behaviour* live = resolve(id))
                        op.invoke(*live, op.arg == ArgKind::Int      ? Value{k}
                                         : op.arg == ArgKind::String ? Value{std::string("pickup")}
                                                                     : Value{});
            ads.fullscreen_events(FullscreenFormat::Interstitial).load_failed.raise("unit", AdErrorInfo{});
            ads.fullscreen_events(FullscreenFormat::Rewarded).hidden.raise("unit", AdInfo{});
            // Longer than the 1.8 s wait of a delayed sound play, so work that an operation put
            // off also comes due inside this pass.
            seconds(5);
        }
    }
}

} // namespace
} // namespace hb::test
