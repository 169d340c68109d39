/*
 * Checks that events given to the sink reach the database file, and what the sink reports when one
 * cannot be written. The stored rows are read back through a separate read-only SQLite connection,
 * so they are compared as the file holds them and not as the sink remembers them. The sink's own
 * events list covers the names given since it was opened, while the table keeps those of earlier
 * runs too. Each test has its own scratch directory, and the sink is opened before anything reads
 * the file, because opening it creates the table.
 */
#include <chrono>

#include "engine/store/sqlite_analytics.hpp"
#include "engine/store/store_files.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

using engine::SqliteAnalytics;
namespace fs = std::filesystem;

struct StoredEvent {
    long long id;
    std::string name;
    long long time_ms;
};

std::vector<StoredEvent> stored_events(const fs::path& p) {
    std::vector<StoredEvent> out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, name, time_ms FROM analytics_event ORDER BY id", -1, &s, nullptr) ==
        SQLITE_OK) {
        // The text is copied into a string within the step, since SQLite's pointer is good only
        // until the next step or the finalize.
        while (sqlite3_step(s) == SQLITE_ROW)
            out.push_back({sqlite3_column_int64(s, 0), reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                           sqlite3_column_int64(s, 2)});
    } else {
        // Fails the test but does not return, so the connection is still closed and the caller
        // gets an empty list.
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    // The statement goes first, as sqlite3_close refuses a connection with unfinished statements;
    // after a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
}

// Wall-clock milliseconds since the epoch, the same measure as the stored time_ms, so the two can
// be compared directly.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A failed open is recorded here but does not stop the caller, which must test the pointer before
// using it.
std::unique_ptr<SqliteAnalytics> open_sink(const fs::path& p) {
    std::string error;
    auto sink = SqliteAnalytics::open(p, error);
    EXPECT_TRUE(sink) << error;
    return sink;
}

std::vector<std::string> names_of(const std::vector<StoredEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events)
        out.push_back(e.name);
    return out;
}

TEST(SqliteAnalytics, EventsAreAppendedInOrderWithTheirTime) {
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    long long before = now_ms();
    {
        auto sink = open_sink(file);
        ASSERT_TRUE(sink);
        // Start4 comes twice on purpose: a repeated name is a second event and must give a second
        // row.
        for (const char* name : {"Start3", "Complete3", "Start4", "Start4"})
            sink->custom_event(name);
        EXPECT_EQ(sink->events, (std::vector<std::string>{"Start3", "Complete3", "Start4", "Start4"}));
        EXPECT_EQ(sink->last_error(), "");
    }
    long long after = now_ms();
    std::vector<StoredEvent> stored = stored_events(file);
    EXPECT_EQ(names_of(stored), (std::vector<std::string>{"Start3", "Complete3", "Start4", "Start4"}));
    for (std::size_t k = 0; k < stored.size(); ++k) {
        EXPECT_GE(stored[k].time_ms, before);
        EXPECT_LE(stored[k].time_ms, after);
        if (k > 0) {
            // Equal times are allowed, because several events can fall within one millisecond;
            // their order rests on the id.
            EXPECT_GE(stored[k].time_ms, stored[k - 1].time_ms);
        }
    }
}

TEST(SqliteAnalytics, EventsSurviveReopenAndANewRunListsOnlyItsOwn) {
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    {
        auto sink = open_sink(file);
        ASSERT_TRUE(sink);
        sink->custom_event("Start1");
        sink->custom_event("Complete1");
    }
    auto sink = open_sink(file);
    ASSERT_TRUE(sink);
    sink->custom_event("Start2");
    EXPECT_EQ(sink->events, std::vector<std::string>{"Start2"});
    EXPECT_EQ(names_of(stored_events(file)), (std::vector<std::string>{"Start1", "Complete1", "Start2"}));
}

// The game runs the store and the sink side by side on one file.
TEST(SqliteAnalytics, SharesTheFileWithThePreferenceStore) {
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    std::string error;
    auto store = engine::SqlitePreferenceStore::open(file, error);
    ASSERT_TRUE(store) << error;
    auto sink = open_sink(file);
    ASSERT_TRUE(sink);
    // The writes alternate, so each service has to write after the other has changed the file.
    store->set_int("LevelNumber", 5);
    sink->custom_event("Start5");
    EXPECT_EQ(store->get_int("LevelNumber"), 5);
    store->set_int("LevelUnlocked", 5);
    sink->custom_event("Complete5");
    EXPECT_EQ(store->last_error(), "");
    EXPECT_EQ(sink->last_error(), "");
    // The first store must be closed before the file is opened again: a second one is refused
    // while it is open.
    store.reset();
    sink.reset();

    auto again = engine::SqlitePreferenceStore::open(file, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->get_int("LevelUnlocked"), 5);
    EXPECT_EQ(names_of(stored_events(file)), (std::vector<std::string>{"Start5", "Complete5"}));
    EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});
}

TEST(SqliteAnalytics, FailedAppendIsReportedAndTheNameKept) {
    HB_SKIP_ON_WEB(captures_stderr);
    ScratchDir dir;
    fs::path file = dir / "haybrook.db";
    auto sink = open_sink(file);
    ASSERT_TRUE(sink);
    // Dropped through another connection once the sink is open; a file without the table would
    // already be refused at the open, and the append would never be tried.
    run_sql(file, "DROP TABLE analytics_event;");
    ::testing::internal::CaptureStderr();
    sink->custom_event("Start9");
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string expected =
        file.string() + ": could not record the event \"Start9\" (no such table: analytics_event)";
    EXPECT_EQ(sink->last_error(), expected);
    EXPECT_EQ(err, expected + "\n");
    // The list takes the name even though no row was written.
    EXPECT_EQ(sink->events, std::vector<std::string>{"Start9"});
}

} // namespace
} // namespace hb::test
