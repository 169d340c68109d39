// Paths and members on a small scene built in code.
#include <cmath>

#include "console/console_fixture.hpp"
#include "console/console_paths.hpp"
#include "engine/core/component_table.hpp"

namespace hb::test {
namespace {

using engine::ConsoleOutcome;

// Not to be confused with engine::ConsolePaths, which the tests below name in full. The base
// fixture calls build_scene while setting up, after the console is made, so the handles and
// pointers kept here belong to the current test's scene.
class ConsolePaths : public ConsoleFixture {
protected:
    // Names, order and values here are what the tests below expect to read, so a change to the
    // scene usually needs a change to their tables. For example, /Farm.children.count is 5 because
    // Gate, Door, the two lamps and Gate2 are made under Farm.
    void build_scene() override {
        SceneObject farm = object("Farm");
        gate_obj = object("Gate", farm, true, "Finish", 3);
        collider(gate_obj);
        // Inactive from the start, so that both .active and .active_in_hierarchy have a false to
        // report.
        door = object("Door", farm, false);
        lamp0 = object("Lamp 0", farm);
        lamp1 = object("Lamp 1", farm);
        renderer(lamp1, "Red");
        // No renderer uses this material at first. It has to exist for a later set to find it by
        // name, while "Green" is left out so that setting it fails.
        material("Blue");
        SceneObject gate2_obj = object("Gate2", farm);
        counter_obj = object("Counter");
        SceneObject canvas = object("Canvas");
        title = object("Title", canvas);
        label(title, "Level 1");
        progress = object("Progress", canvas);
        // The range is 0 to 10 and the value 4; a test sets 20 and expects 10.
        slider(progress, 0, 10, 4);
        locked = object("Locked", canvas);
        button(locked, false);
        tractor = object("Tractor", {}, true, "Player", 8);
        vehicle(tractor, true, true);
        tractor.set_position({0, 0, 5});
        tractor.set_rotation(from_euler_degrees({0, 90, 0}));
        speaker = object("Speaker");
        audio_source(speaker);
        SceneObject rig = object("Rig");
        chase_camera(rig).set_target(tractor);
        for (int k = 1; k <= 3; ++k) {
            // The third object is inactive yet keeps its tag. It shows that a tag path also finds
            // inactive objects: tag:Wheat#3 resolves and its active reads false.
            SceneObject w = object("Wheat" + std::to_string(k), {}, k != 3, "Wheat");
            particles(w);
            animator(w);
        }
        // The counter is added before the gate's fields are filled, since Partner refers to it.
        counter = add<Counter>(counter_obj);
        gate = add<Gate>(gate_obj);
        gate->Door = door;
        gate->Lamps = {lamp0, lamp1};
        gate->Partner = counter;
        gate->Progress = progress.slider();
        gate->Speed = 2.5f;
        gate->Label = "north";
        gate->Spot = {1, 2, 3};
        // Added after the first gate, so it is Gate#2 in paths. Its on_create also runs last and
        // leaves the static ins pointing to it, which is why Gate.ins reads as Gate2.
        gate2 = add<Gate>(gate2_obj);
        start();
        // Index 1 is the second object, the one the console calls tag:Wheat#2, as its ordinals
        // count from 1.
        SceneObject w2 = find_all_with_tag("Wheat")[1];
        w2.particles().play();
        // Nothing uses up the two triggers before they are read, so they are listed in the order
        // they were set.
        w2.animator().set_trigger("Grow");
        w2.animator().set_trigger("Cut");
        prefs.set_int("LevelNumber", 3);
        prefs.set_string("audio1", "off");
    }

    SceneObject gate_obj, door, lamp0, lamp1, counter_obj, title, progress, locked, tractor, speaker;
    // Plain pointers to behaviours that live in the scene; they must not be used once their
    // objects are destroyed.
    Gate* gate = nullptr;
    Gate* gate2 = nullptr;
    Counter* counter = nullptr;
};

// The printed column is what remains of the output once get has removed "<path> = " from its
// front.
TEST_F(ConsolePaths, EveryRootAndMemberReads) {
    struct Case {
        std::string path, printed;
    };
    // A class or tag without #<n> means the first match. A path that ends at something missing
    // prints none with the reason. Names with spaces are printed in quotes, as they must be typed.
    // Fields registered as hidden, such as visits, can be read too. The int and text forms of a
    // stored key are separate: LevelNumber holds the int 3, so its text form is empty.
    const Case cases[] = {
        // behaviours by class, their fields (scene, private and process-wide) and members
        {"Gate", "Gate on /Farm/Gate"},
        {"Gate#2", "Gate on /Farm/Gate2"},
        {"Gate#3", "none (there is no 3rd Gate in the scene (2 found))"},
        {"Gate.Speed", "2.5"},
        {"Gate.Label", "\"north\""},
        {"Gate.Spot", "(1, 2, 3)"},
        {"Gate.Spot.y", "2"},
        {"Gate.visits", "0"},
        {"Gate.lastTag", "\"\""},
        {"Gate.opened", "false"},
        {"Gate.ins", "Gate on /Farm/Gate2"},
        {"Gate.Door", "/Farm/Door"},
        {"Gate.Door.active", "false"},
        {"Gate.Lamps", "[/Farm/\"Lamp 0\", /Farm/\"Lamp 1\"]"},
        {"Gate.Lamps[1]", "/Farm/\"Lamp 1\""},
        {"Gate.Lamps[1].material", "\"Red\""},
        {"Gate.Lamps.count", "2"},
        {"Gate.Partner", "Counter on /Counter"},
        {"Gate.Partner.hits", "0"},
        {"Gate.Progress", "/Canvas/Progress"},
        {"Gate.Progress.value", "4"},
        {"Gate#2.Door", "none"},
        {"Gate.object", "/Farm/Gate"},
        {"Gate.enabled", "true"},
        {"Gate.tag", "\"Finish\""},
        {"Gate.layer", "3"},
        {"Gate.collider.enabled", "true"},
        {"Gate.collider", "{enabled true, trigger true}"},
        // objects by tag and by scene path
        {"tag:Wheat", "/Wheat1"},
        {"tag:Wheat#2.playing", "true"},
        {"tag:Wheat#2.triggers", "[\"Grow\", \"Cut\"]"},
        {"tag:Wheat#3.active", "false"},
        {"tag:Wheat#9", "none (there is no 9th object tagged \"Wheat\" (3 found))"},
        {"tag:Player.name", "\"Tractor\""},
        {"/Farm/Gate.Gate.Speed", "2.5"},
        {"/Farm/Door.Gate", "none (/Farm/Door has no Gate behaviour)"},
        {"/Farm.children.count", "5"},
        {"/Farm/Door.parent", "/Farm"},
        {"/Farm/Door.active_in_hierarchy", "false"},
        {"/Nope", "none (there is no object /Nope in the scene)"},
        {"/Canvas/Title.text", "\"Level 1\""},
        {"/Canvas/Progress.value", "4"},
        {"/Canvas/Progress.max", "10"},
        {"/Canvas/Locked.interactable", "false"},
        {"/Tractor.kinematic", "true"},
        {"/Tractor.position", "(0, 0, 5)"},
        {"/Tractor.yaw", "90"},
        {"/Tractor.vehicle.enabled", "true"},
        {"/Tractor.speed", "0"},
        {"/Tractor.scale", "(1, 1, 1)"},
        {"/Farm/\"Lamp 1\".renderer.enabled", "true"},
        {"/Farm/\"Lamp 1\".material", "\"Red\""},
        // stored keys and globals
        {"pref.int.LevelNumber", "3"},
        {"pref.text.LevelNumber", "\"\""},
        {"pref.text.audio1", "\"off\""},
        {"pref.int.Missing", "0"},
        {"time_scale", "1"},
        {"listener.volume", "1"},
        {"listener.paused", "false"},
        {"listener", "{volume 1, paused false}"},
        {"steering.wheel", "false"},
        {"quit_requested", "false"},
        {"frame", "0"},
        {"build", "[]"},
        {"scene", "\"\""},
        {"events.count", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.path), c.printed) << c.path;
}

// Asking for a member of something that is missing is still a valid question: the line ends as
// Done and prints nothing with the reason. If it were a script error, the get helper would return
// text starting with "error: " and the case would fail.
TEST_F(ConsolePaths, WhatNamesNothingSaysWhy) {
    struct Case {
        std::string path, why;
    };
    // The reason names the place where the path breaks off, not its end: /Nope/Child fails at
    // /Nope, while /Farm/Nope fails at "Nope" under /Farm.
    const Case cases[] = {
        {"Gate#3.Speed", "there is no 3rd Gate in the scene (2 found)"},
        {"Gate#2.Door.active", "Gate#2.Door is none"},
        {"Gate.Lamps[5]", "Gate.Lamps has 2 entries, so no [5]"},
        {"tag:Wheat#9.active", "there is no 9th object tagged \"Wheat\" (3 found)"},
        {"tag:Cow.active", "there is no object tagged \"Cow\""},
        {"/Farm/Nope.active", "there is no object \"Nope\" under /Farm"},
        {"/Nope/Child.active", "there is no object /Nope in the scene"},
        {"/Canvas/Title.value", "/Canvas/Title has no slider"},
        {"/Canvas/Title.collider.enabled", "/Canvas/Title has no collider"},
        {"/Farm/Door.Gate.Speed", "/Farm/Door has no Gate behaviour"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.path), "nothing (" + c.why + ")") << c.path;
}

// A name that could not be right in any scene is an error in the script, unlike an object that
// just happens to be absent.
TEST_F(ConsolePaths, WrongNamesAreScriptErrors) {
    struct Case {
        std::string line, error;
    };
    // Names are checked even where the object is missing: Gate#3.Speeed is reported for its
    // spelling, though there is no third Gate, and /Nope.foo for the member foo.
    const Case cases[] = {
        {"get Nothing", "unknown class or global \"Nothing\""},
        {"get Gate.Speeed", "Gate has no field, operation or member \"Speeed\""},
        {"get Gate#3.Speeed", "Gate has no field, operation or member \"Speeed\""},
        {"get Gate.Open", "Gate.Open is an operation: run it with call Gate.Open"},
        {"get /Farm.foo", "an object has no member \"foo\""},
        {"get /Nope.foo", "an object has no member \"foo\""},
        {"get Gate.Speed.x", "Gate.Speed is a plain value and has no member x"},
        {"get Gate.Speed[0]", "Gate.Speed is not a list"},
        {"get Gate.Spot.w", "Gate.Spot is a vector: its members are x, y and z, not w"},
        {"get Gate.Lamps.first", "Gate.Lamps is a list: use [<index>] or .count, not .first"},
        {"get Gate.Partner.misses", "Counter has no field, operation or member \"misses\""},
        {"get listener.loud", "listener is a audio listener: its members are volume, paused, not loud"},
        {"get scene#2", "#<n> goes with a class or a tag, not with scene"},
        {"set scene \"x\"", "scene cannot be set"},
        {"set Gate.collider true", "Gate.collider is a collider; set one of its members (enabled, trigger)"},
        {"set /Tractor.speed 3", "/Tractor.speed cannot be set"},
    };
    // If a line is accepted, error_of returns "(no script error)", which holds none of the
    // expected texts, so the case fails.
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.line).find(c.error), std::string::npos) << c.line;
}

TEST_F(ConsolePaths, SetWritesThroughTheRegistryAndTheComponents) {
    // The lines run in order on one scene and the results are checked after the last one, so a new
    // line must not undo an earlier one.
    const char* lines[] = {
        "set Gate.Speed 4",
        "set Gate.Label \"south\"",
        "set Gate.Spot (4, 5, 6)",
        "set Gate.visits 7",
        "set Gate.opened true",
        "set Gate.Door /Farm/\"Lamp 0\"",
        "set Gate#2.Partner /Counter",
        "set Gate.Lamps[0] none",
        "set Gate.Progress none",
        "set Gate#2.enabled false",
        "set /Farm/Door.active true",
        "set /Canvas/Progress.value 20",
        "set /Canvas/Title.text \"Level 2\"",
        "set /Canvas/Locked.interactable true",
        "set /Tractor.position (1, 2, 3)",
        "set /Tractor.yaw 180",
        "set /Tractor.kinematic false",
        "set /Farm/\"Lamp 1\".material \"Blue\"",
        "set /Farm/\"Lamp 1\".renderer.enabled false",
        "set /Farm/Gate.collider.enabled false",
        "set /Farm/Gate.layer 9",
        "set tag:Wheat.playing true",
        "set time_scale 0.5",
        "set listener.volume 0",
        "set listener.paused true",
        "set steering.tilt true",
        "set pref.int.LevelUnlocked 4",
        "set pref.text.audio1 \"on\"",
    };
    for (const char* l : lines)
        EXPECT_EQ(run(l), ConsoleOutcome::Done) << l << ": " << err.str();
    // The results are read from the objects themselves and not with get, so a mistake shared by
    // the console's reading and writing cannot hide.
    EXPECT_EQ(gate->Speed, 4);
    EXPECT_EQ(gate->Label, "south");
    EXPECT_EQ(gate->Spot, (Vec3{4, 5, 6}));
    EXPECT_EQ(gate->visits, 7);
    EXPECT_TRUE(Gate::opened);
    EXPECT_EQ(gate->Door, lamp0);
    EXPECT_EQ(gate2->Partner.get(), counter);
    // Setting an entry to none empties it but keeps its place, so the list still has two entries.
    EXPECT_EQ(gate->Lamps, (std::vector<SceneObject>{SceneObject(), lamp1}));
    EXPECT_FALSE(gate->Progress);
    EXPECT_FALSE(gate2->enabled());
    EXPECT_TRUE(door.active_self());
    EXPECT_EQ(progress.slider().value(), 10); // clamped, as the UI slider does
    EXPECT_EQ(title.text_label().text(), "Level 2");
    EXPECT_TRUE(locked.button().interactable());
    EXPECT_EQ(tractor.position(), (Vec3{1, 2, 3}));
    // The same heading can come back as 180 or -180 degrees, so the sign is dropped, and the
    // tolerance allows for rounding in the rotation.
    EXPECT_NEAR(std::fabs(yaw_degrees(tractor.rotation())), 180, 1e-3);
    EXPECT_FALSE(tractor.rigid_body().kinematic());
    EXPECT_EQ(lamp1.renderer().shared_material().name(), "Blue");
    EXPECT_FALSE(lamp1.renderer().enabled());
    EXPECT_FALSE(gate_obj.collider().enabled());
    EXPECT_EQ(gate_obj.layer(), 9);
    EXPECT_TRUE(find_with_tag("Wheat").particles().playing());
    EXPECT_EQ(rt->clock().scale, 0.5f);
    EXPECT_EQ(rt->listener.volume, 0);
    EXPECT_TRUE(rt->listener.paused);
    EXPECT_TRUE(rt->vehicle_settings.tilt);
    EXPECT_EQ(prefs.get_int("LevelUnlocked"), 4);
    EXPECT_EQ(prefs.get_string("audio1"), "on");
}

// Unlike get, a set on a missing target is a script error: Gate#3.Speed prints nothing when read
// but fails when written.
TEST_F(ConsolePaths, SetRefusesValuesOfTheWrongKind) {
    struct Case {
        std::string line, error;
    };
    // The cases cover a literal of the wrong type, a reference to an object without the needed
    // component or behaviour, a name that finds nothing, and a number out of range.
    const Case cases[] = {
        {"set Gate.Label 3", "set Gate.Label: expected a text"},
        {"set Gate.visits 1.5", "set Gate.visits: expected a whole number"},
        {"set Gate.Door 3", "set Gate.Door: expected a reference to an object"},
        {"set Gate.Partner /Farm/Door", "set Gate.Partner: object \"Door\" has no behaviour of the required class"},
        {"set Gate.Progress /Canvas/Title", "set Gate.Progress: "},
        {"set Gate.Door /Farm/Nope", "set Gate.Door: /Farm/Nope: there is no object \"Nope\" under /Farm"},
        {"set /Farm/\"Lamp 1\".material \"Green\"", "there is no material named \"Green\""},
        {"set /Tractor.rotation (0, 0, 0, 0)", "a rotation cannot be (0, 0, 0, 0)"},
        {"set /Tractor.layer 40", "a layer is from 0 to 31"},
        {"set time_scale -1", "the time scale cannot be negative"},
        {"set listener.volume 2", "the listener's volume is from 0 to 1"},
        {"set pref.int.K \"x\"", "expected a whole number"},
        {"set Gate#3.Speed 1", "set Gate#3.Speed: there is no 3rd Gate in the scene (2 found)"},
        {"set /Canvas/Title.value 1", "set /Canvas/Title.value: /Canvas/Title has no slider"},
    };
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.line).find(c.error), std::string::npos) << c.line;
    // A refused line must leave the old value in place; a text, a reference and the time scale
    // stand for the rest.
    EXPECT_EQ(gate->Label, "north");
    EXPECT_EQ(gate->Door, door);
    EXPECT_EQ(rt->clock().scale, 1);
}

// A component's members in the console are the rows its table offers it, so a setting
// added to a table with console access is here with no console code; the scene must carry
// every component the tables offer (a new one fails here until the scene has it).
TEST_F(ConsolePaths, AComponentsMembersAreTheSettingsItsTableOffers) {
    // Counts the tables with at least one setting for the console. The check at the end keeps the
    // test from passing when the loop finds few or none.
    int offered = 0;
    engine::for_each_component_table([&](const auto& table) {
        using T = typename std::decay_t<decltype(table)>::value_type;
        // Points into the table's own settings, so the rows keep their table order, which is also
        // the order the error message lists them in.
        std::vector<const engine::Setting<T>*> rows;
        std::string keys;
        for (const auto& s : table.settings)
            if (s.console != engine::ConsoleAccess::None) {
                rows.push_back(&s);
                // Builds the list as the message prints it; a collider's settings give "enabled,
                // trigger".
                keys += (keys.empty() ? "" : ", ") + std::string(s.key);
            }
        // Leaves only the lambda, so the next table is still visited.
        if (rows.empty()) return;
        ++offered;
        // A table without a console name of its own goes by its key.
        std::string part(table.console_name.empty() ? table.key : table.console_name);
        SceneObject carrier;
        // Looks through the world's objects for the first whose slot holds this component;
        // table.member points to the optional that would hold it.
        for (std::uint32_t i : world().order())
            if (!carrier && (world().slot(i).*table.member).has_value()) carrier = world().handle(i);
        // A fatal check returns from the lambda alone, so the remaining tables are still tested.
        ASSERT_TRUE(carrier) << "the scene has no " << table.noun;
        std::string path = engine::ConsolePaths::object_path(carrier) + "." + part;
        // A component as a whole cannot be assigned, and the refusal has to list exactly the rows
        // collected above, starting with the first.
        EXPECT_NE(error_of("set " + path + " true").find("set one of its members (" + keys), std::string::npos) << path;
        for (const auto* s : rows) {
            // The printed value is fed back to set below, so what get prints for a setting must
            // also be accepted as input. Writing back the same value leaves the scene as it was
            // for the next table.
            std::string value = get(path + "." + std::string(s->key));
            EXPECT_EQ(value.find("nothing"), std::string::npos) << path << "." << s->key << ": " << value;
            EXPECT_EQ(value.find("error"), std::string::npos) << path << "." << s->key << ": " << value;
            std::string set = "set " + path + "." + std::string(s->key) + " " + value;
            // A row with write access must take its own value back; any other row offered to the
            // console can be read but must refuse the set.
            if (s->console == engine::ConsoleAccess::Write)
                EXPECT_EQ(run(set), ConsoleOutcome::Done) << set << ": " << err.str();
            else
                EXPECT_NE(error_of(set).find("cannot be set"), std::string::npos) << set;
        }
    });
    EXPECT_GE(offered, 6);
}

// The limits come from the component's settings table, and the message names the component, the
// setting and the value found.
TEST_F(ConsolePaths, AComponentSettingIsSetWithinItsTablesRange) {
    EXPECT_EQ(get("/Speaker.audio_source"), "{volume 1}");
    EXPECT_EQ(get("/Rig.camera.target"), "/Tractor");
    EXPECT_EQ(run("set /Speaker.audio_source.volume 0.25"), ConsoleOutcome::Done) << err.str();
    // Read straight from the component's data. 0.25 has an exact float form, so plain equality
    // holds.
    EXPECT_EQ(data(speaker).audio_source->volume, 0.25f);
    struct Case {
        std::string line, error;
    };
    // The two ends of the range have different messages: 1.5 is told the range 0 to 1, while -0.5
    // is told that it must not be negative.
    const Case cases[] = {
        {"set /Speaker.audio_source.volume 1.5", "audio source volume must be 0 to 1, found 1.5"},
        {"set /Speaker.audio_source.volume -0.5", "audio source volume must not be negative, found -0.5"},
        {"set /Speaker.audio_source.volume \"loud\"", "expected a number"},
        {"set /Speaker.audio_source.pitch 1", "audio source: its members are volume, not pitch"},
        {"set /Tractor.audio_source.volume 1", "/Tractor has no audio source"},
    };
    // The second error_of runs the line again, but only when the check fails, to show the message
    // that was given.
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.line).find(c.error), std::string::npos) << c.line << ": " << error_of(c.line);
    // Still the value set before the loop, so none of the refused lines changed it.
    EXPECT_EQ(data(speaker).audio_source->volume, 0.25f);
}

TEST_F(ConsolePaths, ProcessWideFieldsNeedNoBehaviour) {
    // The scene without any Gate: its process-wide fields are still there.
    gate_obj.destroy();
    // From here on gate and gate2 must not be used, as their objects are going away.
    SceneObject(gate2->object()).destroy();
    // No frame runs in this test, so the destroyed objects are flushed by hand before the console
    // looks for a Gate.
    world().flush_destroyed();
    EXPECT_EQ(get("Gate"), "none (there is no Gate in the scene)");
    // The field is static and another test sets it to true, so this relies on it being back at
    // false when the test starts.
    EXPECT_EQ(get("Gate.opened"), "false");
    EXPECT_EQ(run("set Gate.opened true"), ConsoleOutcome::Done);
    EXPECT_TRUE(Gate::opened);
    // The reference held the second gate, now destroyed, and reads as none.
    EXPECT_EQ(get("Gate.ins"), "none");
    // An ordinary field lives in a behaviour, so without one there is no value to print, only the
    // reason.
    EXPECT_EQ(get("Gate.Speed"), "nothing (there is no Gate in the scene)");
}

} // namespace
} // namespace hb::test
