/*
 * Gives the level tests a scene to drive and the means to see what a step changed. play() stores
 * the level and mode, has build() create the objects and wire them into the controller, then runs
 * creation and one frame, in which the level set-up happens. A test that needs another starting
 * value calls build() itself and changes the field before start(). The map of named objects is
 * shared by all of this: make() fills it, tests look objects up in it, and snapshot() and
 * changes() compare its states before and after a step.
 */
#pragma once
// A small level scene built in code: one level controller with every list at its minimum
// length (level_Data one longer), the ground and mounted copies of the seven implements, an
// attach zone per implement, the button zone and the direction arrow on the camera rig.
// Objects the level set-up or hitching may show start hidden and carry a Witness, which
// records the order in which they are first shown.
#include <map>
#include <string>
#include <vector>

#include "ads/google_ads_plugin.hpp"
#include "guidance/look_at_target_controller11.hpp"
#include "level/button_activator.hpp"
#include "level/cutter.hpp"
#include "level/equipment_attach.hpp"
#include "state/keys.hpp"
#include "support/coded_scenes.hpp"
#include "support/runtime_fixture.hpp"

namespace hb::test {

// A static inside an inline function is one object for the whole program, so the trace outlives a
// single test. build() and play() clear it for that reason.
inline std::vector<std::string>& witness_trace() {
    static std::vector<std::string> trace;
    return trace;
}

class Witness : public Behaviour {
public:
    static void describe(Describe<Witness>&) {}
    // Creation of a hidden object waits until it is first shown and happens once, so hiding it and
    // showing it again adds no second entry.
    void on_create() override { witness_trace().push_back(object().name()); }
};

// What a snapshot says of one object.
enum class State { Active, Inactive, Destroyed };

inline const char* state_name(State s) {
    return s == State::Active ? "active" : s == State::Inactive ? "inactive" : "destroyed";
}

class LevelScene : public RuntimeFixture {
protected:
    // The runtime has to know the class before make() can add it to an object.
    void add_test_classes(ClassTable& t) override { t.add<Witness>("Witness"); }

    // Creates an object and files it under its name. Names must be unique within a scene, because
    // a second object of the same name would take over the entry and drop the first from the
    // snapshots.
    SceneObject make(const std::string& name, bool active, SceneObject parent = {}) {
        SceneObject o = object(name, parent, active);
        named[name] = o;
        // Objects that start active get no witness; they would only report the scene's own
        // creation.
        if (!active) add<Witness>(o);
        return o;
    }
    // Numbers the names from zero to match the list positions, so Arrow0 is the first entry of
    // Arrows.
    std::vector<SceneObject> make_list(const std::string& stem, int n, bool active) {
        std::vector<SceneObject> l;
        for (int k = 0; k < n; ++k)
            l.push_back(make(stem + std::to_string(k), active));
        return l;
    }

    // The implement copies by hitching index: mounted, ground.
    struct Copies {
        // The value a zone passes on when it is entered. It jumps from 6 to 9, so it cannot serve
        // as a position in this table.
        int index;
        const char* mounted;
        const char* ground;
    };
    static constexpr Copies kCopies[] = {{1, "Rower", "Rower2"},
                                         {2, "SeedLine", "SeedLine2"},
                                         {3, "SeedDrop", "SeedDrop2"},
                                         {4, "WaterTank", "WaterTank2"},
                                         {5, "PestTank", "PestTank2"},
                                         {6, "Lorry", "Lorry2"},
                                         {9, "TractorCutter", "GroundCutter"}};

    // Builds the scene (creation runs with start()). `with_ads` adds an ad manager.
    void build(bool with_ads = true) {
        // Scene reloads call build() again within one test, so the trace and the handles of the
        // former scene are dropped first.
        witness_trace().clear();
        named.clear();
        if (with_ads) ads_plugin = add<GoogleAdsPlugin>(make("AdManager", true));
        SceneObject controller = make("Controller", true);
        // A plain pointer that is valid only while this scene lives; a reload points it at the new
        // controller.
        cutter = add<Cutter>(controller);
        Cutter& c = *cutter;

        // These entries start hidden, so whatever the set-up or a hitch shows appears as a change
        // in the snapshots.
        c.ArrowTriggers = make_list("ArrowTrigger", 16, false);
        c.InstructionPanels = make_list("InstructionPanel", 15, false);
        c.Arrows = make_list("Arrow", 7, false);
        c.Slider = make_list("Slider", 2, false);
        c.AttachBtn = make_list("AttachBtn", 9, false);
        c.EquipmentActivators = make_list("Activator", 7, false);
        // One entry more than the levels use: it is never destroyed.
        c.level_Data = make_list("Data", 16, true);

        // Mounted copies start hidden and ground copies showing, the state before any hitch. A
        // swap therefore changes both objects of a pair.
        c.Rower = make("Rower", false);
        c.SeedLine = make("SeedLine", false);
        c.SeedDrop = make("SeedDrop", false);
        c.WaterTank = make("WaterTank", false);
        c.PestTank = make("PestTank", false);
        c.Lorry = make("Lorry", false);
        c.TractorCutter = make("TractorCutter", false);
        c.Rower2 = make("Rower2", true);
        c.SeedLine2 = make("SeedLine2", true);
        c.SeedDrop2 = make("SeedDrop2", true);
        c.WaterTank2 = make("WaterTank2", true);
        c.PestTank2 = make("PestTank2", true);
        c.Lorry2 = make("Lorry2", true);
        c.GroundCutter = make("GroundCutter", true);
        // Both lists hold the same handles as the single fields, in the order of kCopies, so an
        // object reached through either route is the same one.
        c.GroundEquipments = {c.Rower2, c.SeedLine2, c.SeedDrop2, c.WaterTank2, c.PestTank2, c.Lorry2, c.GroundCutter};
        c.TractorEquipments = {c.Rower, c.SeedLine, c.SeedDrop, c.WaterTank, c.PestTank, c.Lorry, c.TractorCutter};

        for (const char* n : {"LevelSackOnceTrigger",
                              "DetachBtn",
                              "PausePanel",
                              "Trailer",
                              "Farms",
                              "rain",
                              "WheatGreen",
                              "WheatLightYellow",
                              "WheatFulLength",
                              "WheatLevel11",
                              "Level3Trigger",
                              "Level5Trigger",
                              "Level9Trigger",
                              "Level11Trigger",
                              "Level13Trigger",
                              "Level8Trigger",
                              "LevelBaleTrigger",
                              "LevelLogsTrigger",
                              "LevelFailPanel",
                              "ScreenFadeObj"})
            make(n, false);
        // The names must match the list above letter for letter. A misspelt one would not fail
        // here: operator[] would insert an empty handle and assign that.
        c.LevelSackOnceTrigger = named["LevelSackOnceTrigger"];
        c.DetachBtn = named["DetachBtn"];
        c.PausePanel = named["PausePanel"];
        c.Trailer = named["Trailer"];
        c.Farms = named["Farms"];
        c.rain = named["rain"];
        c.WheatGreen = named["WheatGreen"];
        c.WheatLightYellow = named["WheatLightYellow"];
        c.WheatFulLength = named["WheatFulLength"];
        c.WheatLevel11 = named["WheatLevel11"];
        c.Level3Trigger = named["Level3Trigger"];
        c.Level5Trigger = named["Level5Trigger"];
        c.Level9Trigger = named["Level9Trigger"];
        c.Level11Trigger = named["Level11Trigger"];
        c.Level13Trigger = named["Level13Trigger"];
        c.Level8Trigger = named["Level8Trigger"];
        c.LevelBaleTrigger = named["LevelBaleTrigger"];
        c.LevelLogsTrigger = named["LevelLogsTrigger"];
        c.LevelFailPanel = named["LevelFailPanel"];
        c.ScreenFadeObj = named["ScreenFadeObj"];

        // These three start showing, so that a step that hides them can be seen; creation hides
        // LevelComplete, for one.
        c.LevelComplete = make("LevelComplete", true);
        c.FarmIndicator = make("FarmIndicator", true);
        c.HarvesterCam = make("HarvesterCam", true);

        c.Camera = make("Camera", true);
        chase_camera(c.Camera);
        // Made with object() because make() passes no tag, so it has to be entered in the map by
        // hand to appear in snapshots.
        c.Tractor = object("Tractor", {}, true, "Player", 8);
        named["Tractor"] = c.Tractor;
        vehicle(c.Tractor, /*enabled=*/false, /*kinematic=*/true);

        c.TractorCam = make("TractorCam", false);
        // A child of the tractor camera, which starts hidden, so the arrow is not active in the
        // scene until that camera is shown. Hitching reads its rotation to turn the tractor.
        arrow_object = object("DirectionArrow", c.TractorCam);
        named["DirectionArrow"] = arrow_object;
        arrow = add<LookAtTargetController11>(arrow_object);
        arrow->arrowRenderer = renderer(arrow_object);

        auto place = [&](const char* name, Vec3 p, Vec3 euler) {
            SceneObject t = make(name, true);
            t.set_position(p);
            t.set_rotation(from_euler_degrees(euler));
            return t;
        };
        // Each marker has its own position and heading, for instance yaw 80 at z 80 against yaw
        // 120 at z 120. The tractor's final place therefore tells which marker was used.
        c.TractorLevel8Transform = place("TractorLevel8Transform", {8, 0, 80}, {0, 80, 0});
        c.TractorTop = place("TractorTop", {12, 1, 120}, {0, 120, 0});
        c.TractorLevel14Transform = place("TractorLevel14Transform", {14, 0, 140}, {0, 140, 0});

        c.ButtonTrigger = make("ButtonTrigger", false);
        collider(c.ButtonTrigger);
        button_activator = add<ButtonActivator>(c.ButtonTrigger);
        // Three buttons, numbered from zero, of which the stored level picks at most one.
        button_activator->Buttons = make_list("ActionButton", 3, false);

        c.TimeText = label(make("TimeText", true));
        c.LevelNum = label(make("LevelNum", true));
        c.time = 55; // the scene's value, replaced by the level's limit

        for (const Copies& k : kCopies) {
            // Made with object(), since the zone needs its implement's tag. It is kept in zones
            // and not in named, so its own state is not part of a snapshot; its three signs are.
            SceneObject zone = object(std::string("Zone") + std::to_string(k.index), {}, true, zone_tag(k.index));
            collider(zone);
            auto* z = add<EquipmentAttach>(zone);
            z->AttachObjIndex = k.index;
            // The signs start showing because leaving the zone is what hides them.
            z->Attach = make(std::string("ZoneAttach") + std::to_string(k.index), true);
            z->ReverseOnly = make(std::string("ZoneReverse") + std::to_string(k.index), true);
            z->ForwardOnly = make(std::string("ZoneForward") + std::to_string(k.index), true);
            zones[k.index] = zone;
        }
        // The tag is what lets this object start a hitch; probes with another tag are ignored on
        // entry.
        hitch_point = probe("Attach");
    }

    // Of the indices in kCopies only 9 reaches the default branch. Any other number outside 1 to 6
    // would get the same tag.
    static std::string zone_tag(int index) {
        switch (index) {
        case 1:
            return "Rower";
        case 2:
            return "SeedLine";
        case 3:
            return "SeedDrop";
        case 4:
            return "WaterTank";
        case 5:
            return "PestTank";
        case 6:
            return "Lorry";
        default:
            return "Cutter";
        }
    }

    // Stores the level and the mode, builds the scene and runs it up to the set-up.
    void play(int level, bool simul = false, bool with_ads = true) {
        // Both keys are stored before the scene starts, because the set-up in the first frame
        // depends on them.
        prefs.set_int(key::LevelNumber, level);
        prefs.set_int(key::Simul, simul ? 1 : 0);
        build(with_ads);
        // Has to be set before the first frame; with the flag off the controller leaves for the
        // main menu instead of setting up the level.
        Cutter::startingLvl = true;
        start();
        // Cleared between creation and the first frame, so the trace holds only what the set-up
        // shows, in order.
        witness_trace().clear();
        frame();
    }

    State state(SceneObject o) {
        // A handle to a destroyed object tests false, so this comes before the object is asked for
        // its state.
        if (!o) return State::Destroyed;
        // Uses the object's own switch, so a child of a hidden parent can still read as active.
        return o.active_self() ? State::Active : State::Inactive;
    }
    // Covers just the objects filed in named. Destroyed ones stay in the map, which is how their
    // loss shows up as a change.
    std::map<std::string, State> snapshot() {
        std::map<std::string, State> s;
        for (auto& [name, o] : named)
            s[name] = state(o);
        return s;
    }
    // The objects whose state differs between two snapshots, as "name: before -> after".
    static std::vector<std::string> changes(const std::map<std::string, State>& before,
                                            const std::map<std::string, State>& after) {
        std::vector<std::string> out;
        // Both snapshots must come from the same build, because at() throws for a name the earlier
        // one lacks. Looking up a misspelt name in named between the two adds an entry and has
        // that effect. The result is in name order.
        for (auto& [name, s] : after)
            if (before.at(name) != s) out.push_back(name + ": " + state_name(before.at(name)) + " -> " + state_name(s));
        return out;
    }

    // The interstitial requests made so far (each asks the SDK whether one is ready).
    int interstitial_requests() const { return count(ads.calls, "interstitial.ready"); }

    Cutter* cutter = nullptr;
    GoogleAdsPlugin* ads_plugin = nullptr;
    LookAtTargetController11* arrow = nullptr;
    ButtonActivator* button_activator = nullptr;
    SceneObject arrow_object, hitch_point;
    // Keyed by hitching index, not by position, so the keys are 1 to 6 and 9.
    std::map<int, SceneObject> zones;
    std::map<std::string, SceneObject> named;
};

} // namespace hb::test
