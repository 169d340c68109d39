// The console's commands on a small scene built in code: calls, presses, trigger reports,
// expectations, time, loads, and whole runs with their exit codes.
#include <sstream>

#include "console/console_fixture.hpp"
#include "engine/services/simulated_ad_network.hpp"

namespace hb::test {
namespace {

using engine::Console;
using engine::ConsoleOutcome;

// Holds the scene that the tests below drive through console lines. It has two Gates, one active
// and one not, so that Gate#2 and "(2 found)" have something to count, and it has buttons that can
// be refused for different reasons. ConsoleRuns derives from it to run whole scripts. Console
// output goes to `out` and errors to `err`. Both keep growing until they are emptied, which is why
// many tests clear them before comparing the full text.
class ConsoleCommands : public ConsoleFixture {
protected:
    // The names, order and values here are what the tests expect. The gate made first answers to
    // plain "Gate" and the one under the inactive object to "Gate#2". Speed 1, visitor tag
    // "Player" on layer 8 and slider value 0.75 come back as literal numbers further down, so a
    // change here has to be carried into those checks.
    void build_scene() override {
        SceneObject farm = object("Farm");
        gate_obj = object("Gate", farm, true, "Finish");
        collider(gate_obj);
        gate = add<Gate>(gate_obj);
        gate->Speed = 1;
        closed_obj = object("Closed", farm, false);
        collider(closed_obj);
        closed = add<Gate>(closed_obj);
        tractor = object("Tractor", {}, true, "Player", 8);
        collider(tractor, false);
        vehicle(tractor);
        SceneObject canvas = object("Canvas");
        play = object("Play", canvas);
        button(play);
        locked = object("Locked", canvas);
        button(locked, false);
        hidden = object("Hidden", canvas, false);
        button(hidden);
        bar = object("Bar", canvas);
        slider(bar, 0, 1, 0.75f);
        start();
        // The click bindings hold a pointer to the operation's description, so it is looked up
        // once in the class table and shared by the three buttons.
        const OperationInfo* open = classes.find<Gate>()->find_operation("Open");
        // The two buttons that must refuse a press get the same binding as Play. Without it,
        // Gate::opened staying false after a refused press would prove nothing.
        for (SceneObject b : {play, locked, hidden})
            data(b).button->on_click.push_back({gate->id(), open, {}});
    }

    // Runs a whole script as the runner does; returns the exit code.
    int run_script(const std::string& text) {
        // Carriage returns and zero bytes in `text` reach the reader unchanged, which the script
        // error cases rely on.
        std::istringstream in(text);
        engine::ScriptReader reader(in);
        // The console pulls lines one at a time through this callback, so a script that stops on
        // an error leaves the rest unread.
        return console->run([&](engine::ScriptLine& l) { return reader.next(l); });
    }

    // Handles to the scene's objects, set by build_scene. Use the members afresh after a rebuild
    // rather than a copy taken before it.
    SceneObject gate_obj, closed_obj, tractor, play, locked, hidden, bar;
    Gate* gate = nullptr;
    Gate* closed = nullptr;
};

// The calls run one after another on the same gate, so a later check sees what earlier calls left.
// Speed goes from 1 to 2 by Scale and then to 0.75 by Follow.
TEST_F(ConsoleCommands, CallRunsANamedOperationWithItsArgument) {
    EXPECT_EQ(run("call Gate.Open"), ConsoleOutcome::Done);
    EXPECT_TRUE(Gate::opened);
    EXPECT_EQ(run("call Gate.Add 3"), ConsoleOutcome::Done);
    EXPECT_EQ(gate->visits, 3);
    EXPECT_EQ(run("call Gate.Scale 2"), ConsoleOutcome::Done); // a whole number is a number
    EXPECT_EQ(gate->Speed, 2);
    // With a full path the object comes first, then the behaviour's class, then the operation:
    // object /Farm/Gate, behaviour Gate, operation Say.
    EXPECT_EQ(run("call /Farm/Gate.Gate.Say \"hello\""), ConsoleOutcome::Done);
    EXPECT_EQ(gate->Label, "hello");
    // The argument is the path of an object with a slider, and the operation receives that
    // slider's value, 0.75 from build_scene. This value has an exact float form, so plain equality
    // holds.
    EXPECT_EQ(run("call Gate.Follow /Canvas/Bar"), ConsoleOutcome::Done);
    EXPECT_EQ(gate->Speed, 0.75f);
    // An inactive behaviour's operation runs too, as a scene binding would run it.
    EXPECT_EQ(run("call Gate#2.Add 1"), ConsoleOutcome::Done);
    EXPECT_EQ(closed->visits, 1);
}

TEST_F(ConsoleCommands, CallRefusesWrongOperationsAndArguments) {
    struct Case {
        std::string line, error;
    };
    // The error texts are fragments to be found inside the message. The count in "(2 found)" takes
    // in the Gate under the inactive object, so #3 is the first number that is out of range.
    const Case cases[] = {
        {"call Gate.Nope", "Gate has no operation \"Nope\""},
        {"call Gate.Open 1", "call Gate.Open takes no argument"},
        {"call Gate.Add", "call Gate.Add needs an argument"},
        {"call Gate.Add 1.5", "call Gate.Add takes a whole number, not 1.5"},
        {"call Gate.Say 3", "call Gate.Say takes a quoted text, not 3"},
        {"call Gate.Follow 0.5", "takes the path of an object with a slider, not 0.5"},
        {"call Gate.Follow /Canvas/Play", "takes the path of an object with a slider, not /Canvas/Play"},
        {"call Gate.Follow /Canvas/Nope", "there is no object \"Nope\" under /Canvas"},
        {"call /Farm/Gate.Open", "/Farm/Gate is a object, not a behaviour"},
        {"call Gate#3.Open", "there is no 3rd Gate in the scene (2 found)"},
        {"call Gate.Speed.Open", "Gate.Speed is a number, not a behaviour"},
    };
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.line).find(c.error), std::string::npos) << c.line << err.str();
    // Several refused lines name real operations, such as "Open 1" and "Add 1.5". Had one run in
    // spite of its bad argument, it would show in these two values.
    EXPECT_FALSE(Gate::opened);
    EXPECT_EQ(gate->visits, 0);
}

// The refusals come before the press that works, because a successful click sets Gate::opened and
// would hide a refused press that clicked all the same.
TEST_F(ConsoleCommands, PressClicksOnlyAnActiveInteractableButton) {
    EXPECT_EQ(error_of("press /Canvas/Locked"), "cannot press /Canvas/Locked: it is not interactable");
    EXPECT_EQ(error_of("press /Canvas/Hidden"), "cannot press /Canvas/Hidden: it is not active");
    EXPECT_EQ(error_of("press /Canvas/Bar"), "cannot press /Canvas/Bar: it has no button");
    EXPECT_EQ(error_of("press /Canvas/Gone"), "press: /Canvas/Gone: there is no object \"Gone\" under /Canvas");
    EXPECT_FALSE(Gate::opened);
    EXPECT_EQ(run("press /Canvas/Play"), ConsoleOutcome::Done);
    EXPECT_TRUE(Gate::opened);
}

TEST_F(ConsoleCommands, DriveSetsTheVehicleInput) {
    EXPECT_EQ(run("drive /Tractor throttle=1 steer=-0.5"), ConsoleOutcome::Done);
    EXPECT_EQ(data(tractor).vehicle->throttle, 1);
    EXPECT_EQ(data(tractor).vehicle->steer, -0.5f);
    // Reading the vehicle as a whole prints its settings as one group. The brake was not named on
    // the drive line and still reads 0.
    EXPECT_EQ(get("/Tractor.vehicle"), "{enabled true, speed 0, throttle 1, brake 0, steer -0.5}");
    EXPECT_EQ(error_of("drive /Canvas/Play throttle=1"), "drive: /Canvas/Play has no vehicle controller");
}

// The game's numbers are 32-bit floats: 1e39 or 1e400 written on a line would be stored as
// inf, and an inf or nan written out as such would spread through the physics.
TEST_F(ConsoleCommands, NonFiniteValuesAreRefusedWithTheirColumn) {
    // The common end of the expected messages, joined to each case's own beginning.
    const std::string finite = " is not a finite number; numbers are at most 3.4e38 either side of 0";
    struct Case {
        std::string line, error;
    };
    // Columns count from 1 at the start of the line and point at the offending number, not at the
    // vector around it. In "set /Tractor.position (1e39, 0, 0)" the path fills columns 5 to 21 and
    // the bracket is column 23, so 1e39 is at 24. With "(0,-1e39,0)" the bad component begins two
    // characters later, at 26.
    const Case cases[] = {
        {"set /Tractor.position (1e39, 0, 0)", "set: (1e39, 0, 0) is not a vector: \"1e39\" at column 24" + finite},
        {"set /Tractor.position (0,-1e39,0)", "set: (0,-1e39,0) is not a vector: \"-1e39\" at column 26" + finite},
        {"set /Tractor.position (0, 0, inf)", "set: (0, 0, inf) is not a vector: \"inf\" at column 30" + finite},
        {"set /Tractor.position (NaN, 0, 0)", "set: (NaN, 0, 0) is not a vector: \"NaN\" at column 24" + finite},
        {"set /Tractor.rotation (0, 0, 0, 1e400)",
         "set: (0, 0, 0, 1e400) is not a vector: \"1e400\" at column 33" + finite},
        {"set Gate.Spot (-infinity, 0, 0)", "set: (-infinity, 0, 0) is not a vector: \"-infinity\" at column 16" + finite},
        {"set Gate.Speed 1e39", "set: \"1e39\" at column 16" + finite},
        {"set Gate.Speed -1e400", "set: \"-1e400\" at column 16" + finite},
        {"set Gate.Speed nan", "set: \"nan\" at column 16" + finite},
        {"set Gate.Speed -inf", "set: \"-inf\" at column 16" + finite},
        {"set time_scale +INF", "set: \"+INF\" at column 16" + finite},
        {"call Gate.Scale 1e39", "call: \"1e39\" at column 17" + finite},
        {"expect Gate.Speed < inf", "expect: \"inf\" at column 21" + finite},
        {"drive /Tractor throttle=1e39", "drive: throttle=: \"1e39\" at column 25" + finite},
        {"drive /Tractor brake=0 steer=nan", "drive: steer=: \"nan\" at column 30" + finite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of(c.line), c.error) << c.line;
    // Not numbers at all, though they start like one: never "past a double" (a run of signs in
    // the exponent once multiplied its way past a long long, which the fuzzer found).
    for (const char* line : {"set Gate.Speed 1e---------------------------------5", "set Gate.Speed 1e5x",
                             "set Gate.Speed 1.0.0e999"})
        EXPECT_EQ(error_of(line), std::string("set: \"") + (line + 15) + "\" is not a number") << line;
    // The refused lines must leave the scene as it was built: position and spot at zero, the
    // identity rotation, Speed 1 and no vehicle input.
    EXPECT_EQ(get("/Tractor.position"), "(0, 0, 0)");
    EXPECT_EQ(get("/Tractor.rotation"), "(0, 0, 0, 1)");
    EXPECT_EQ(get("Gate.Spot"), "(0, 0, 0)");
    EXPECT_EQ(gate->Speed, 1);
    EXPECT_EQ(get("/Tractor.vehicle"), "{enabled true, speed 0, throttle 0, brake 0, steer 0}");
    // The largest float and the smallest still go in.
    EXPECT_EQ(run("set /Tractor.position (3.4e38, -3.4e38, 1e-45)"), ConsoleOutcome::Done);
    // The last component is below the normal float range. It is stored as the smallest positive
    // float, about 1.4e-45, and printed in the short form that reads back to the same value.
    // 3.4e38 lies just under the largest float, about 3.4028e38.
    EXPECT_EQ(get("/Tractor.position"), "(3.4e+38, -3.4e+38, 1e-45)");
}

TEST_F(ConsoleCommands, EnterAndLeaveFromAProbeWithATagAndLayer) {
    EXPECT_EQ(run("enter /Farm/Gate tag=Wheat layer=4"), ConsoleOutcome::Done);
    // Gate counts visitors up on enter and down on leave, so one pair of reports brings visits
    // from 0 to 1 and back to 0.
    EXPECT_EQ(gate->visits, 1);
    EXPECT_EQ(gate->lastTag, "Wheat");
    EXPECT_EQ(gate->lastLayer, 4);
    // Kept to compare with the visitor that leaves. The enter line names the gate by path and the
    // leave line by class, and both reach the same one.
    SceneObject first = gate->last_other;
    EXPECT_EQ(run("leave Gate tag=Wheat layer=4"), ConsoleOutcome::Done);
    EXPECT_EQ(gate->visits, 0);
    EXPECT_EQ(gate->last_other, first); // the same visitor leaves that entered
    // The probe waits inactive: neither the game's searches nor the console's paths find it.
    EXPECT_FALSE(find_with_tag("Wheat"));
    EXPECT_EQ(get("tag:Wheat"), "none (there is no object tagged \"Wheat\")");
    // Leaving out the layer means layer 0. The earlier probe had the same tag but layer 4, so it
    // does not match and a different probe makes this visit.
    EXPECT_EQ(run("enter /Farm/Gate tag=Wheat"), ConsoleOutcome::Done);
    EXPECT_EQ(gate->lastLayer, 0);
    EXPECT_NE(gate->last_other, first);
}

// With from= the visitor is a scene object itself, so the gate sees the tractor's own tag and
// layer, and no probe stands in for it.
TEST_F(ConsoleCommands, EnterFromAnObject) {
    EXPECT_EQ(run("enter /Farm/Gate from=/Tractor"), ConsoleOutcome::Done);
    EXPECT_EQ(gate->visits, 1);
    EXPECT_EQ(gate->lastTag, "Player");
    EXPECT_EQ(gate->lastLayer, 8);
    EXPECT_EQ(gate->last_other, tractor);
    EXPECT_NE(error_of("enter /Farm/Gate from=/Nope").find("there is no object /Nope"), std::string::npos);
}

// A report that physics would not make is no script error: the line still ends as Done, and a note
// on the ordinary output gives the reason.
TEST_F(ConsoleCommands, ReportsFollowThePhysicsRules) {
    struct Case {
        std::string setup, line, note;
    };
    // Either side can block the report, the target or the visitor. The last case switches off the
    // parent, Farm, and the gate counts as inactive although its own flag was not touched. The
    // note names the target as the line wrote it, so it says "Gate" there and not the full path.
    const Case cases[] = {
        {"", "enter /Farm/Closed tag=Player", "enter: not delivered: /Farm/Closed is not active"},
        {"set /Farm/Gate.collider.enabled false", "enter /Farm/Gate tag=Player",
         "enter: not delivered: /Farm/Gate has its collider disabled"},
        {"set /Tractor.collider.enabled false", "enter /Farm/Gate from=/Tractor",
         "enter: not delivered: /Tractor has its collider disabled"},
        {"set /Tractor.active false", "leave /Farm/Gate from=/Tractor", "leave: not delivered: /Tractor is not active"},
        {"set /Farm.active false", "enter Gate from=/Tractor", "enter: not delivered: Gate is not active"},
    };
    for (const Case& c : cases) {
        // The set-up lines switch objects and colliders off, so a case without a new scene could
        // be blocked by what an earlier one left behind.
        fresh();
        // The first case needs no set-up, since Closed is inactive from the start.
        if (!c.setup.empty()) {
            ASSERT_EQ(run(c.setup), ConsoleOutcome::Done) << c.setup;
        }
        // Drops whatever the set-up line printed, because the comparison below takes the whole
        // output.
        out.str("");
        EXPECT_EQ(run(c.line), ConsoleOutcome::Done) << c.line;
        EXPECT_EQ(out.str(), c.note + "\n");
        // A delivered enter would make the sum 1 and a delivered leave would make it -1, so zero
        // rules out both.
        EXPECT_EQ(gate->visits + closed->visits, 0) << c.line;
    }
}

TEST_F(ConsoleCommands, ProbesSurviveSceneLoads) {
    scenes.add("Field", [](engine::Runtime& r) { r.world().create_object("Ground"); });
    EXPECT_EQ(run("enter Gate tag=Player"), ConsoleOutcome::Done);
    // The handle is taken while the gate still exists, since the load removes the scene that the
    // gate belongs to.
    SceneObject probe = gate->last_other;
    EXPECT_EQ(run("load Field"), ConsoleOutcome::Done);
    // A handle tests true while its object exists. The probe must outlive the scene it was made
    // in, and the console must still list it as its one probe.
    EXPECT_TRUE(probe);
    EXPECT_EQ(console->probes(), std::vector<SceneObject>{probe});
    // Shows that the new scene really took over, so the probe did not survive merely because
    // nothing was loaded.
    EXPECT_EQ(get("/Ground"), "/Ground");
}

// A probe is the console's own object: no path finds it, even by its own name, and a scene
// object of that name made after it is found in its place.
TEST_F(ConsoleCommands, PathsPassOverTheProbes) {
    EXPECT_EQ(run("enter Gate tag=Player"), ConsoleOutcome::Done);
    // Asserted rather than expected, because the lines below mean nothing if the probe goes by
    // another name.
    ASSERT_EQ(gate->last_other.name(), "console probe Player");
    EXPECT_EQ(get("/\"console probe Player\""),
              "none (there is no object /\"console probe Player\" in the scene)");
    SceneObject same_name = object("console probe Player");
    // The path now finds the new scene object, while tag:Player finds the tractor. Both sides name
    // something and the two differ, so this is a failed expectation and not a script error.
    EXPECT_EQ(run("expect /\"console probe Player\" == tag:Player"), ConsoleOutcome::ExpectationFailed);
    EXPECT_EQ(run("set /\"console probe Player\".layer 3"), ConsoleOutcome::Done);
    // The write went to the scene object. The probe of the same name keeps layer 0, checked on the
    // next line.
    EXPECT_EQ(same_name.layer(), 3);
    EXPECT_EQ(gate->last_other.layer(), 0);
}

TEST_F(ConsoleCommands, ExpectationsThatHoldPrintNothing) {
    // These entries feed the list checks below. Both event names contain "3", which gives the
    // count of 2, and both log lines contain "Ad ".
    analytics.custom_event("Start3");
    analytics.custom_event("Complete3");
    hb::log("Ad shown");
    hb::log("Ad closed");
    // A quarter turn about the y axis: the half angle is 45 degrees, whose sine and cosine are
    // both 0.7071, so yaw reads 90. A quaternion and its negative stand for the same rotation, and
    // ~= has to accept the negated one in the list too.
    tractor.set_rotation(Quat{0, 0.7071068f, 0, 0.7071068f});
    // The ~= lines pass with differences of 0.00005 and 0.00001, while the next test has 1.001
    // refused against 1. A name that finds no object, such as Gate#3, compares as none and does
    // not stop the script.
    const char* lines[] = {
        "expect Gate.Speed == 1",
        "expect Gate.Speed == 1.0",
        "expect Gate.Speed != 2",
        "expect Gate.Speed < 1.5",
        "expect Gate.Speed <= 1",
        "expect Gate.Speed > 0",
        "expect Gate.Speed >= 1",
        "expect Gate.Speed ~= 1.00005",
        "expect Gate.visits == 0",
        "expect Gate.Label == \"\"",
        "expect Gate.enabled == true",
        "expect Gate.Door == none",
        "expect Gate.object == /Farm/Gate",
        "expect Gate == /Farm/Gate.Gate",
        "expect Gate.ins == Gate",
        "expect Gate.ins != Gate#2",
        "expect Gate#3 == none",
        "expect /Canvas/Bar.value ~= 0.75",
        "expect /Tractor.position == (0, 0, 0)",
        "expect /Tractor.position ~= (0, 0.00001, 0)",
        "expect /Tractor.rotation ~= (0, 0.7071, 0, 0.7071)",
        "expect /Tractor.rotation ~= (0, -0.7071, 0, -0.7071)",
        "expect /Tractor.yaw ~= 90",
        "expect time_scale == 1",
        "expect events contains \"Start3\"",
        "expect events lacks \"Start4\"",
        "expect events count \"3\" == 2",
        "expect log count \"Ad \" >= 2",
        "expect log contains \"closed\"",
        "expect build count \"x\" == 0",
        "expect /Farm.children contains \"Closed\"",
        "expect pref.int.LevelNumber == 0",
    };
    for (const char* l : lines)
        EXPECT_EQ(run(l), ConsoleOutcome::Done) << l << "\n" << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(console->failed_expectations(), 0);
    // Expectations that hold are counted as well, since the summary of a run gives failures out of
    // the total. Adding a line to the list needs no change here.
    EXPECT_EQ(console->expectations(), static_cast<int>(std::size(lines)));
}

TEST_F(ConsoleCommands, AFailedExpectationSaysWhereWhatAndBothValues) {
    analytics.custom_event("Start3");
    struct Case {
        std::string line, detail;
    };
    // A name that finds nothing is treated in two ways. On its own, Gate#3 is none and can be
    // compared, with the reason added in brackets. Once a member is read through it, as in
    // Gate#3.Speed, there is no value left to compare and the detail says that it names nothing.
    // Both count as failed expectations.
    const Case cases[] = {
        {"expect Gate.Speed == 2", "Gate.Speed is 1; expected == 2"},
        {"expect Gate.Speed ~= 1.001", "Gate.Speed is 1; expected ~= 1.001"},
        {"expect Gate.Label == \"north\"", "Gate.Label is \"\"; expected == \"north\""},
        {"expect Gate.Door != none", "Gate.Door is none; expected != none"},
        {"expect Gate#3 != none", "Gate#3 is none (there is no 3rd Gate in the scene (2 found)); expected != none"},
        {"expect Gate.object == /Tractor", "Gate.object is /Farm/Gate; expected == /Tractor"},
        {"expect /Tractor.position ~= (0, 1, 0)", "/Tractor.position is (0, 0, 0); expected ~= (0, 1, 0)"},
        {"expect Gate#3.Speed == 1", "Gate#3.Speed names nothing: there is no 3rd Gate in the scene (2 found)"},
        {"expect Gate.Door == /Nope", "the expected value names nothing: /Nope: there is no object /Nope in the scene"},
        {"expect events contains \"Complete3\"", "events has no line containing \"Complete3\"; its 1 lines: Start3"},
        {"expect ads contains \"show\"", "ads has no line containing \"show\"; it is empty"},
        {"expect events lacks \"Start\"", "events has 1 line containing \"Start\": Start3"},
        {"expect events count \"Start\" == 2", "events has 1 line containing \"Start\"; expected == 2"},
    };
    int failed = 0;
    for (const Case& c : cases) {
        // The full error text is compared below, so the previous case's message has to go first.
        err.str("");
        // The line is run with two leading spaces, and the message must quote it without them.
        EXPECT_EQ(run("  " + c.line), ConsoleOutcome::ExpectationFailed) << c.line;
        ++failed;
        EXPECT_EQ(err.str(), "test.hb:" + std::to_string(line_number) + ": expectation failed: " + c.line + "\n    " +
                                 c.detail + "\n");
    }
    EXPECT_EQ(console->failed_expectations(), failed);
}

TEST_F(ConsoleCommands, ComparisonsOfTheWrongKindAreScriptErrors) {
    struct Case {
        std::string line, error;
    };
    // These pairs have no sensible answer, so they are mistakes in the script and not findings
    // about the game. A three-part vector against a four-part quaternion is one, and ordering a
    // text against a number is another.
    const Case cases[] = {
        {"expect Gate.Label < 3", "< compares numbers, not a text with a number"},
        {"expect Gate.Speed == \"1\"", "a number cannot be compared with a text"},
        {"expect Gate.enabled == 1", "true/false cannot be compared with a number"},
        {"expect /Farm.children == 3", "a list is checked with contains, lacks or count, not =="},
        {"expect Gate.Speed contains \"1\"", "Gate.Speed is a number, not a list"},
        {"expect /Tractor.position == (0, 0, 0, 1)", "a vector cannot be compared with a quaternion"},
        {"expect Gate.Door ~= none", "~= compares numbers, vectors and quaternions, not none"},
        {"expect Gate.collider == true", "Gate.collider is a group of settings"},
        {"expect Gate.Sped == 1", "Gate has no field, operation or member \"Sped\""},
    };
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.line).find(c.error), std::string::npos) << c.line << err.str();
    // Script errors must not add to the failure count, which would otherwise mix a mistyped line
    // with a game that misbehaves.
    EXPECT_EQ(console->failed_expectations(), 0);
}

TEST_F(ConsoleCommands, PrefsAndRecordedLists) {
    EXPECT_EQ(run("pref set LevelNumber 3"), ConsoleOutcome::Done);
    EXPECT_EQ(run("pref set audio1 \"off\""), ConsoleOutcome::Done);
    EXPECT_EQ(prefs.get_int("LevelNumber"), 3);
    EXPECT_EQ(prefs.get_string("audio1"), "off");
    out.str("");
    run("pref get LevelNumber");
    run("pref get audio1");
    // One name is read both as an int and as a text, and the form that was not set shows its
    // default: 0 for the int, an empty text for the other.
    EXPECT_EQ(out.str(), "pref LevelNumber: int 3, text \"\"\npref audio1: int 0, text \"off\"\n");
    // One entry goes straight into each recorder, so the commands are tested on their printing
    // alone. They run in the same order as the lines expected below.
    analytics.custom_event("Start1");
    ads.calls.push_back("banner.show unit");
    audio.plays.push_back("click");
    android.intents.push_back("action=send");
    hb::log("a line");
    out.str("");
    for (const char* l : {"events", "ads", "plays", "intents", "log"})
        run(l);
    EXPECT_EQ(out.str(), "Start1\nbanner.show unit\nclick\naction=send\na line\n");
}

TEST_F(ConsoleCommands, SecondsRunsFramesOfScaledTime) {
    EXPECT_EQ(run("seconds 1"), ConsoleOutcome::Done);
    // A frame is a sixtieth of a second here, so one second at scale 1 takes 60 frames.
    EXPECT_EQ(rt->clock().frame_number, 60u);
    EXPECT_EQ(run("set time_scale 0.5"), ConsoleOutcome::Done);
    EXPECT_EQ(run("seconds 1"), ConsoleOutcome::Done);
    // The command counts game time. At scale 0.5 a frame passes half as much of it, so one second
    // takes 120 frames, and 60 + 120 = 180.
    EXPECT_EQ(rt->clock().frame_number, 180u);
    EXPECT_EQ(run("seconds 0"), ConsoleOutcome::Done);
    EXPECT_EQ(rt->clock().frame_number, 180u);
    EXPECT_EQ(run("frames 7"), ConsoleOutcome::Done);
    // The frames command counts real frames whatever the scale is, so 180 + 7 = 187 although the
    // scale is still 0.5.
    EXPECT_EQ(rt->clock().frame_number, 187u);
}

TEST_F(ConsoleCommands, SecondsRefusesWhenGameTimeStands) {
    EXPECT_EQ(run("set time_scale 0"), ConsoleOutcome::Done);
    EXPECT_NE(error_of("seconds 2").find("the time scale is 0, so game time does not pass"), std::string::npos);
    // The refusal comes before any frame has run, so the clock has not moved.
    EXPECT_EQ(rt->clock().frame_number, 0u);
    EXPECT_EQ(run("frames 3"), ConsoleOutcome::Done); // real frames still run
    EXPECT_EQ(rt->clock().frame_number, 3u);

    // Time that stops part-way (a pause) ends the command instead of looping for ever.
    EXPECT_EQ(run("set time_scale 1"), ConsoleOutcome::Done);
    // Pauser brings the time scale to 0 after 30 frames, well short of the 600 that ten seconds
    // would need.
    add<Pauser>(object("Pause"))->after = 30;
    start();
    // The message counts from the start of the command: 30 frames at a sixtieth of a second are
    // 0.500 s. The 3 frames that ran earlier in the test are not included.
    EXPECT_EQ(error_of("seconds 10"),
              "seconds: the time scale became 0 after 0.500 s (30 frames), so game time stopped");
}

TEST_F(ConsoleCommands, LoadByNameAndByPosition) {
    // Counts runs of the Splash builder, to show that adding a scene to the list does not build
    // it.
    int built = 0;
    scenes.add("Splash", [&](engine::Runtime& r) {
        ++built;
        r.world().create_object("Logo");
    });
    scenes.add("Menu", [](engine::Runtime& r) { r.world().create_object("Buttons"); });
    // A scene without a builder cannot be loaded, yet it keeps its place in the build list. It can
    // therefore be named without being unknown.
    scenes.add("Broken", nullptr);
    EXPECT_EQ(run("load Menu"), ConsoleOutcome::Done);
    EXPECT_EQ(get("scene"), "\"Menu\"");
    EXPECT_EQ(get("/Farm"), "none (there is no object /Farm in the scene)");
    // Positions start at 0, so #0 is Splash, and with three scenes #2 is the last. That is why #3
    // is refused below.
    EXPECT_EQ(run("load #0"), ConsoleOutcome::Done);
    EXPECT_EQ(get("scene"), "\"Splash\"");
    EXPECT_EQ(get("build"), "[\"Splash\", \"Menu\", \"Broken\"]");
    EXPECT_EQ(built, 1);
    EXPECT_EQ(error_of("load Level9"), "unknown scene \"Level9\": it is not in the build list");
    EXPECT_EQ(error_of("load #3"), "load #3: the build list has 3 scenes");
    EXPECT_EQ(error_of("load Broken"), "scene \"Broken\" couldn't be loaded: scene \"Broken\" is broken");
    // A failed load must leave the running scene alone, both its name and its objects.
    EXPECT_EQ(get("scene"), "\"Splash\"");
    EXPECT_EQ(get("/Logo"), "/Logo");
}

TEST_F(ConsoleCommands, AdnetScriptsTheSimulatedAdNetwork) {
    // Has to come before set_ad_network, since the adnet commands work only on a simulated network
    // that the console has been given.
    EXPECT_EQ(error_of("adnet fill off"), "adnet: the ad SDK of this run is not the simulated ad network");
    engine::SimulatedAdNetwork net({7, 1.0, 0.5f, -1.0f});
    console->set_ad_network(&net);
    engine::HookToken cover = rt->add_cover([&] { return net.covering(); });
    double now = 0;
    // Asks for one ad and tells whether it arrived. The ready flag is cleared first, or an earlier
    // success would pass for this one. The time given to pump moves on by 10 with each call and
    // never goes back.
    auto load = [&] {
        net.ready[0] = false;
        net.load(FullscreenFormat::Interstitial, "unit");
        net.pump(now += 10);
        return net.ready[0];
    };
    EXPECT_TRUE(load());
    EXPECT_EQ(run("adnet fill off"), ConsoleOutcome::Done);
    EXPECT_FALSE(load());
    EXPECT_EQ(run("adnet fill on"), ConsoleOutcome::Done);
    // The number is how many loads are to fail: the next two do, and the third is filled again
    // without another command.
    EXPECT_EQ(run("adnet fail 2 NetworkTimeout"), ConsoleOutcome::Done);
    EXPECT_FALSE(load());
    EXPECT_FALSE(load());
    EXPECT_TRUE(load());
    EXPECT_EQ(run("adnet latency 3"), ConsoleOutcome::Done);
    EXPECT_EQ(net.settings().latency, 3);
    EXPECT_EQ(run("adnet close_after 1.5"), ConsoleOutcome::Done);
    EXPECT_EQ(net.settings().close_after, 1.5f);

    EXPECT_EQ(error_of("adnet close"), "adnet close: no full-screen ad is showing");
    net.show_fullscreen(FullscreenFormat::Interstitial, "unit");
    EXPECT_EQ(get("ad_covering"), "true");
    EXPECT_EQ(run("adnet close"), ConsoleOutcome::Done);
    // The test does not pump the network between the two lines, so the close command itself has to
    // end the ad.
    EXPECT_EQ(get("ad_covering"), "false");
    EXPECT_NE(error_of("adnet fail 1 Sometimes").find("\"Sometimes\" is not an ad error code"), std::string::npos);
    EXPECT_NE(error_of("adnet fill maybe").find("fill takes on or off"), std::string::npos);
    EXPECT_NE(error_of("adnet latency -1").find("latency cannot be negative"), std::string::npos);
    EXPECT_NE(error_of("adnet reboot").find("is not fill, fail, latency, close_after or close"), std::string::npos);
}

// The same fixture with scenes in the build list, for tests that run or check whole scripts.
class ConsoleRuns : public ConsoleCommands {
protected:
    // The order of the two calls to add matters: Splash is #0 and so the start-up scene, and Menu
    // is #1. They are added before the base class sets up the rest.
    void SetUp() override {
        scenes.add("Splash", [](engine::Runtime& r) { r.world().create_object("Logo"); });
        scenes.add("Menu", [](engine::Runtime& r) { r.world().create_object("Buttons"); });
        ConsoleCommands::SetUp();
    }
};

TEST_F(ConsoleRuns, StartsOnTheFirstSceneUnlessTheScriptLoadsOne) {
    EXPECT_EQ(run_script("# a comment\n\nexpect scene == \"Splash\"\n"), Console::exit_ok) << err.str();
    // Counts how often the scene was prepared, which tells a start-up load apart from a scene that
    // was skipped.
    EXPECT_EQ(scenes.prepared["Splash"], 1);

    fresh();
    // It is the first command that decides, not the first line: blank lines and comments before
    // the load do not bring in the start-up scene.
    EXPECT_EQ(run_script("\n   # first a comment\nload Menu\nexpect scene == \"Menu\"\n"), Console::exit_ok)
        << err.str();
    EXPECT_EQ(scenes.prepared["Splash"], 0);

    fresh();
    // A script with no commands still starts the first scene, so an empty file can show whether
    // the build comes up.
    EXPECT_EQ(run_script(""), Console::exit_ok);
    EXPECT_EQ(scenes.prepared["Splash"], 1);
}

TEST_F(ConsoleRuns, AFailedExpectationLetsTheScriptFinishAndExitsOne) {
    // The last expectation holds because neither expect nor echo runs a frame.
    EXPECT_EQ(run_script("expect scene == \"Menu\"\necho still running\nexpect frame == 0\n"),
              Console::exit_expectation_failed);
    EXPECT_EQ(out.str(), "still running\n");
    // The failure is reported where it happens, and a summary follows at the end. The total of 2
    // includes the expectation that held.
    EXPECT_EQ(err.str(), "test.hb:1: expectation failed: expect scene == \"Menu\"\n"
                         "    scene is \"Splash\"; expected == \"Menu\"\n"
                         "test.hb: 1 of 2 expectations failed\n");
}

TEST_F(ConsoleRuns, AScriptErrorStopsTheRunAndExitsTwo) {
    struct Case {
        std::string script, error;
    };
    const Case cases[] = {
        {"echo one\nfrobnicate\necho two\n", "test.hb:2: unknown command \"frobnicate\" (help lists the commands)\n"},
        {"echo one\nget Nobody\necho two\n", "test.hb:2: unknown class or global \"Nobody\"\n"},
        {"echo one\r\nload Nowhere\r\necho two\r\n",
         "test.hb:2: unknown scene \"Nowhere\": it is not in the build list\n"},
        {"echo one\nframes " + std::string(5000, '0') + "\necho two\n",
         "test.hb:2: the line is longer than 4096 bytes\n"},
        {std::string("echo one\nget \0x\necho two\n", 24), "test.hb:2: control byte 0x00 at column 5\n"},
    };
    for (const Case& c : cases) {
        fresh();
        EXPECT_EQ(run_script(c.script), Console::exit_script_error);
        // The first echo ran and the second did not, so the run stopped at the bad line.
        EXPECT_EQ(out.str(), "one\n");
        EXPECT_EQ(err.str(), c.error);
    }
}

TEST(ScriptReader, LinesAreNumberedCutWhenTooLongAndLoseTheirLineEnd) {
    // Covers a CR LF ending, a line over the limit, a blank line and a last line with no line end.
    std::string text = "first\r\n" + std::string(5000, 'x') + "\n\nlast";
    std::istringstream in(text);
    engine::ScriptReader r(in);
    engine::ScriptLine l;
    ASSERT_TRUE(r.next(l));
    EXPECT_EQ(l.number, 1);
    EXPECT_EQ(l.text, "first");
    ASSERT_TRUE(r.next(l));
    // However long it is, the line counts once, so the blank one after it is number 3 and later
    // messages still point at the right place.
    EXPECT_EQ(l.number, 2);
    EXPECT_TRUE(l.too_long);
    // The text kept may exceed the limit by one byte at most, so a huge line cannot fill memory.
    EXPECT_LE(l.text.size(), engine::max_console_line + 1);
    ASSERT_TRUE(r.next(l));
    EXPECT_EQ(l.number, 3);
    // Blank lines are handed over, not skipped, which keeps the numbering in step with the file.
    EXPECT_EQ(l.text, "");
    ASSERT_TRUE(r.next(l));
    EXPECT_EQ(l.text, "last");
    // The same ScriptLine is used throughout, so the mark left by the long line must have been
    // cleared.
    EXPECT_FALSE(l.too_long);
    EXPECT_FALSE(r.next(l));
}

// A script file is checked whole before anything runs.
TEST_F(ConsoleRuns, CheckFindsWhatIsWrongBeforeTheRun) {
    struct Case {
        std::string line, error;
    };
    // The checker works from the class table and the build list, without a running scene. It can
    // follow a field to its class, which is how Gate.Partner.misses is reported against Counter.
    // Positions start at 0, so #2 is already past the end of two scenes.
    const Case cases[] = {
        {"load Nowhere", "unknown scene \"Nowhere\": it is not in the build list"},
        {"load #2", "load #2: the build list has 2 scenes"},
        {"get Nobody.x", "unknown class or global \"Nobody\""},
        {"get Gate.Sped", "Gate has no field, operation or member \"Sped\""},
        {"get Gate.Partner.misses", "Counter has no field, operation or member \"misses\""},
        {"set scene \"x\"", "scene cannot be set"},
        {"set Gate.Door /Farm.nope", "an object has no member \"nope\" (in /Farm.nope)"},
        {"call Gate.Nope", "Gate has no operation \"Nope\""},
        {"call /Farm/Gate.Gate.Open 3", "Gate.Open takes no argument"},
        {"call Gate.Add", "Gate.Add needs an argument"},
        {"expect Gate.Label < \"a\"", "< needs a number"},
        {"expect Gate.Door ~= none", "~= needs a number, a vector or a quaternion"},
        {"enter Gate from=/Tractor.speedy", "an object has no member \"speedy\" (in /Tractor.speedy)"},
        {"frames x", "frames: \"x\" is not a number of frames from 0 to 1000000"},
    };
    for (const Case& c : cases) {
        std::vector<engine::ScriptLine> lines = {{1, "echo fine"}, {2, "pref set LevelNumber 1"}, {3, c.line}};
        std::ostringstream e;
        EXPECT_FALSE(Console::check(lines, "qa.hb", classes, scenes.build_list(), e)) << c.line;
        EXPECT_EQ(e.str(), "qa.hb:3: " + c.error + "\n") << c.line;
    }
    // These lines pass although the scene may have no such object. Whether there is a fifth Gate
    // or a second Cow depends on the moment the line runs, so the checker judges only the names
    // and kinds of things.
    std::vector<engine::ScriptLine> good = {{1, "load Menu"},
                                            {2, "get Gate#5.Door.active"},
                                            {3, "call Gate.Add 3"},
                                            {4, "expect tag:Cow#2.layer == 1"},
                                            {5, "set Gate.Lamps[3] none"},
                                            {6, "call Gate.Door.Gate.Open"}};
    std::ostringstream e;
    EXPECT_TRUE(Console::check(good, "qa.hb", classes, scenes.build_list(), e)) << e.str();
    // LevelNumber was to be set to 1 in each bad script above and is still 0, so checking did not
    // run the commands.
    EXPECT_EQ(prefs.get_int("LevelNumber"), 0);
}

TEST_F(ConsoleRuns, CheckLooksIntoTheScenesTheScriptLoads) {
    // Records which scenes the checker asks about, and in what order.
    std::vector<std::string> asked;
    auto scene_check = [&](const std::string& name) -> std::string {
        asked.push_back(name);
        return name == "Menu" ? "Menu.yaml:3:1: unknown behaviour class \"Manu\"" : "";
    };
    std::ostringstream e;
    std::vector<engine::ScriptLine> lines = {{1, "# Menu twice"}, {2, "frames 1"}, {3, "load #0"}, {4, "load Splash"}};
    EXPECT_TRUE(Console::check(lines, "qa.hb", classes, scenes.build_list(), e, scene_check)) << e.str();
    EXPECT_EQ(asked, std::vector<std::string>{"Splash"}); // the start-up scene, once

    asked.clear();
    // This time the first command is itself a load, so the scenes are asked about in the order the
    // script names them.
    lines = {{1, "load Splash"}, {2, "echo x"}, {3, "load Menu"}};
    EXPECT_FALSE(Console::check(lines, "qa.hb", classes, scenes.build_list(), e, scene_check));
    // The stream was not emptied after the first check, so this also shows that a check that
    // passes prints nothing.
    EXPECT_EQ(e.str(), "qa.hb:3: scene \"Menu\" couldn't be loaded: Menu.yaml:3:1: unknown behaviour class \"Manu\"\n");
    EXPECT_EQ(asked, (std::vector<std::string>{"Splash", "Menu"}));

    // A build whose first scene is broken stops a script that does not load another first.
    auto broken_first = [](const std::string& name) {
        return name == "Splash" ? std::string("Splash.yaml:1:1: bad") : "";
    };
    e.str("");
    EXPECT_FALSE(Console::check({{1, "frames 1"}}, "qa.hb", classes, scenes.build_list(), e, broken_first));
    // No line number is given, since no line of the script asked for this scene.
    EXPECT_EQ(e.str(), "qa.hb: the first scene \"Splash\" couldn't be loaded: Splash.yaml:1:1: bad\n");
    e.str("");
    // An empty script would start on the first scene too, so a broken one must fail it as well.
    EXPECT_FALSE(Console::check({}, "qa.hb", classes, scenes.build_list(), e, broken_first));
    // Loading Menu first means Splash is not used, so its fault does not matter to this script.
    EXPECT_TRUE(Console::check({{1, "load Menu"}}, "qa.hb", classes, scenes.build_list(), e, broken_first));
}

} // namespace
} // namespace hb::test
