// Bad input, one table: stored values of the wrong type, negative or huge; level numbers
// outside 1 to 15; scene references to objects the level set-up destroyed; console lines
// that are malformed, too long or binary; options without their value. Each runs the real
// binary on a store that already holds a player's progress, and has one outcome: the exit
// code, what is printed, and what the store holds afterwards. No case loses a stored value.
#include <sqlite3.h>

#include <map>
#include <variant>

#include "binary_run.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Matcher;
using Stored = std::map<std::string, std::variant<int, std::string>>;

// A player's progress, there before every case.
const Stored progress = {{"LevelUnlocked", 7}, {"LevelNumber", 3}, {"audio1", std::string("off")}, {"SoundOn", 2}};

// Takes its first map by value, so the caller's stays as it was, and lets the changes win where
// keys meet. Laying {LevelUnlocked: -1} over the progress turns 7 into -1 and keeps the other
// three entries. A change may also replace a number with a text under the same key, which is how
// values of the wrong type get into the store.
Stored with(Stored s, const Stored& changes) {
    for (const auto& [k, v] : changes)
        s[k] = v;
    return s;
}

// Writes through the game's own store class, so the file has the layout the game expects. The
// store is closed when the function returns, before the child process opens the file. A failed
// ASSERT leaves only this function, not the test that called it.
void write_store(const fs::path& file, const Stored& values) {
    std::string error;
    auto store = engine::SqlitePreferenceStore::open(file, error);
    ASSERT_TRUE(store) << error;
    for (const auto& [k, v] : values) {
        // The type held in the map decides the type stored: 7 goes in as an integer and "7" as
        // text. The wrong-type cases need that difference to survive on disk.
        if (const int* n = std::get_if<int>(&v))
            store->set_int(k, *n);
        else
            store->set_string(k, std::get<std::string>(v));
    }
}

// Reads the table with plain SQLite instead of the store class, because the store's typed getters
// would hide what is being checked: a text read as a number comes back as 0. The map returned
// keeps each value's stored type.
Stored read_store(const fs::path& file) {
    Stored out;
    sqlite3* db = nullptr;
    // Opened read-only, so a store file that has gone missing is reported as a failure instead of
    // being created empty.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // If the table is missing, stmt stays null, the loop is skipped and the result is empty, so
    // the comparison in the test fails.
    sqlite3_prepare_v2(db, "SELECT key, value FROM preference", -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        // SQLite owns this text and may release it at the next step, so it is copied into a string
        // at once.
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // SQLite keeps a type with each value, not just with the column, so it has to be asked row
        // by row.
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER)
            out[key] = sqlite3_column_int(stmt, 1);
        else
            out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    }
    // The statement goes before the connection, since sqlite3_close refuses to close while one is
    // still open. Both calls accept null.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Used for failure messages. Texts are quoted and numbers are not, so a value of the wrong type
// shows. Entries come in key order with capitals first: the progress prints as LevelNumber=3
// LevelUnlocked=7 SoundOn=2 audio1="off".
std::string describe(const Stored& s) {
    std::string out;
    for (const auto& [k, v] : s)
        out += k + "=" +
               (std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v))
                                               : "\"" + std::get<std::string>(v) + "\"") +
               " ";
    return out;
}

// One row of the table, filled in by position, so a new field or a changed order touches every
// row.
struct BadInput {
    const char* what;
    Stored seed;                   // written over the progress before the run
    std::vector<std::string> args; // "{store}" and "{dir}" stand for the store's path and the scratch directory
    std::string input;             // standard input: console lines
    // 0 when all the console lines ran and their expectations held, 2 when an option, a script or
    // a line was refused.
    int code;
    // A plain string turns into a matcher for exact equality, so "" demands that nothing at all
    // was printed on that stream.
    Matcher<std::string> out, err;
    Stored changes; // what the run itself writes: the store afterwards is progress + seed + changes
};

// Into the level scene as the game gets there (the level selection has run in this process).
const std::string to_level = "load LevelSelection\nframes 1\nload Level1\nframes 3\n";
// A prefix: the rows append the button and its property, as in "Level1.interactable".
const std::string buttons = "/Canvas/LevelScreen/Buttons/";

// The directory is passed in because a few expected messages contain its path. Those become
// matchers as the table is built, so placeholders in them could not be filled in later, as is done
// for the arguments.
std::vector<BadInput> bad_inputs(const std::string& dir) {
    // The arguments shared by the rows that feed console lines on standard input.
    const std::vector<std::string> run = {"--headless", "--prefs", "{store}"};
    // Positions in the expected messages count from 1. to_level is four lines, so the command
    // after it is <stdin>:5. In pref set audio1 "on the quote is column 17, which puts a byte
    // after the o at column 19. An argument number is that of the option, not of its value:
    // --autoplay after --headless, --prefs and the store is argument 4. level_Data counts from 0,
    // so level 5 keeps entry 4. The NUL row gives its length, because a string made from the bare
    // literal would end at that byte.
    return {
        // Stored values of the wrong type, negative or huge.
        {"LevelUnlocked below 0: only level 1 can be chosen, and the log says why",
         {{"LevelUnlocked", -1}},
         run,
         "load LevelSelection\nframes 2\nexpect " + buttons + "Level1.interactable == true\nexpect " + buttons +
             "Level2.interactable == false\nexpect log contains \"below 0; only level 1 is unlocked\"\n",
         0,
         "",
         "",
         {}},
        {"LevelUnlocked huge: every level can be chosen",
         {{"LevelUnlocked", 2147483647}},
         run,
         "load LevelSelection\nframes 2\nexpect " + buttons + "Level15.interactable == true\n",
         0,
         "",
         "",
         {}},
        {"LevelUnlocked stored as a string: it reads 0, only level 1 can be chosen",
         {{"LevelUnlocked", std::string("7")}},
         run,
         "load LevelSelection\nframes 2\nexpect " + buttons + "Level1.interactable == true\nexpect " + buttons +
             "Level2.interactable == false\n",
         0,
         "",
         "",
         {}},
        {"LevelNumber stored as a string: it reads 0, the level scene sets nothing up",
         {{"LevelNumber", std::string("3")}},
         run,
         to_level + "expect Cutter.LevelNum.text == \"Level 0\"\nexpect Cutter.level_Data[1] != none\nframes 600\n",
         0,
         "",
         "",
         {}},
        {"audio1 stored as an integer: it reads empty, the sound is on",
         {{"audio1", 5}},
         run,
         "load LevelSelection\nframes 2\nexpect soundd.checkaudio == false\nexpect listener.paused == false\n",
         0,
         "",
         "",
         {}},
        // Level numbers outside 1 to 15.
        {"LevelNumber 16 (after the last level's Next): labelled, nothing set up, no level's content destroyed",
         {{"LevelNumber", 16}},
         run,
         to_level + "expect Cutter.LevelNum.text == \"Level 16\"\nexpect Cutter.level_Data[0] != none\nexpect "
                    "Cutter.level_Data[14] != none\nframes 600\n",
         0,
         "",
         "",
         {}},
        {"LevelNumber 0",
         {{"LevelNumber", 0}},
         run,
         to_level + "expect Cutter.LevelNum.text == \"Level 0\"\nexpect Cutter.level_Data[14] != none\n",
         0,
         "",
         "",
         {}},
        {"LevelNumber negative",
         {{"LevelNumber", -4}},
         run,
         to_level + "expect Cutter.LevelNum.text == \"Level -4\"\nexpect Cutter.level_Data[14] != none\n",
         0,
         "",
         "",
         {}},
        {"LevelNumber huge",
         {{"LevelNumber", 2147483647}},
         run,
         to_level + "expect Cutter.LevelNum.text == \"Level 2147483647\"\nframes 60\n",
         0,
         "",
         "",
         {}},
        {"--autoplay past the last level",
         {},
         {"--headless", "--prefs", "{store}", "--autoplay", "3-16"},
         "",
         2,
         "",
         "haybrook: option --autoplay needs levels as A-B with 1 <= A <= B <= 15, not \"3-16\" (argument 4)\n",
         {}},
        {"--autoplay of level 0",
         {},
         {"--headless", "--prefs", "{store}", "--autoplay", "0"},
         "",
         2,
         "",
         "haybrook: option --autoplay needs levels as A-B with 1 <= A <= B <= 15, not \"0\" (argument 4)\n",
         {}},
        {"load of a build position past the end",
         {},
         run,
         "load #99\n",
         2,
         "",
         "<stdin>:1: load #99: the build list has 5 scenes\n",
         {}},
        // Scene references to destroyed objects: level 5 keeps its own content and destroys the rest.
        {"a reference to a destroyed object reads none, names nothing, and the game plays on",
         {{"LevelNumber", 5}},
         run,
         to_level + "expect Cutter.level_Data[1] == none\nexpect Cutter.level_Data[4] != none\nget "
                    "Cutter.level_Data[1].active\nframes 600\necho still playing\n",
         0,
         "Cutter.level_Data[1].active = nothing (Cutter.level_Data[1] is none)\nstill playing\n",
         "",
         {}},
        {"writing through a reference to a destroyed object is refused",
         {{"LevelNumber", 5}},
         run,
         to_level + "set Cutter.level_Data[1].active true\necho never\n",
         2,
         "",
         "<stdin>:5: set Cutter.level_Data[1].active: Cutter.level_Data[1] is none\n",
         {}},
        {"pressing a destroyed object is refused",
         {{"LevelNumber", 5}},
         run,
         to_level + "press Cutter.level_Data[1]\n",
         2,
         "",
         "<stdin>:5: press: Cutter.level_Data[1] is none\n",
         {}},
        // Console lines: what came before a bad line has run; the bad line and the rest do not.
        {"an unclosed quote",
         {},
         run,
         "pref set LevelUnlocked 8\npref set audio1 \"on\necho never\n",
         2,
         "",
         "<stdin>:2: pref: the quote opened at column 17 is not closed\n",
         {{"LevelUnlocked", 8}}},
        {"a line of 5000 bytes",
         {},
         run,
         "pref set SoundOn 1\necho " + std::string(5000, 'x') + "\npref set SoundOn 2\n",
         2,
         "",
         "<stdin>:2: the line is longer than 4096 bytes\n",
         {{"SoundOn", 1}}},
        {"a NUL byte",
         {},
         run,
         std::string("pref set audio1 \"o\0n\"\n", 21),
         2,
         "",
         "<stdin>:1: control byte 0x00 at column 19\n",
         {}},
        {"a control byte",
         {},
         run,
         "pref set audio1 \"o\x01n\"\n",
         2,
         "",
         "<stdin>:1: control byte 0x01 at column 19\n",
         {}},
        {"a DEL byte", {}, run, "echo \x7f\n", 2, "", "<stdin>:1: control byte 0x7F at column 6\n", {}},
        {"an integer past 32 bits",
         {},
         run,
         "pref set LevelNumber 2147483648\n",
         2,
         "",
         "<stdin>:1: pref set: \"2147483648\" is not a whole number or a quoted text (the store holds only those)\n",
         {}},
        {"a fraction for a stored key",
         {},
         run,
         "pref set LevelNumber 3.5\n",
         2,
         "",
         "<stdin>:1: pref set: \"3.5\" is not a whole number or a quoted text (the store holds only those)\n",
         {}},
        {"pref set without its value",
         {},
         run,
         "pref set LevelNumber\n",
         2,
         "",
         "<stdin>:1: pref: missing value (a whole number or \"text\")\n",
         {}},
        {"a negative frame count",
         {},
         run,
         "frames -1\n",
         2,
         "",
         "<stdin>:1: frames: \"-1\" is not a number of frames from 0 to 1000000\n",
         {}},
        {"an unknown command",
         {},
         run,
         "frobnicate\n",
         2,
         "",
         "<stdin>:1: unknown command \"frobnicate\" (help lists the commands)\n",
         {}},
        {"a Windows line end is not part of the line",
         {},
         run,
         "pref set LevelNumber 4\r\npref set audio1 \"on\"\r\n",
         0,
         "",
         "",
         {{"LevelNumber", 4}, {"audio1", std::string("on")}}},
        {"bytes that are not UTF-8 are kept as they are",
         {},
         run,
         "pref set audio1 \"caf\xC3\"\n",
         0,
         "",
         "",
         {{"audio1", std::string("caf\xC3")}}},
        {"a script file with a bad line runs none of its lines",
         {},
         {"--headless", "--prefs", "{store}", "--script", "{dir}/bad.hb"},
         "",
         2,
         "",
         dir + "/bad.hb:2: unknown command \"frobnicate\" (help lists the commands)\n",
         {}},
        {"a script that is a directory",
         {},
         {"--headless", "--prefs", "{store}", "--script", "{dir}"},
         "",
         2,
         "",
         "haybrook: cannot read the script \"" + dir + "\": Is a directory\n",
         {}},
        // Options without their value: refused before the store is opened.
        {"--prefs without its value",
         {},
         {"--headless", "--prefs"},
         "pref set LevelNumber 1\n",
         2,
         "",
         "haybrook: option --prefs needs a value (argument 2)\n",
         {}},
        {"--script followed by another option",
         {},
         {"--headless", "--script", "--prefs", "{store}"},
         "pref set LevelNumber 1\n",
         2,
         "",
         "haybrook: option --script needs a value (argument 2)\n",
         {}},
        {"--seed= with nothing after it",
         {},
         {"--headless", "--prefs", "{store}", "--seed="},
         "",
         2,
         "",
         "haybrook: option --seed needs a value (argument 4)\n",
         {}},
        {"--seed past 64 bits",
         {},
         {"--headless", "--prefs", "{store}", "--seed", "99999999999999999999"},
         "",
         2,
         "",
         "haybrook: option --seed needs a whole number from 0, not \"99999999999999999999\" (argument 4)\n",
         {}},
        {"--assets without its value",
         {},
         {"--headless", "--prefs", "{store}", "--assets"},
         "",
         2,
         "",
         "haybrook: option --assets needs a value (argument 4)\n",
         {}},
        {"--autoplay without its value",
         {},
         {"--prefs", "{store}", "--autoplay"},
         "",
         2,
         "",
         "haybrook: option --autoplay needs a value (argument 3)\n",
         {}},
    };
}

// For each row the test makes a new store from progress and seed, runs the binary on it to the
// end, then checks exit code, both output streams and the stored values. The checks are EXPECTs,
// so one bad row does not hide the others.
TEST(BadInput, EachHasOneOutcomeAndNoStoredValueIsLost) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path store = dir / "haybrook.db";
    // The first line is valid and would set LevelNumber to 9. The row that uses this file expects
    // the stored 3 to remain, since a script is checked as a whole before it runs, while lines on
    // standard input run one by one until the bad one.
    write_bytes(dir / "bad.hb", "pref set LevelNumber 9\nfrobnicate\n");
    // Works on its own copy of the argument and replaces every occurrence. The search begins again
    // at the start after each replacement, so it ends only as long as the paths themselves contain
    // no placeholder.
    auto expand = [&](std::string s) {
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"{store}", store.string()}, {"{dir}", dir.path().string()}})
            for (std::size_t at; (at = s.find(from)) != std::string::npos;)
                s.replace(at, from.size(), to);
        return s;
    };
    for (const BadInput& c : bad_inputs(dir.path().string())) {
        SCOPED_TRACE(c.what);
        // The rows share one directory, so without this, keys changed by one row would still be
        // there for the next. Removing a file that does not exist, as in the first round, is no
        // error.
        fs::remove(store);
        write_store(store, with(progress, c.seed));
        std::vector<std::string> args;
        // Only arguments are expanded. Console input goes to the binary byte for byte, which the
        // rows with control bytes and Windows line ends need.
        for (const std::string& a : c.args)
            args.push_back(expand(a));
        BinaryOutcome r = run_binary(dir.path(), args, c.input);
        EXPECT_EQ(r.code, c.code);
        EXPECT_THAT(r.out, c.out);
        EXPECT_THAT(r.err, c.err);
        // The order matters: the run's own changes lie over the seed, and the seed over the
        // progress. In the row with the 5000-byte line SoundOn starts at 2, the first command sets
        // 1, and the last one never runs, so 1 is expected.
        Stored expected = with(with(progress, c.seed), c.changes);
        // Read only after the process has ended, so this is what the next start of the game would
        // find.
        Stored now = read_store(store);
        // The comparison covers keys, values and types: a lost key, an extra one, or 3 turned into
        // "3" each fail it.
        EXPECT_TRUE(now == expected) << "stored: " << describe(now) << "\nexpected: " << describe(expected);
        // Nothing was made in the data directory when the store was given.
        EXPECT_FALSE(fs::exists(dir / "xdg"));
    }
}

} // namespace
} // namespace hb::test
