/*
 * Checks parse_console_line on plain text, with no runtime or scene. A line comes out as blank, as
 * one command held in a variant, or as an error with a message. The good lines pass through
 * parsed, which insists on a command, and then parsed_as, which takes out the expected command
 * type so that a test can compare its arguments directly. The bad lines are a table of inputs,
 * each with a piece of the message it must give.
 */
#include <gtest/gtest.h>

#include "console/console_parser.hpp"

namespace hb::engine {
namespace {

// A # as the first character after any spaces makes the whole line a comment, even with no space
// after it. A lone carriage return is blank too, so empty lines of a file with CRLF endings pass.
TEST(ConsoleParser, BlankAndCommentLinesAreSkipped) {
    for (const char* line : {"", "   ", "\t \t", "# a comment", "   # indented comment", "#load Foo", "\r"})
        EXPECT_EQ(parse_console_line(line).kind, ParsedLine::Kind::Blank) << line;
}

// The check is not fatal: after a failure the test goes on with whatever command the result holds,
// and the parser's message is printed with the line.
ConsoleCommand parsed(std::string_view line) {
    ParsedLine p = parse_console_line(line);
    EXPECT_EQ(p.kind, ParsedLine::Kind::Command) << line << ": " << p.error;
    return p.command;
}

// The line parsed as the command T; a default T (and a failure) when it parses as another.
template <class T> T parsed_as(std::string_view line) {
    // The copy has to be a named local, because get_if returns a pointer into it that is read
    // again at the return. For another command get_if gives null, and the index in the message
    // tells which one it was.
    ConsoleCommand c = parsed(line);
    const T* t = std::get_if<T>(&c);
    EXPECT_TRUE(t) << line << " is command #" << c.index();
    return t ? *t : T{};
}

TEST(ConsoleParser, CommandsAndTheirArguments) {
    EXPECT_EQ(parsed_as<FramesCommand>("frames 10").frames, 10);
    // Spaces in front and the carriage return at the end are dropped before the number is read.
    EXPECT_DOUBLE_EQ(parsed_as<SecondsCommand>("  seconds 2.5\r").seconds, 2.5);

    // A scene is loaded by name or by build position. By name, build_index stays at -1; after the
    // command word a # starts a position, not a comment.
    LoadCommand load = parsed_as<LoadCommand>("load MainMenu");
    EXPECT_EQ(load.scene, "MainMenu");
    EXPECT_EQ(load.build_index, -1);
    EXPECT_EQ(parsed_as<LoadCommand>("load #2").build_index, 2);
    EXPECT_EQ(parsed_as<LoadCommand>("load \"Level One\"").scene, "Level One");

    // The way a value is written picks its type: a bare 3 is an int and "off" in quotes is a
    // string. std::get throws on the other type, which fails the test.
    PrefSetCommand pref = parsed_as<PrefSetCommand>("pref set LevelNumber 3");
    EXPECT_EQ(pref.key, "LevelNumber");
    EXPECT_EQ(std::get<int>(pref.value), 3);
    EXPECT_EQ(std::get<std::string>(parsed_as<PrefSetCommand>("pref set audio1 \"off\"").value), "off");
    EXPECT_EQ(parsed_as<PrefGetCommand>("pref get \"odd key\"").key, "odd key");

    // The count of numbers in the brackets decides the type: three make a Vec3, four a Quat.
    EXPECT_EQ(std::get<Vec3>(parsed_as<SetCommand>("set /Tractor.position (1, 2.5, -3)").value), (Vec3{1, 2.5f, -3}));
    EXPECT_EQ(std::get<Quat>(parsed_as<SetCommand>("set /Tractor.rotation (0,0,0,1)").value), (Quat{0, 0, 0, 1}));
    EXPECT_TRUE(std::holds_alternative<NoneLiteral>(parsed_as<SetCommand>("set Cutter.Tractor none").value));
    EXPECT_EQ(std::get<bool>(parsed_as<SetCommand>("set Cutter.isTimer false").value), false);
    EXPECT_FLOAT_EQ(std::get<float>(parsed_as<SetCommand>("set Cutter.Speed -.5").value), -0.5f);
    // The parser sees a backslash followed by the letter n here, not a newline, and has to turn
    // the two characters into one. Likewise each \" becomes a plain quote without closing the
    // text.
    EXPECT_EQ(std::get<std::string>(parsed_as<SetCommand>("set /Label.text \"say \\\"hi\\\"\\n\"").value),
              "say \"hi\"\n");

    CallCommand call = parsed_as<CallCommand>("call Cutter.OnClickLevel 3");
    EXPECT_EQ(call.path.text, "Cutter");
    EXPECT_TRUE(call.path.steps.empty());
    EXPECT_EQ(call.operation, "OnClickLevel");
    EXPECT_EQ(std::get<int>(call.argument.value_or(ConsoleLiteral{})), 3);
    // The part after the last dot is the operation and all before it stays the path, so Cutter is
    // still part of the path here. An argument may itself be a path.
    call = parsed_as<CallCommand>("call /Level/Controller.Cutter.ArrowVisibility /Canvas/Slider");
    EXPECT_EQ(call.path.text, "/Level/Controller.Cutter");
    EXPECT_EQ(call.operation, "ArrowVisibility");
    EXPECT_EQ(std::get<ConsolePath>(call.argument.value_or(ConsoleLiteral{})).names,
              (std::vector<std::string>{"Canvas", "Slider"}));
    EXPECT_FALSE(parsed_as<CallCommand>("call Cutter.Pause").argument.has_value());

    // What enters is described by tag= and layer=, or named as an object by from=. The two forms
    // exclude each other, so from is empty here.
    TriggerCommand trigger = parsed_as<TriggerCommand>("enter /Farm/Gate tag=Player layer=8");
    EXPECT_EQ(trigger.report, TriggerReport::Enter);
    EXPECT_EQ(trigger.tag, "Player");
    EXPECT_EQ(trigger.layer, 8);
    EXPECT_FALSE(trigger.from.has_value());
    EXPECT_EQ(parsed_as<TriggerCommand>("enter /Gate tag=\"Water Tank\"").tag, "Water Tank");
    trigger = parsed_as<TriggerCommand>("leave /Farm/Gate from=/Tractor");
    EXPECT_EQ(trigger.report, TriggerReport::Leave);
    EXPECT_TRUE(trigger.from.has_value());
    EXPECT_EQ(trigger.from.value_or(ConsolePath{}).names, (std::vector<std::string>{"Tractor"}));

    DriveCommand drive = parsed_as<DriveCommand>("drive /Tractor throttle=1 steer=-0.5");
    EXPECT_EQ(drive.throttle, 1);
    // An input left out of the line is 0.
    EXPECT_EQ(drive.brake, 0);
    EXPECT_EQ(drive.steer, -0.5f);

    // A comparison and a list test are each their own command.
    EXPECT_EQ(parsed_as<ExpectCommand>("expect Cutter.isTimer == true").op, CompareOp::Equal);
    EXPECT_EQ(parsed_as<ExpectCommand>("expect Cutter.timer ~= 0.5").op, CompareOp::Near);
    EXPECT_EQ(parsed_as<ExpectCommand>("expect Cutter.timer >= 1").op, CompareOp::GreaterEqual);
    ExpectListCommand list = parsed_as<ExpectListCommand>("expect events contains \"Start3\"");
    EXPECT_EQ(list.test, ListTest::Contains);
    EXPECT_EQ(list.needle, "Start3");
    EXPECT_EQ(parsed_as<ExpectListCommand>("expect ads lacks \"show\"").test, ListTest::Lacks);
    // After count comes the text to look for, then a comparison and a number; contains and lacks
    // take the text alone.
    list = parsed_as<ExpectListCommand>("expect log count \"Ad\" >= 2");
    EXPECT_EQ(list.test, ListTest::Count);
    EXPECT_EQ(list.op, CompareOp::GreaterEqual);
    EXPECT_EQ(list.count, 2);

    EXPECT_EQ(parsed_as<ShowCommand>("events").list, ConsoleList::Events);
    // The spaces before the text are dropped, but those inside and after it are kept.
    EXPECT_EQ(parsed_as<EchoCommand>("echo  two  words ").text, "two  words ");
}

TEST(ConsoleParser, PathForms) {
    // #2 belongs to the root, and what follows is split into three steps: the member Slider, the
    // index 1 and the member value. An index is a step of its own.
    const ConsolePath p = parsed_as<GetCommand>("get Cutter#2.Slider[1].value").path;
    EXPECT_EQ(p.root, ConsolePath::Root::Name);
    EXPECT_EQ(p.name, "Cutter");
    EXPECT_EQ(p.ordinal, 2);
    // Fatal, because the lines below index into steps and would read past its end if it were
    // shorter.
    ASSERT_EQ(p.steps.size(), 3u);
    EXPECT_EQ(p.steps[0].member, "Slider");
    EXPECT_TRUE(p.steps[1].is_index);
    EXPECT_EQ(p.steps[1].index, 1u);
    EXPECT_EQ(p.steps[2].member, "value");

    ConsolePath t = parsed_as<GetCommand>("get tag:Wheat#12.active").path;
    EXPECT_EQ(t.root, ConsolePath::Root::Tag);
    EXPECT_EQ(t.name, "Wheat");
    EXPECT_EQ(t.ordinal, 12);
    EXPECT_EQ(parsed_as<GetCommand>("get tag:\"Water Tank\".layer").path.name, "Water Tank");

    // Slashes separate object names and quotes let a name hold spaces or brackets. The dot after
    // the last name ends the object path, which leaves .active as the one step.
    ConsolePath o = parsed_as<GetCommand>("get /Canvas/\"Pause Panel\"/\"Cube (1)\".active").path;
    EXPECT_EQ(o.root, ConsolePath::Root::Object);
    EXPECT_EQ(o.names, (std::vector<std::string>{"Canvas", "Pause Panel", "Cube (1)"}));
    EXPECT_EQ(o.steps.size(), 1u);

    ConsolePath k = parsed_as<GetCommand>("get pref.text.audio1").path;
    EXPECT_EQ(k.root, ConsolePath::Root::Pref);
    EXPECT_TRUE(k.pref_text);
    EXPECT_EQ(k.name, "audio1");
    EXPECT_EQ(parsed_as<GetCommand>("get pref.int.\"odd.key\"").path.name, "odd.key");
    // After pref.int. the rest is the key, dots included, so Number is not a member step.
    EXPECT_EQ(parsed_as<GetCommand>("get pref.int.Level.Number").path.name, "Level.Number");
}

TEST(ConsoleParser, BadLinesSayWhatIsWrong) {
    struct Case {
        // A std::string, because one case holds a zero byte that a C string would end at; that
        // case passes its length, 9, to keep the byte.
        std::string line;
        std::string error; // a part of the message
    };
    // Columns count from 1: in "frames 10 20" the second number starts at column 11. The last line
    // is 7 + 5000 = 5007 characters long, over the limit of 4096.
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
        // Only a part of the message is compared, so its other wording can change without breaking
        // a case.
        EXPECT_NE(p.error.find(c.error), std::string::npos) << c.line << "\n  got: " << p.error;
    }
}

} // namespace
} // namespace hb::engine
