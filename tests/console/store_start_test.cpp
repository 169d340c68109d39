// Starting the game on a store file it cannot use: the real binary refuses to start with
// exit code 2 and one line that names the file, says what is wrong and what to do; the file
// is kept exactly as it was and nothing is created beside it.
#include <sqlite3.h>

#include <functional>

#include "binary_run.hpp"
#include "engine/store/sqlite_preference_store.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using engine::store_problem_advice;
using engine::StoreProblem;

// A second program's connection, holding the file locked while the game starts.
class HeldLock {
public:
    void take(const fs::path& file, const char* sql) {
        ASSERT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    ~HeldLock() { release(); }

private:
    sqlite3* db_ = nullptr;
};

// A store of the game with a few keys, as a run of the game leaves it.
void make_store(const fs::path& file, int filler_keys = 0) {
    std::string error;
    auto store = engine::SqlitePreferenceStore::open(file, error);
    ASSERT_TRUE(store) << error;
    store->set_int("LevelUnlocked", 7);
    store->set_string("audio1", "off");
    for (int k = 0; k < filler_keys; ++k)
        store->set_string("key" + std::to_string(k), std::string(300, 'a' + k % 26));
}

struct BadStart {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string what;
    StoreProblem problem;
    const char* lock = nullptr; // the SQL with which a second program holds the file
};

const std::vector<BadStart> bad_starts = {
    {"zero-length file", [](const fs::path& p) { write_bytes(p, ""); }, "not a preference store (the file is empty)",
     StoreProblem::Unusable},
    {"store truncated to a third",
     [](const fs::path& p) {
         make_store(p, 100);
         fs::resize_file(p, fs::file_size(p) / 3);
     },
     "damaged preference store (", StoreProblem::Unusable},
    {"store cut inside its header",
     [](const fs::path& p) {
         make_store(p);
         fs::resize_file(p, 50);
     },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"a text file", [](const fs::path& p) { write_bytes(p, "LevelUnlocked=7\naudio1=off\n"); },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"a file of another format",
     [](const fs::path& p) { write_bytes(p, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(400, '\0')); },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"another program's SQLite database",
     [](const fs::path& p) { run_sql(p, "CREATE TABLE preference (key TEXT, value);"); },
     "not a preference store (an SQLite database of another program)", StoreProblem::Unusable},
    {"a store of a newer version",
     [](const fs::path& p) {
         make_store(p);
         run_sql(p, "PRAGMA user_version = 2;");
     },
     "preference store of a newer version of the game (layout 2)", StoreProblem::Unusable},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "not a preference store (not a regular file)",
     StoreProblem::Unusable},
    {"a store another program holds locked", [](const fs::path& p) { make_store(p); },
     "preference store in use by another program (database is locked)", StoreProblem::InUse, "BEGIN EXCLUSIVE"},
    {"a store another program is writing", [](const fs::path& p) { make_store(p); },
     "preference store in use by another program (database is locked)", StoreProblem::InUse, "BEGIN IMMEDIATE"},
};

TEST(StoreAtStart, AFileTheGameCannotUseStopsTheStartAndIsKept) {
    for (const BadStart& bad : bad_starts) {
        SCOPED_TRACE(bad.name);
        ScratchDir dir;
        fs::create_directory(dir / "data");
        const fs::path file = dir / "data" / "haybrook.db";
        bad.make(file);
        const std::string before = fs::is_regular_file(file) ? read_bytes(file) : "";
        const auto names = ScratchDir::names_in(dir / "data");
        // Taken last: closing any descriptor of the file in this process (as read_bytes does)
        // would drop this process's locks on it.
        HeldLock lock;
        if (bad.lock) lock.take(file, bad.lock);

        BinaryOutcome r =
            run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref set LevelUnlocked 1\necho ran\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "") << "a command ran";
        const std::string start = "haybrook: " + file.string() + ": ";
        EXPECT_THAT(r.err, ::testing::StartsWith(start + bad.what));
        EXPECT_THAT(r.err, ::testing::EndsWith("; " + std::string(store_problem_advice(bad.problem)) + "\n"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        lock.release();
        if (fs::is_regular_file(file)) {
            EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
        }
        EXPECT_EQ(ScratchDir::names_in(dir / "data"), names) << "something was made beside the file";
    }
}

// Once the other program lets go, the same file opens with everything it held.
TEST(StoreAtStart, ALockedStoreOpensOnceReleasedWithItsKeys) {
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    make_store(file);
    {
        HeldLock lock;
        lock.take(file, "BEGIN EXCLUSIVE");
        EXPECT_EQ(run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\n").code, 2);
    }
    BinaryOutcome r =
        run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\npref get audio1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelUnlocked: int 7, text \"\"\npref audio1: int 0, text \"off\"\n");
}

// Opening a sound store writes nothing to it: a run that only reads leaves its bytes alone.
TEST(StoreAtStart, ARunThatOnlyReadsLeavesTheFileAsItWas) {
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    make_store(file, 20);
    const std::string before = read_bytes(file);
    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(read_bytes(file) == before);
    EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});
}

} // namespace
} // namespace hb::test
