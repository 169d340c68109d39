#pragma once
// A small level scene for the field-work and outcome tests: the stored level, an ad manager,
// the completion manager that owns the HUD, vehicles, and a witness that tells what was
// stored when a panel came up.
#include <algorithm>
#include <string>

#include "ads/google_ads_plugin.hpp"
#include "level/cutter.hpp"
#include "outcome/level_complete_manager.hpp"
#include "state/events.hpp"
#include "state/keys.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {

// Put on a panel (inactive): when the panel is shown it notes the stored "LevelUnlocked".
class UnlockWitness : public Behaviour {
public:
    static void describe(Describe<UnlockWitness>&) {}
    void on_create() override { seen = prefs().get_int(key::LevelUnlocked); }
    int seen = -1;
};

class LevelScene : public RuntimeFixture {
protected:
    void add_test_classes(ClassTable& t) override { t.add<UnlockWitness>("UnlockWitness"); }

    // A new process with nothing recorded yet; the store keeps what it holds.
    void new_process() {
        make_runtime();
        analytics.events.clear();
        ads.calls.clear();
        audio.plays.clear();
    }
    void play_level(int level, int unlocked = 0) {
        prefs.set_int(key::LevelNumber, level);
        prefs.set_int(key::LevelUnlocked, unlocked);
    }
    int unlocked() { return prefs.get_int(key::LevelUnlocked); }

    GoogleAdsPlugin* ad_manager() { return add<GoogleAdsPlugin>(object("AdManager")); }
    // Each ShowInterstitial asks the SDK once whether an ad is ready.
    int interstitial_requests() const { return count(ads.calls, "interstitial.ready"); }
    int recorded(const std::string& name) const {
        return static_cast<int>(std::count(analytics.events.begin(), analytics.events.end(), name));
    }
    int completions(int level) const { return recorded(event::complete(level)); }

    // The completion manager of the scene, with the HUD root it owns. It counts nothing
    // unless its own object carries an implement tag.
    struct Hud {
        LevelCompleteManager* manager;
        SceneObject ui;
        SceneObject panel;
        SceneObject farmers;
        SceneObject markers;
    };
    Hud hud(std::string tag = "Untagged") {
        Hud h{};
        SceneObject o = object("LevelCompleteManager", {}, true, std::move(tag));
        collider(o);
        slider(o, 0, 44);
        h.manager = add<LevelCompleteManager>(o);
        h.ui = object("HUD");
        h.panel = object("ManagerPanel", {}, false);
        h.farmers = object("ManagerFarmers", {}, false);
        h.markers = object("FarmIndicators", {}, false);
        h.manager->ui = h.ui;
        h.manager->LevelCompletePanel = h.panel;
        h.manager->Farmers = h.farmers;
        h.manager->FarmIndicators = h.markers;
        h.manager->Slider = o.slider();
        return h;
    }

    // A driven vehicle: controller on, body free.
    SceneObject vehicle_object(std::string name) {
        SceneObject v = object(std::move(name));
        vehicle(v);
        return v;
    }
    static bool frozen(SceneObject v) { return !v.vehicle().enabled() && v.rigid_body().kinematic(); }
    static bool released(SceneObject v) { return v.vehicle().enabled() && !v.rigid_body().kinematic(); }

    UnlockWitness* witness(SceneObject panel) { return add<UnlockWitness>(panel); }

    // Frames covering `s` seconds from now, at 60 Hz.
    void after(float s) { seconds(s); }
};

} // namespace hb::test
