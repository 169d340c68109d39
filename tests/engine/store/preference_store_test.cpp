#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "engine/services/system_application.hpp"
#include "engine/store/memory_preference_store.hpp"
#include "engine/store/sqlite_analytics.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "engine/store/store_files.hpp"
#include "support/runtime_fixture.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

using engine::SqlitePreferenceStore;
namespace fs = std::filesystem;

std::unique_ptr<SqlitePreferenceStore> open_store(const fs::path& p) {
    std::string error;
    auto store = SqlitePreferenceStore::open(p, error);
    EXPECT_TRUE(store) << error;
    return store;
}

// What every preference store must do, as steps: writes, and reads with what they give.
struct Step {
    enum class Op { SetInt, SetString, ExpectInt, ExpectString } op;
    std::string key;
    int number = 0;
    std::string text;
};
Step set_int(std::string key, int v) {
    return {Step::Op::SetInt, std::move(key), v, {}};
}
Step set_string(std::string key, std::string v) {
    return {Step::Op::SetString, std::move(key), 0, std::move(v)};
}
Step expect_int(std::string key, int v) {
    return {Step::Op::ExpectInt, std::move(key), v, {}};
}
Step expect_string(std::string key, std::string v) {
    return {Step::Op::ExpectString, std::move(key), 0, std::move(v)};
}

struct ContractCase {
    const char* name;
    std::vector<Step> steps;
};

const std::string tricky_key = "it's \"LevelNumber\"; DROP TABLE preference; --";
const std::string unicode_value = "Blé d'été \xE2\x80\x94 \xE2\x98\x83 \xF0\x9F\x9A\x9C \"quoted\" 'single' \\ %s";

const std::vector<ContractCase> contract_cases = {
    {"a fresh store reads the defaults",
     {expect_int("LevelNumber", 0), expect_int("LevelUnlocked", 0), expect_string("audio1", ""),
      expect_string("LevelNumber", "")}},
    {"an integer is read back and replaced",
     {set_int("LevelNumber", 3), expect_int("LevelNumber", 3), set_int("LevelNumber", 16),
      expect_int("LevelNumber", 16)}},
    {"keys differ by case",
     {set_int("Sound", 1), expect_int("sound", 0), set_int("sound", 2), expect_int("Sound", 1), expect_int("sound", 2),
      expect_int("SOUND", 0)}},
    {"a string replaces an integer",
     {set_int("Truck", 2), set_string("Truck", "on"), expect_int("Truck", 0), expect_string("Truck", "on")}},
    {"an integer replaces a string",
     {set_string("audio1", "off"), set_int("audio1", 7), expect_string("audio1", ""), expect_int("audio1", 7)}},
    {"an empty string is a value, not a missing key",
     {set_int("audio1", 5), set_string("audio1", ""), expect_int("audio1", 0), expect_string("audio1", ""),
      set_int("audio1", 6), expect_int("audio1", 6)}},
    {"a string of digits stays a string",
     {set_string("one", "5"), expect_int("one", 0), expect_string("one", "5"), set_string("one", "007"),
      expect_string("one", "007")}},
    {"zero written over a value reads zero",
     {set_int("Simul", 1), set_int("Simul", 0), expect_int("Simul", 0), expect_string("Simul", "")}},
    {"extreme integers",
     {set_int("min", INT_MIN), set_int("max", INT_MAX), set_int("minus", -1), expect_int("min", INT_MIN),
      expect_int("max", INT_MAX), expect_int("minus", -1)}},
    {"quotes and unicode in keys and values",
     {set_string(tricky_key, unicode_value), set_int("Niveau \xC3\xA9t\xC3\xA9", 4),
      expect_string(tricky_key, unicode_value), expect_int("Niveau \xC3\xA9t\xC3\xA9", 4),
      expect_int("Niveau \xC3\x89T\xC3\x89", 0), expect_int("LevelNumber", 0)}},
    {"the empty key and a long value",
     {set_int("", 9), set_string("long", std::string(100000, 'w')), expect_int("", 9),
      expect_string("long", std::string(100000, 'w'))}},
};

enum class StoreKind { Memory, Sqlite, SqliteReopenedBeforeEachRead };
const char* kind_name(StoreKind k) {
    switch (k) {
    case StoreKind::Memory:
        return "Memory";
    case StoreKind::Sqlite:
        return "Sqlite";
    case StoreKind::SqliteReopenedBeforeEachRead:
        return "SqliteReopenedBeforeEachRead";
    }
    return "?";
}
void PrintTo(StoreKind k, std::ostream* os) {
    *os << kind_name(k);
}

class PreferenceStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    std::unique_ptr<PreferenceStore> make_store(const fs::path& p) {
        if (GetParam() == StoreKind::Memory) return std::make_unique<engine::MemoryPreferenceStore>();
        return open_store(p);
    }
    ScratchDir dir;
};

TEST_P(PreferenceStoreContract, Cases) {
    int n = 0;
    for (const ContractCase& c : contract_cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir / ("case" + std::to_string(n++) + ".db");
        std::unique_ptr<PreferenceStore> store = make_store(file);
        ASSERT_TRUE(store);
        for (const Step& step : c.steps) {
            SCOPED_TRACE("key \"" + step.key + "\"");
            bool read = step.op == Step::Op::ExpectInt || step.op == Step::Op::ExpectString;
            if (read && GetParam() == StoreKind::SqliteReopenedBeforeEachRead) {
                store.reset();
                store = make_store(file);
                ASSERT_TRUE(store);
            }
            switch (step.op) {
            case Step::Op::SetInt:
                store->set_int(step.key, step.number);
                break;
            case Step::Op::SetString:
                store->set_string(step.key, step.text);
                break;
            case Step::Op::ExpectInt:
                EXPECT_EQ(store->get_int(step.key), step.number);
                break;
            case Step::Op::ExpectString:
                EXPECT_EQ(store->get_string(step.key), step.text);
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllStores, PreferenceStoreContract,
                         ::testing::Values(StoreKind::Memory, StoreKind::Sqlite,
                                           StoreKind::SqliteReopenedBeforeEachRead),
                         [](const auto& info) { return kind_name(info.param); });

TEST(SqlitePreferenceStore, MissingFileIsCreatedWithItsDirectoriesAndNothingBeside) {
    ScratchDir dir;
    fs::path file = dir / "data/haybrook/haybrook.db";
    {
        auto store = open_store(file);
        ASSERT_TRUE(store);
        store->set_int("LevelUnlocked", 2);
    }
    EXPECT_EQ(ScratchDir::names_in(file.parent_path()), std::set<std::string>{"haybrook.db"});
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The marker sits in the file's header, big-endian at offset 68.
    std::string bytes = read_bytes(file);
    ASSERT_GE(bytes.size(), 72u);
    unsigned id = 0;
    for (int k = 68; k < 72; ++k)
        id = id << 8 | static_cast<unsigned char>(bytes[k]);
    EXPECT_EQ(id, static_cast<unsigned>(SqlitePreferenceStore::application_id));
    auto again = open_store(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_int("LevelUnlocked"), 2);
}

TEST(SqlitePreferenceStore, ParentThatIsAFileIsReported) {
    ScratchDir dir;
    write_bytes(dir / "data", "not a directory");
    std::string error;
    EXPECT_FALSE(SqlitePreferenceStore::open(dir / "data/haybrook.db", error));
    EXPECT_THAT(error,
                ::testing::StartsWith((dir / "data/haybrook.db").string() + ": cannot create the data directory"));
    EXPECT_EQ(read_bytes(dir / "data"), "not a directory");
}

// Files that are not a store the game can use: each is refused by both services with its
// path and left exactly as it was, with nothing added beside it.
struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* what;
};

void make_store_with_keys(const fs::path& p, int keys) {
    auto store = open_store(p);
    ASSERT_TRUE(store);
    for (int k = 0; k < keys; ++k)
        store->set_string("key" + std::to_string(k), std::string(200, 'a' + k % 26));
}

// A store as the game wrote it before values had checksums (layout 1): ten keys, integers
// and strings (the empty one, a quoted one), and two events.
const fs::path layout1_fixture = fs::path(__FILE__).parent_path() / "fixtures" / "layout1_store.db";

void cut_to(const fs::path& p, std::uintmax_t size) {
    fs::resize_file(p, size);
}

const std::vector<BadFile> bad_files = {
    {"zero-length file", [](const fs::path& p) { write_bytes(p, ""); }, "not a preference store (the file is empty)"},
    {"short text file", [](const fs::path& p) { write_bytes(p, "LevelNumber=3\n"); },
     "not a preference store (not an SQLite database)"},
    {"long text file", [](const fs::path& p) { write_bytes(p, std::string(5000, 'x') + "\n"); },
     "not a preference store (not an SQLite database)"},
    {"another program's SQLite database",
     [](const fs::path& p) {
         run_sql(p, "CREATE TABLE settings (name TEXT, value TEXT); INSERT INTO settings VALUES ('a', 'b');");
     },
     "not a preference store (an SQLite database of another program)"},
    {"another database with a table named like ours",
     [](const fs::path& p) { run_sql(p, "CREATE TABLE preference (key TEXT PRIMARY KEY, value);"); },
     "not a preference store (an SQLite database of another program)"},
    {"store truncated to half",
     [](const fs::path& p) {
         make_store_with_keys(p, 200);
         cut_to(p, fs::file_size(p) / 2);
     },
     "damaged preference store"},
    {"store cut to its first page",
     [](const fs::path& p) {
         make_store_with_keys(p, 200);
         cut_to(p, 4096);
     },
     "damaged preference store"},
    {"store cut inside its header",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         cut_to(p, 60);
     },
     "not a preference store (not an SQLite database)"},
    {"store with a garbled page",
     [](const fs::path& p) {
         make_store_with_keys(p, 200);
         std::string bytes = read_bytes(p);
         for (std::size_t k = 3 * 4096; k < 3 * 4096 + 600 && k < bytes.size(); ++k)
             bytes[k] = '\xA5';
         write_bytes(p, bytes);
     },
     "damaged preference store"},
    {"store of a newer version",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "PRAGMA user_version = 4;");
     },
     "preference store of a newer version of the game (layout 4)"},
    // Objects another program added: a trigger runs inside the game's own saves (this one
    // deleted every key on the next save, and the save reported success).
    {"store with a trigger",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "CREATE TRIGGER wipe AFTER INSERT ON preference BEGIN DELETE FROM preference; END;");
     },
     "preference store changed by another program (it holds the trigger \"wipe\", which the game does not make)"},
    {"store with a view",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "CREATE VIEW keys AS SELECT key FROM preference;");
     },
     "preference store changed by another program (it holds the view \"keys\", which the game does not make)"},
    {"store with an index of its own",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "CREATE INDEX by_value ON preference (value);");
     },
     "preference store changed by another program (it holds the index \"by_value\", which the game does not make)"},
    {"store with another table",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "CREATE TABLE notes (text);");
     },
     "preference store changed by another program (it holds the table \"notes\", which the game does not make)"},
    {"store whose event table was made again otherwise",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "DROP TABLE analytics_event; CREATE TABLE analytics_event (id INTEGER PRIMARY KEY, name, time_ms);");
     },
     "preference store changed by another program (its table \"analytics_event\" is not as the game makes it)"},
    {"store of the old layout that claims the checksummed one",
     [](const fs::path& p) {
         write_bytes(p, read_bytes(layout1_fixture));
         run_sql(p, "PRAGMA user_version = 2;");
     },
     "preference store changed by another program (its table \"preference\" is not as the game makes it)"},
    // LevelUnlocked 9 read 11: the value's checksum fails.
    {"store with a bit flipped inside a value",
     [](const fs::path& p) {
         {
             auto store = open_store(p);
             ASSERT_TRUE(store);
             store->set_int("LevelNumber", 3);
             store->set_int("LevelUnlocked", 9);
         }
         change_stored_value(p, "LevelUnlocked", 9, 11);
     },
     "damaged preference store (the stored value of \"LevelUnlocked\" fails its checksum)"},
    // An event changed as a flipped bit would change it, its checksum left as it was.
    {"store with an event changed",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         std::string error;
         auto sink = engine::SqliteAnalytics::open(p, error);
         ASSERT_TRUE(sink) << error;
         sink->custom_event("Start2");
         sink->custom_event("Start3");
         sink.reset();
         run_sql(p, "UPDATE analytics_event SET name = 'Start9' WHERE id = 2;");
     },
     "damaged preference store (the event number 2 (\"Start9\") fails its checksum)"},
    {"store without its event table",
     [](const fs::path& p) {
         make_store_with_keys(p, 1);
         run_sql(p, "DROP TABLE analytics_event;");
     },
     "damaged preference store (no such table: analytics_event)"},
};

TEST(SqlitePreferenceStore, BadFilesAreReportedAndLeftUntouched) {
    for (const BadFile& bad : bad_files) {
        SCOPED_TRACE(bad.name);
        ScratchDir dir;
        fs::path file = dir / "haybrook.db";
        bad.make(file);
        const std::string before = read_bytes(file);
        const std::set<std::string> names = dir.names();
        std::string store_error, analytics_error;
        EXPECT_FALSE(SqlitePreferenceStore::open(file, store_error));
        EXPECT_FALSE(engine::SqliteAnalytics::open(file, analytics_error));
        for (const std::string& error : {store_error, analytics_error}) {
            EXPECT_THAT(error, ::testing::StartsWith(file.string() + ": "));
            EXPECT_THAT(error, ::testing::HasSubstr(bad.what));
        }
        EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
        EXPECT_EQ(dir.names(), names);
    }
}

TEST(SqlitePreferenceStore, DirectoryInPlaceOfTheFileIsReported) {
    ScratchDir dir;
    fs::create_directory(dir / "haybrook.db");
    std::string error;
    EXPECT_FALSE(SqlitePreferenceStore::open(dir / "haybrook.db", error));
    EXPECT_EQ(error, (dir / "haybrook.db").string() + ": not a preference store (not a regular file)");
    EXPECT_TRUE(fs::is_directory(dir / "haybrook.db"));
}

// A child process writes and is killed with SIGKILL; the parent reopens the store.
template <class Child> int run_child_until_killed(Child child) {
    pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(3); // the child was meant to be killed, not to finish
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST(SqlitePreferenceStore, WriteThatReturnedSurvivesSigkill) {
    HB_SKIP_ON_WEB(kills_a_writer);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    int status = run_child_until_killed([&] {
        std::string error;
        auto store = SqlitePreferenceStore::open(file, error);
        if (!store) ::_exit(2);
        store->set_int("LevelUnlocked", 7);
        store->set_string("audio1", "off");
        ::kill(::getpid(), SIGKILL);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    auto store = open_store(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_int("LevelUnlocked"), 7);
    EXPECT_EQ(store->get_string("audio1"), "off");
}

TEST(SqlitePreferenceStore, KillInTheMiddleOfWritesKeepsEveryWriteThatReturned) {
    HB_SKIP_ON_WEB(kills_a_writer);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    ASSERT_TRUE(open_store(file));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string error;
        auto store = SqlitePreferenceStore::open(file, error);
        if (!store) ::_exit(2);
        // Tells the parent each number once both of its writes have returned.
        for (int n = 1;; ++n) {
            store->set_int("Counter", n);
            store->set_string("Last", std::to_string(n));
            if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);
        }
    }
    ::close(fds[1]);
    int n = 0, returned = 0;
    while (returned < 30 && ::read(fds[0], &n, sizeof n) == sizeof n)
        returned = n;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &n, sizeof n) == sizeof n)
        returned = n;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(returned, 30);

    auto store = open_store(file);
    ASSERT_TRUE(store);
    int counter = store->get_int("Counter");
    int last = std::stoi(store->get_string("Last"));
    EXPECT_TRUE(counter == returned || counter == returned + 1) << counter << " after " << returned;
    EXPECT_TRUE(last == counter || last == counter - 1) << last << " with counter " << counter;
    // A kill between a commit and the journal's removal can leave a spent journal beside the
    // store; SQLite ignores it, and the store opens and reads as committed.
    std::set<std::string> names = dir.names();
    names.erase("haybrook.db-journal");
    EXPECT_EQ(names, std::set<std::string>{"haybrook.db"});
}

TEST(SqlitePreferenceStore, TransactionCutOffByAKillIsRolledBackOnOpen) {
    HB_SKIP_ON_WEB(kills_a_writer);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    {
        auto store = open_store(file);
        ASSERT_TRUE(store);
        store->set_int("LevelUnlocked", 3);
    }
    const std::string committed = read_bytes(file);
    ASSERT_NO_FATAL_FAILURE(leave_hot_journal(file));
    ASSERT_FALSE(read_bytes(file) == committed) << "the child's transaction never reached the file";

    auto store = open_store(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_int("LevelUnlocked"), 3);
    EXPECT_EQ(store->get_string("bulk1"), "");
    EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});
}

// A write that fails after opening (here: the table removed behind the store's back) is
// reported with the path and the key, in the debug log and on standard error.
class SqlitePreferenceStoreFailure : public RuntimeFixture {};

TEST_F(SqlitePreferenceStoreFailure, FailedWriteAndReadAreReported) {
    HB_SKIP_ON_WEB(captures_stderr);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    auto store = open_store(file);
    ASSERT_TRUE(store);
    store->set_int("LevelNumber", 4);
    run_sql(file, "DROP TABLE preference;");

    ::testing::internal::CaptureStderr();
    store->set_int("LevelUnlocked", 5);
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string expected = file.string() +
                                 ": could not save \"LevelUnlocked\" (no such table: preference); the file keeps what it "
                                 "held before this save";
    EXPECT_EQ(store->last_error(), expected);
    EXPECT_EQ(err, expected + "\n");
    ASSERT_FALSE(rt->log_lines().empty());
    EXPECT_EQ(rt->log_lines().back(), expected);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->get_int("LevelNumber"), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->last_error(), file.string() +
                                       ": could not read \"LevelNumber\" (no such table: preference); it is not saved "
                                       "again until the game starts again, so its stored value is kept");
}

TEST(SqlitePreferenceStore, OutOfRangeStoredIntegerReadsZeroAndIsReported) {
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    // In the checksummed layout such a value fails its checksum; a store of the old layout,
    // not yet written in this run, has none.
    write_bytes(file, read_bytes(layout1_fixture));
    auto store = open_store(file);
    ASSERT_TRUE(store);
    // The table refuses such a value; a hand-edited file could still carry one.
    run_sql(file, "PRAGMA ignore_check_constraints = ON; UPDATE preference SET value = 4294967296 WHERE key = 'LevelNumber';");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->get_int("LevelNumber"), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->last_error(),
              file.string() + ": the stored value of \"LevelNumber\" is out of range (4294967296), read as 0");
}

// The key index of the preference table, damaged one bit at a time over every byte of its
// page that is in use: each damaged file is refused at the start as damaged (and left as it
// was), or it opens, every key reads its own value and a write of each keeps one row per
// key. SQLite's quick check does not compare the index with the table: such a file opened,
// keys that were there read 0, one key gave another's value, and a write left a key twice.
TEST(SqlitePreferenceStore, ADamagedKeyIndexIsRefusedOrReadsRight) {
    ScratchDir dir;
    const fs::path good = dir / "good.db", file = dir / "haybrook.db";
    const std::vector<std::pair<std::string, int>> keys = {{"LevelNumber", 3}, {"LevelUnlocked", 10}, {"Simul", 1},
                                                           {"Sound", 1},       {"sound", 2},          {"SoundOn", 2},
                                                           {"one", 1},         {"Truck", 4},          {"audio1", 0}};
    {
        auto store = open_store(good);
        ASSERT_TRUE(store);
        for (const auto& [key, value] : keys)
            store->set_int(key, value);
    }
    const long long page_size = query_int(good, "PRAGMA page_size");
    const long long root =
        query_int(good, "SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_preference_1'");
    const std::string bytes = read_bytes(good);
    ASSERT_GE(root, 2);
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(root * page_size));
    const std::size_t page = static_cast<std::size_t>((root - 1) * page_size);
    auto byte = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[page + at])); };
    ASSERT_EQ(byte(0), 0x0Au) << "the key index is one leaf page";
    const std::size_t cells = byte(3) << 8 | byte(4), content = byte(5) << 8 | byte(6);
    ASSERT_EQ(cells, keys.size());
    std::vector<std::size_t> in_use; // the page header, its cell pointers, and the cells
    for (std::size_t at = 0; at < 8 + 2 * cells; ++at)
        in_use.push_back(at);
    for (std::size_t at = content; at < static_cast<std::size_t>(page_size); ++at)
        in_use.push_back(at);

    int refused = 0, opened = 0;
    std::vector<std::string> faults;
    for (std::size_t at : in_use) {
        for (int bit = 0; bit < 8; ++bit) {
            const std::string where = "byte " + std::to_string(at) + " bit " + std::to_string(bit) + ": ";
            std::string damaged = bytes;
            damaged[page + at] = static_cast<char>(damaged[page + at] ^ (1 << bit));
            write_bytes(file, damaged);
            std::string error;
            auto store = SqlitePreferenceStore::open(file, error);
            if (!store) {
                ++refused;
                if (error.rfind(file.string() + ": damaged preference store (", 0) != 0)
                    faults.push_back(where + "refused with " + error);
                if (read_bytes(file) != damaged) faults.push_back(where + "the refused file was changed");
                continue;
            }
            ++opened;
            for (const auto& [key, value] : keys) {
                int got = store->get_int(key);
                if (got != value)
                    faults.push_back(where + "\"" + key + "\" read " + std::to_string(got) + ", not " +
                                     std::to_string(value));
                store->set_int(key, value + 100);
            }
            store.reset();
            long long rows = query_int(file, "SELECT count(*) FROM preference");
            long long distinct = query_int(file, "SELECT count(DISTINCT key) FROM preference");
            if (rows != static_cast<long long>(keys.size()) || distinct != rows)
                faults.push_back(where + "after a write of each key the table holds " + std::to_string(rows) +
                                 " rows of " + std::to_string(distinct) + " keys");
        }
    }
    std::string first;
    for (std::size_t n = 0; n < faults.size() && n < 8; ++n)
        first += "\n  " + faults[n];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << refused + opened << " damaged files:" << first;
    EXPECT_GT(refused, 0);
}

// A failed read is not a value: the key's writes are refused for the rest of the run, so the
// stored progress stays as it was, whatever the game derived from the read's 0.
TEST_F(SqlitePreferenceStoreFailure, AReadThatFailsKeepsTheStoredValueForTheRun) {
    HB_SKIP_ON_WEB(locks_the_file);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    {
        auto store = open_store(file);
        ASSERT_TRUE(store);
        store->set_int("LevelUnlocked", 10);
        store->set_int("LevelNumber", 2);
    }
    auto store = open_store(file);
    ASSERT_TRUE(store);
    HeldLock lock; // another program, holding the file locked past every wait
    lock.take(file, "BEGIN EXCLUSIVE");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store->get_int("LevelUnlocked"), 0);
    lock.release();
    const std::string read_failed = file.string() +
                                    ": could not read \"LevelUnlocked\" (database is locked); it is not saved again "
                                    "until the game starts again, so its stored value is kept";
    EXPECT_EQ(store->last_error(), read_failed);

    // Level 3 completed on the 0 read: the unlock is refused; other keys are saved.
    store->set_int("LevelUnlocked", 3);
    const std::string refused = file.string() +
                                ": did not save \"LevelUnlocked\" (its stored value could not be read in this run); "
                                "the stored value is kept until the game starts again";
    EXPECT_EQ(store->last_error(), refused);
    store->set_int("LevelNumber", 3);
    // The key reads again once the lock is gone, but the game may still hold the failed
    // read's 0: its writes stay refused for the run.
    EXPECT_EQ(store->get_int("LevelUnlocked"), 10);
    store->set_int("LevelUnlocked", 11);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), read_failed + "\n" + refused + "\n" + refused + "\n");
    EXPECT_EQ(std::vector<std::string>(rt->log_lines().end() - 3, rt->log_lines().end()),
              (std::vector<std::string>{read_failed, refused, refused}));
    EXPECT_EQ(store->unreadable_keys(), (std::set<std::string, std::less<>>{"LevelUnlocked"}));
    EXPECT_EQ(query_int(file, "SELECT value FROM preference WHERE key = 'LevelUnlocked'"), 10);
    EXPECT_EQ(query_int(file, "SELECT value FROM preference WHERE key = 'LevelNumber'"), 3);

    // The next run reads and saves it again.
    store.reset();
    store = open_store(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_int("LevelUnlocked"), 10);
    store->set_int("LevelUnlocked", 11);
    EXPECT_EQ(store->get_int("LevelUnlocked"), 11);
    EXPECT_EQ(store->last_error(), "");
}

// Another process holds the file locked for a while, then lets go.
class LockForAWhile {
public:
    LockForAWhile(const fs::path& file, std::chrono::milliseconds hold) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            sqlite3* db = nullptr;
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(3);
            std::this_thread::sleep_for(hold);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        locked_ = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }
    ~LockForAWhile() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
    }
    bool locked() const { return locked_; }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

// A lock held longer than one wait but shorter than all of them: the read and the write wait
// it out, as often as they may, and succeed.
TEST(SqlitePreferenceStore, ALockLongerThanOneWaitIsWaitedOut) {
    HB_SKIP_ON_WEB(locks_the_file);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    auto store = open_store(file);
    ASSERT_TRUE(store);
    store->set_int("LevelUnlocked", 10);
    const auto hold = std::chrono::milliseconds(SqlitePreferenceStore::busy_timeout_ms * 5 / 4);
    static_assert(SqlitePreferenceStore::busy_attempts >= 2);
    {
        LockForAWhile lock(file, hold);
        ASSERT_TRUE(lock.locked());
        EXPECT_EQ(store->get_int("LevelUnlocked"), 10);
    }
    {
        LockForAWhile lock(file, hold);
        ASSERT_TRUE(lock.locked());
        store->set_int("LevelUnlocked", 11);
    }
    EXPECT_EQ(store->last_error(), "");
    EXPECT_EQ(store->get_int("LevelUnlocked"), 11);
    EXPECT_TRUE(store->unreadable_keys().empty());
}

// One copy of the game at a time: a second store on the file is refused while the first is
// open (the game's own event sink shares it), and opens once the first is closed.
TEST(SqlitePreferenceStore, ASecondCopyIsRefusedWhileTheFirstHasTheFile) {
    HB_SKIP_ON_WEB(locks_the_file);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    auto first = open_store(file);
    ASSERT_TRUE(first);
    first->set_int("LevelUnlocked", 4);
    std::string error;
    auto sink = engine::SqliteAnalytics::open(file, error);
    EXPECT_TRUE(sink) << error;
    engine::StoreProblem problem = engine::StoreProblem::None;
    EXPECT_FALSE(SqlitePreferenceStore::open(file, error, &problem));
    EXPECT_EQ(error, file.string() + ": preference store already in use by another copy of the game");
    EXPECT_EQ(problem, engine::StoreProblem::OtherCopy);
    EXPECT_EQ(first->get_int("LevelUnlocked"), 4);
    first->set_int("LevelUnlocked", 5);
    EXPECT_EQ(first->last_error(), "");
    first.reset();
    auto second = open_store(file);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->get_int("LevelUnlocked"), 5);
}

// A program the game starts (the opener of an address, through the game's own spawn) may
// outlive the game. It must not take the copy lock with it: the next start of the game would
// be refused as "already in use by another copy" for as long as that program ran.
TEST(SqlitePreferenceStore, AProgramTheGameStartedDoesNotKeepTheStoreFromTheNextStart) {
    HB_SKIP_ON_WEB(kills_a_writer);
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db", opener = dir / "opener", pid_file = dir / "opener.pid";
    // Says who it is, then stays on as the program that replaced it, as an opener may.
    write_bytes(opener, "#!/bin/sh\necho $$ > \"$1\"\nexec sleep 30\n");
    fs::permissions(opener, fs::perms::owner_all);
    auto store = open_store(file);
    ASSERT_TRUE(store);
    store->set_int("LevelUnlocked", 6);
    engine::SystemApplication app;
    app.opener = opener.string();
    ASSERT_TRUE(app.open(pid_file.string()));
    pid_t pid = 0;
    for (int wait = 0; wait < 1000 && pid <= 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::string said = read_bytes(pid_file);
        if (!said.empty() && said.back() == '\n') pid = static_cast<pid_t>(std::atoi(said.c_str()));
    }
    ASSERT_GT(pid, 0) << "the opener did not start";
    struct EndOnExit { // the game's own reaper collects it
        pid_t pid;
        ~EndOnExit() { ::kill(pid, SIGKILL); }
    } end{pid};

    store.reset(); // the game ends; the program it started runs on
    ASSERT_EQ(::kill(pid, 0), 0) << "the opener ended too soon to show anything";
    std::string error;
    engine::StoreProblem problem = engine::StoreProblem::None;
    auto next = SqlitePreferenceStore::open(file, error, &problem);
    ASSERT_TRUE(next) << error;
    EXPECT_EQ(problem, engine::StoreProblem::None);
    EXPECT_EQ(next->get_int("LevelUnlocked"), 6);
}

// What a store holds, in order, read with a plain connection: each key with its type and
// value, or (`events`) each event.
std::string contents_of(const fs::path& file, bool events = false) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "(cannot open)";
    for (const char* sql : {events ? "SELECT id, name, time_ms FROM analytics_event ORDER BY id"
                                   : "SELECT key, typeof(value), value FROM preference ORDER BY key"}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            out += "(cannot read)";
            continue;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                out += text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt, c)) : "NULL";
                out += c == 2 ? "\n" : "|";
            }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// A store written before values had checksums opens and reads as it is, and a run that only
// reads leaves it so; the first write gives every key its checksum, in the checksummed
// layout, with no key lost, and the store then opens as any other.
TEST(SqlitePreferenceStore, AStoreOfTheOldLayoutIsReadAndGivenItsChecksumsOnTheFirstWrite) {
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    write_bytes(file, read_bytes(layout1_fixture));
    const std::string before = read_bytes(file), held = contents_of(file);
    ASSERT_EQ(query_int(file, "PRAGMA user_version"), 1);
    ASSERT_EQ(query_int(file, "SELECT count(*) FROM preference"), 10);
    {
        auto store = open_store(file);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->get_int("LevelUnlocked"), 9);
        EXPECT_EQ(store->get_string("one"), "5");
        EXPECT_EQ(store->get_int("Min"), INT_MIN);
    }
    EXPECT_TRUE(read_bytes(file) == before) << "a run that only read changed the file";
    {
        auto store = open_store(file);
        ASSERT_TRUE(store);
        store->set_int("LevelNumber", 3);
        EXPECT_EQ(store->last_error(), "");
        EXPECT_EQ(store->get_int("LevelNumber"), 3);
        EXPECT_EQ(store->get_int("LevelUnlocked"), 9);
    }
    EXPECT_EQ(query_int(file, "PRAGMA user_version"), SqlitePreferenceStore::schema_version);
    std::string expected = held;
    const std::string old_row = "LevelNumber|integer|2\n";
    ASSERT_NE(expected.find(old_row), std::string::npos);
    expected.replace(expected.find(old_row), old_row.size(), "LevelNumber|integer|3\n");
    EXPECT_EQ(contents_of(file), expected);
    EXPECT_EQ(query_int(file, "SELECT count(*) FROM preference WHERE checksum IS NULL"), 0);
    EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});

    auto store = open_store(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->get_string("audio1"), "off");
    EXPECT_EQ(store->get_string("it's \"LevelNumber\"; DROP TABLE preference; --"), "Bl\xC3\xA9 d'\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(store->get_int("Min"), INT_MIN);
}

// Random single-bit damage to the values of a store of the game's keys and events, in the file
// and in a crash's journal beside it. A damaged file is refused as it is, or it opens and holds
// exactly the keys and values that were committed (the flip fell where no value is kept).
// Before values had checksums, 185 of 250 flips in the file and 131 of 250 in the journal
// opened with other contents. Flips among the events: RandomBitFlipsNeverOpenWithOtherEvents.
TEST(SqlitePreferenceStore, RandomBitFlipsNeverOpenWithOtherContents) {
    HB_SKIP_ON_WEB(kills_a_writer);
    ScratchDir dir;
    const fs::path good = dir / "good.db", file = dir / "haybrook.db", journal = dir / "haybrook.db-journal";
    {
        auto store = open_store(good);
        ASSERT_TRUE(store);
        const std::pair<const char*, int> keys[] = {{"LevelNumber", 3}, {"LevelUnlocked", 9}, {"Simul", 1},
                                                    {"Sound", 1},       {"sound", 2},         {"SoundOn", 2}};
        for (const auto& [key, value] : keys)
            store->set_int(key, value);
        store->set_string("audio1", "off");
        store->set_string("one", "5");
        std::string error;
        auto sink = engine::SqliteAnalytics::open(good, error);
        ASSERT_TRUE(sink) << error;
        for (int level = 1; level <= 9; ++level) {
            sink->custom_event("Start" + std::to_string(level));
            sink->custom_event("Complete" + std::to_string(level));
        }
    }
    const std::string committed = contents_of(good), events = contents_of(good, true), file_bytes = read_bytes(good);
    write_bytes(file, file_bytes);
    ASSERT_NO_FATAL_FAILURE(leave_hot_journal(file));
    const std::string crashed_bytes = read_bytes(file), journal_bytes = read_bytes(journal);
    // The flips fall where the values are: the cells of the preference table's page, in the
    // file and in the journal's copy of that page (after its page number; records follow the
    // journal's first sector).
    const std::size_t page_size = static_cast<std::size_t>(query_int(good, "PRAGMA page_size"));
    const std::size_t root =
        static_cast<std::size_t>(query_int(good, "SELECT rootpage FROM sqlite_schema WHERE name = 'preference'"));
    const std::size_t page = (root - 1) * page_size;
    ASSERT_EQ(static_cast<unsigned char>(file_bytes[page]), 0x0Du) << "the preference table is one leaf page";
    const std::size_t content =
        static_cast<unsigned char>(file_bytes[page + 5]) << 8 | static_cast<unsigned char>(file_bytes[page + 6]);
    std::size_t record = std::string::npos;
    for (std::size_t at = 512; at + 4 + page_size <= journal_bytes.size(); at += 4 + page_size + 4) {
        std::size_t number = 0;
        for (int k = 0; k < 4; ++k)
            number = number << 8 | static_cast<unsigned char>(journal_bytes[at + k]);
        if (number == root) record = at + 4;
    }
    ASSERT_NE(record, std::string::npos) << "the journal holds no copy of the preference page";

    std::mt19937 rng(18);
    const int flips = 250;
    struct Count {
        int refused = 0, same = 0, changed = 0, events_changed = 0;
    } in_file, in_journal;
    std::vector<std::string> faults;
    // `damaged`: the file as it was before the open, when nothing may change it.
    auto open_and_compare = [&](Count& count, const std::string& where, const std::string* damaged) {
        std::string error;
        auto store = SqlitePreferenceStore::open(file, error);
        if (!store) {
            ++count.refused;
            if (damaged && read_bytes(file) != *damaged) faults.push_back(where + ": the refused file was changed");
            return;
        }
        store.reset();
        if (contents_of(file) == committed) {
            ++count.same;
        } else {
            ++count.changed;
            faults.push_back(where + ": opened with other keys or values");
        }
        if (contents_of(file, true) != events) ++count.events_changed;
    };
    for (int n = 0; n < flips; ++n) {
        std::string damaged = file_bytes;
        const std::size_t at = page + std::uniform_int_distribution<std::size_t>(content, page_size - 1)(rng);
        const int bit = std::uniform_int_distribution<int>(0, 7)(rng);
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        fs::remove(journal);
        write_bytes(file, damaged);
        open_and_compare(in_file, "file byte " + std::to_string(at) + " bit " + std::to_string(bit), &damaged);
    }
    for (int n = 0; n < flips; ++n) {
        std::string damaged = journal_bytes;
        const std::size_t at = record + std::uniform_int_distribution<std::size_t>(content, page_size - 1)(rng);
        const int bit = std::uniform_int_distribution<int>(0, 7)(rng);
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
        write_bytes(file, crashed_bytes);
        write_bytes(journal, damaged);
        // SQLite's own recovery writes the file (the journal is rolled back): not kept as it was.
        open_and_compare(in_journal, "journal byte " + std::to_string(at) + " bit " + std::to_string(bit), nullptr);
    }
    for (const auto& [name, c] : {std::pair{"file", in_file}, std::pair{"journal", in_journal}})
        std::printf("%d bit flips in the %s: %d refused, %d opened as committed, %d with other keys or values; %d "
                    "with an event changed\n",
                    flips, name, c.refused, c.same, c.changed, c.events_changed);
    std::string first;
    for (std::size_t n = 0; n < faults.size() && n < 8; ++n)
        first += "\n  " + faults[n];
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << first;
    EXPECT_GT(in_file.refused, 0);
    EXPECT_GT(in_journal.refused + in_journal.same, 0);
}

// Stores written by older games: layout 1 (no checksums) and layout 2 (made by the game when
// only the values had theirs; events are the autopilot's level starts). Either opens and reads
// as it is; the first write of a run, an event's or a value's, brings the whole file to the
// current layout, every key and every event kept (number, name and time) with its checksum,
// and the other service of the run then writes on the file as it became.
TEST(SqlitePreferenceStore, AnOlderStoreKeepsEveryKeyAndEventWhenItsFirstWriteGivesItsChecksums) {
    const fs::path layout2_fixture = layout1_fixture.parent_path() / "layout2_store.db";
    struct Case {
        const char* name;
        const fs::path* fixture;
        int layout;
        bool event_first;
    };
    for (const Case& c : {Case{"layout 1, an event first", &layout1_fixture, 1, true},
                          Case{"layout 1, a value first", &layout1_fixture, 1, false},
                          Case{"layout 2, an event first", &layout2_fixture, 2, true},
                          Case{"layout 2, a value first", &layout2_fixture, 2, false}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir / "haybrook.db";
        write_bytes(file, read_bytes(*c.fixture));
        ASSERT_EQ(query_int(file, "PRAGMA user_version"), c.layout);
        const std::string keys = contents_of(file), events = contents_of(file, true);
        const long long event_count = query_int(file, "SELECT count(*) FROM analytics_event");
        ASSERT_GE(event_count, 2);
        {
            std::string error;
            auto store = SqlitePreferenceStore::open(file, error);
            ASSERT_TRUE(store) << error;
            auto sink = engine::SqliteAnalytics::open(file, error);
            ASSERT_TRUE(sink) << error;
            if (c.event_first) {
                sink->custom_event("Start7");
                store->set_string("volume", "8");
            } else {
                store->set_string("volume", "8");
                sink->custom_event("Start7");
            }
            EXPECT_EQ(store->last_error(), "");
            EXPECT_EQ(sink->last_error(), "");
        }
        EXPECT_EQ(query_int(file, "PRAGMA user_version"), SqlitePreferenceStore::schema_version);
        std::string expected_keys = keys + "volume|text|8\n"; // the last key in order
        EXPECT_EQ(contents_of(file), expected_keys);
        const std::string now = contents_of(file, true);
        EXPECT_EQ(now.substr(0, events.size()), events) << "an event of the older store was lost or changed";
        EXPECT_THAT(now.substr(events.size()), ::testing::StartsWith(std::to_string(event_count + 1) + "|Start7|"));
        EXPECT_EQ(query_int(file, "SELECT count(*) FROM analytics_event"), event_count + 1);
        EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});

        std::string error;
        auto again = SqlitePreferenceStore::open(file, error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(again->get_string("volume"), "8");
        EXPECT_TRUE(engine::SqliteAnalytics::open(file, error)) << error;
    }
}

// Random single-bit damage among the events of a store of the game's keys and a season's
// events (the cells of the events' page), and anywhere in the file. A damaged file is refused
// as it is, or it opens with exactly the keys and events that were committed. Before events
// had checksums, 6 of 250 flips anywhere in the file opened with an event changed.
TEST(SqlitePreferenceStore, RandomBitFlipsNeverOpenWithOtherEvents) {
    ScratchDir dir;
    const fs::path good = dir / "good.db", file = dir / "haybrook.db";
    {
        auto store = open_store(good);
        ASSERT_TRUE(store);
        for (const auto& [key, value] : {std::pair{"LevelNumber", 3}, std::pair{"LevelUnlocked", 9}})
            store->set_int(key, value);
        store->set_string("audio1", "off");
        std::string error;
        auto sink = engine::SqliteAnalytics::open(good, error);
        ASSERT_TRUE(sink) << error;
        for (int level = 1; level <= 12; ++level) {
            sink->custom_event("Start" + std::to_string(level));
            sink->custom_event("Complete" + std::to_string(level));
        }
    }
    const std::string keys = contents_of(good), events = contents_of(good, true), bytes = read_bytes(good);
    const std::size_t page_size = static_cast<std::size_t>(query_int(good, "PRAGMA page_size"));
    const std::size_t root =
        static_cast<std::size_t>(query_int(good, "SELECT rootpage FROM sqlite_schema WHERE name = 'analytics_event'"));
    const std::size_t page = (root - 1) * page_size;
    ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 0x0Du) << "the events are one leaf page";
    const std::size_t content =
        static_cast<unsigned char>(bytes[page + 5]) << 8 | static_cast<unsigned char>(bytes[page + 6]);

    std::mt19937 rng(19);
    struct Where {
        const char* name;
        std::size_t from, to; // the bytes flipped: [from, to)
    };
    for (const Where& where : {Where{"the events' cells", page + content, page + page_size},
                               Where{"the whole file", 0, bytes.size()}}) {
        int refused = 0, same = 0;
        std::vector<std::string> faults;
        for (int n = 0; n < 250; ++n) {
            std::string damaged = bytes;
            const std::size_t at = std::uniform_int_distribution<std::size_t>(where.from, where.to - 1)(rng);
            const int bit = std::uniform_int_distribution<int>(0, 7)(rng);
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            write_bytes(file, damaged);
            std::string error;
            auto store = SqlitePreferenceStore::open(file, error);
            auto sink = store ? engine::SqliteAnalytics::open(file, error) : nullptr;
            const std::string flip = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            if (!store || !sink) {
                ++refused;
                if (read_bytes(file) != damaged) faults.push_back(flip + ": the refused file was changed");
                continue;
            }
            sink.reset();
            store.reset();
            if (contents_of(file) == keys && contents_of(file, true) == events)
                ++same;
            else
                faults.push_back(flip + ": opened with other keys or events");
        }
        std::printf("250 bit flips in %s: %d refused, %d opened as committed\n", where.name, refused, same);
        std::string first;
        for (std::size_t n = 0; n < faults.size() && n < 8; ++n)
            first += "\n  " + faults[n];
        EXPECT_TRUE(faults.empty()) << where.name << ": " << faults.size() << " faults:" << first;
        EXPECT_GT(refused, 0) << where.name;
    }
}

} // namespace
} // namespace hb::test
