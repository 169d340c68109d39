#include <gtest/gtest.h>

#include "console/console_parser.hpp"

namespace hb::engine {
namespace {

TEST(ConsoleParser, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "\t \t", "# a comment", "   # indented comment", "#load Foo", "\r"})
        EXPECT_EQ(parse_console_line(line).kind, ParsedLine::Kind::Blank) << line;
}

ConsoleCommand parsed(std::string_view line) {
    ParsedLine p = parse_console_line(line);
    EXPECT_EQ(p.kind, ParsedLine::Kind::Command) << line << ": " << p.error;
    return p.command;
}

TEST(ConsoleParser, CommandsAndTheirArguments) {
    ConsoleCommand c = parsed("frames 10");
    EXPECT_EQ(c.verb, ConsoleVerb::Frames);
    EXPECT_EQ(c.frames, 10);

    c = parsed("  seconds 2.5\r");
    EXPECT_EQ(c.verb, ConsoleVerb::Seconds);
    EXPECT_DOUBLE_EQ(c.seconds, 2.5);

    c = parsed("load MainMenu");
    EXPECT_EQ(c.scene, "MainMenu");
    EXPECT_EQ(c.build_index, -1);
    EXPECT_EQ(parsed("load #2").build_index, 2);
    EXPECT_EQ(parsed("load \"Level One\"").scene, "Level One");

    c = parsed("pref set LevelNumber 3");
    EXPECT_EQ(c.verb, ConsoleVerb::PrefSet);
    EXPECT_EQ(c.key, "LevelNumber");
    EXPECT_EQ(std::get<int>(c.value), 3);
    c = parsed("pref set audio1 \"off\"");
    EXPECT_EQ(std::get<std::string>(c.value), "off");
    c = parsed("pref get \"odd key\"");
    EXPECT_EQ(c.verb, ConsoleVerb::PrefGet);
    EXPECT_EQ(c.key, "odd key");

    c = parsed("set /Tractor.position (1, 2.5, -3)");
    EXPECT_EQ(c.verb, ConsoleVerb::Set);
    EXPECT_EQ(std::get<Vec3>(c.value), (Vec3{1, 2.5f, -3}));
    c = parsed("set /Tractor.rotation (0,0,0,1)");
    EXPECT_EQ(std::get<Quat>(c.value), (Quat{0, 0, 0, 1}));
    EXPECT_TRUE(std::holds_alternative<NoneLiteral>(parsed("set Cutter.Tractor none").value));
    EXPECT_EQ(std::get<bool>(parsed("set Cutter.isTimer false").value), false);
    EXPECT_FLOAT_EQ(std::get<float>(parsed("set Cutter.Speed -.5").value), -0.5f);
    EXPECT_EQ(std::get<std::string>(parsed("set /Label.text \"say \\\"hi\\\"\\n\"").value), "say \"hi\"\n");

    c = parsed("call Cutter.OnClickLevel 3");
    EXPECT_EQ(c.verb, ConsoleVerb::Call);
    EXPECT_EQ(c.path.text, "Cutter");
    EXPECT_TRUE(c.path.steps.empty());
    EXPECT_EQ(c.operation, "OnClickLevel");
    EXPECT_EQ(std::get<int>(c.value), 3);
    c = parsed("call /Level/Controller.Cutter.ArrowVisibility /Canvas/Slider");
    EXPECT_EQ(c.path.text, "/Level/Controller.Cutter");
    EXPECT_EQ(c.operation, "ArrowVisibility");
    EXPECT_EQ(std::get<ConsolePath>(c.value).names, (std::vector<std::string>{"Canvas", "Slider"}));
    EXPECT_FALSE(parsed("call Cutter.Pause").has_value);

    c = parsed("enter /Farm/Gate tag=Player layer=8");
    EXPECT_EQ(c.verb, ConsoleVerb::Enter);
    EXPECT_EQ(c.tag, "Player");
    EXPECT_EQ(c.layer, 8);
    EXPECT_FALSE(c.has_from);
    EXPECT_EQ(parsed("enter /Gate tag=\"Water Tank\"").tag, "Water Tank");
    c = parsed("leave /Farm/Gate from=/Tractor");
    EXPECT_EQ(c.verb, ConsoleVerb::Leave);
    EXPECT_TRUE(c.has_from);
    EXPECT_EQ(c.from.names, (std::vector<std::string>{"Tractor"}));

    c = parsed("drive /Tractor throttle=1 steer=-0.5");
    EXPECT_EQ(c.verb, ConsoleVerb::Drive);
    EXPECT_EQ(c.throttle, 1);
    EXPECT_EQ(c.brake, 0);
    EXPECT_EQ(c.steer, -0.5f);

    c = parsed("expect Cutter.isTimer == true");
    EXPECT_EQ(c.verb, ConsoleVerb::Expect);
    EXPECT_EQ(c.op, CompareOp::Equal);
    EXPECT_EQ(c.list_test, ListTest::None);
    EXPECT_EQ(parsed("expect Cutter.timer ~= 0.5").op, CompareOp::Near);
    EXPECT_EQ(parsed("expect Cutter.timer >= 1").op, CompareOp::GreaterEqual);
    c = parsed("expect events contains \"Start3\"");
    EXPECT_EQ(c.list_test, ListTest::Contains);
    EXPECT_EQ(c.needle, "Start3");
    EXPECT_EQ(parsed("expect ads lacks \"show\"").list_test, ListTest::Lacks);
    c = parsed("expect log count \"Ad\" >= 2");
    EXPECT_EQ(c.list_test, ListTest::Count);
    EXPECT_EQ(c.op, CompareOp::GreaterEqual);
    EXPECT_EQ(std::get<int>(c.value), 2);

    c = parsed("events");
    EXPECT_EQ(c.verb, ConsoleVerb::Show);
    EXPECT_EQ(c.key, "events");
    EXPECT_EQ(parsed("echo  two  words ").text, "two  words ");
}

TEST(ConsoleParser, PathForms) {
    ConsoleCommand c = parsed("get Cutter#2.Slider[1].value");
    const ConsolePath& p = c.path;
    EXPECT_EQ(p.root, ConsolePath::Root::Name);
    EXPECT_EQ(p.name, "Cutter");
    EXPECT_EQ(p.ordinal, 2);
    ASSERT_EQ(p.steps.size(), 3u);
    EXPECT_EQ(p.steps[0].member, "Slider");
    EXPECT_TRUE(p.steps[1].is_index);
    EXPECT_EQ(p.steps[1].index, 1u);
    EXPECT_EQ(p.steps[2].member, "value");

    ConsolePath t = parsed("get tag:Wheat#12.active").path;
    EXPECT_EQ(t.root, ConsolePath::Root::Tag);
    EXPECT_EQ(t.name, "Wheat");
    EXPECT_EQ(t.ordinal, 12);
    EXPECT_EQ(parsed("get tag:\"Water Tank\".layer").path.name, "Water Tank");

    ConsolePath o = parsed("get /Canvas/\"Pause Panel\"/\"Cube (1)\".active").path;
    EXPECT_EQ(o.root, ConsolePath::Root::Object);
    EXPECT_EQ(o.names, (std::vector<std::string>{"Canvas", "Pause Panel", "Cube (1)"}));
    EXPECT_EQ(o.steps.size(), 1u);

    ConsolePath k = parsed("get pref.text.audio1").path;
    EXPECT_EQ(k.root, ConsolePath::Root::Pref);
    EXPECT_TRUE(k.pref_text);
    EXPECT_EQ(k.name, "audio1");
    EXPECT_EQ(parsed("get pref.int.\"odd.key\"").path.name, "odd.key");
    EXPECT_EQ(parsed("get pref.int.Level.Number").path.name, "Level.Number");
}

TEST(ConsoleParser, BadLinesSayWhatIsWrong) {
    struct Case {
        std::string line;
        std::string error; // a part of the message
    };
    const Case cases[] = {
        {"lod Foo", "unknown command \"lod\""},
        {"frames", "frames: missing number of frames"},
        {"frames -1", "not a number of frames"},
        {"frames 1.5", "not a number of frames"},
        {"frames 99999999", "not a number of frames from 0 to 1000000"},
        {"frames 10 20", "unexpected \"20\" at column 11"},
        {"seconds abc", "not a number of seconds"},
        {"seconds nan", "not a number of seconds"},
        {"load", "missing scene name"},
        {"load #x", "is not a build position"},
        {"load (1, 2, 3)", "is not a scene name"},
        {"pref set K 1.5", "is not a whole number or a quoted text"},
        {"pref set K", "missing value"},
        {"pref del K", "\"del\" is not set or get"},
        {"pref set K 99999999999", "is not a whole number or a quoted text"},
        {"get", "get: missing path"},
        {"get \"Cutter\"", "is not a path"},
        {"get 3abc", "is not a value or a path"},
        {"get Cutter#0", "position from 1"},
        {"get Cutter..x", "a member name must follow"},
        {"get Cutter[x]", "an index is a whole number"},
        {"get Cutter[1", "an index is a whole number"},
        {"get Cutter%", "unexpected \"%\""},
        {"get /Canvas//Play", "missing object name"},
        {"get tag:", "missing tag"},
        {"get pref.bool.K", "pref.int.<key> or pref.text.<key>"},
        {"get pref.int.", "missing key"},
        {"set /A.position (1, 2)", "has 2 numbers"},
        {"set /A.position (1, x, 2)", "\"x\" is not a number"},
        {"set /A.position (1, 2, 3", "is not closed"},
        {"set /A.text \"unterminated", "is not closed"},
        {"set /A.text \"bad \\q escape\"", "unknown escape"},
        {"set /A.text \"a\"b", "a space must follow"},
        {"set /A.value", "missing value"},
        {"set /A.value 99999999999", "too large"},
        {"call Cutter", "write the operation after the behaviour"},
        {"call Cutter.Slider[0]", "write the operation after the behaviour"},
        {"press", "missing path"},
        {"enter /A", "say what enters"},
        {"enter /A tag=P from=/B", "not both"},
        {"enter /A from=/B layer=2", "layer= goes with tag="},
        {"enter /A tag=P layer=99", "from 0 to 31"},
        {"enter /A tag=P tag=Q", "tag= is given twice"},
        {"enter /A tag=", "tag= needs a tag"},
        {"leave /A speed=3", "unknown option \"speed=\""},
        {"leave /A Player", "is not from=<path>"},
        {"drive /T throttle=fast", "throttle= takes a number"},
        {"drive /T gear=2", "is not throttle="},
        {"expect x", "missing comparison"},
        {"expect x === 3", "is not a comparison"},
        {"expect x == 3 4", "unexpected \"4\""},
        {"expect log contains Start", "contains takes a quoted text"},
        {"expect log count \"x\" ~= 2", "is not a comparison"},
        {"expect log count \"x\" == -1", "a count is a whole number from 0"},
        {"events now", "unexpected \"now\""},
        {std::string("get x\x01y"), "control byte 0x01 at column 6"},
        {std::string("frames 1\0", 9), "control byte 0x00 at column 9"},
        {std::string("echo \x1b[31m"), "control byte 0x1B"},
        {"frames " + std::string(5000, '1'), "the longest allowed is 4096"},
    };
    for (const Case& c : cases) {
        ParsedLine p = parse_console_line(c.line);
        EXPECT_EQ(p.kind, ParsedLine::Kind::Error) << c.line;
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.line << "\n  got: " << p.error;
    }
}

} // namespace
} // namespace hb::engine
