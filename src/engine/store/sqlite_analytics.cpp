#include "engine/store/sqlite_analytics.hpp"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/store/crc32.hpp"
#include "engine/store/store_sync.hpp"

namespace hb::engine {

namespace {

// Layouts 1 and 2: the events carried no checksum.
constexpr const char* analytics_event_v1_sql = R"(CREATE TABLE analytics_event (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    time_ms INTEGER NOT NULL
))";
// Layout 3: each event with the checksum of its number, name and time (event_checksum).
constexpr const char* analytics_event_v3_sql = R"(CREATE TABLE analytics_event (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    time_ms INTEGER NOT NULL,
    checksum INTEGER NOT NULL CHECK (checksum BETWEEN 0 AND 4294967295)
))";

// Every event of a file of layout 3 is checked when it is opened: a damaged event is never
// taken for another one (another name, time or place in the order), and the file is refused
// as damaged, as for a damaged value.
bool events_hold(sqlite3* db, int layout, std::string& damage) {
    if (layout < 3) return true;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id, name, time_ms, checksum FROM analytics_event", -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    while ((rc == SQLITE_OK || rc == SQLITE_ROW) && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const bool typed = sqlite3_column_type(raw, 1) == SQLITE_TEXT && sqlite3_column_type(raw, 2) == SQLITE_INTEGER &&
                           sqlite3_column_type(raw, 3) == SQLITE_INTEGER;
        const sqlite3_int64 id = sqlite3_column_int64(raw, 0);
        if (!typed || sqlite3_column_int64(raw, 3) != SqliteAnalytics::event_checksum(id, column_text(raw, 1),
                                                                                        sqlite3_column_int64(raw, 2))) {
            damage = "the event number " + std::to_string(id) + " (" + StoreFileGuard::printable(column_text(raw, 1)) +
                     ") fails its checksum";
            return false;
        }
    }
    return rc == SQLITE_DONE;
}

// Inside the guard's upgrade: the table is made again in layout 3, every event kept with its
// number and time, and given its checksum.
int give_events_checksums(sqlite3* db) {
    struct Event {
        sqlite3_int64 id;
        std::string name;
        sqlite3_int64 time_ms;
    };
    std::vector<Event> events;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id, name, time_ms FROM analytics_event ORDER BY id", -1, &raw, nullptr);
    {
        SqliteStatement all(raw);
        while ((rc == SQLITE_OK || rc == SQLITE_ROW) && (rc = sqlite3_step(raw)) == SQLITE_ROW)
            events.push_back({sqlite3_column_int64(raw, 0), std::string(column_text(raw, 1)), sqlite3_column_int64(raw, 2)});
    }
    const std::string sql = std::string("DROP TABLE analytics_event; ") + analytics_event_v3_sql + ";";
    if (rc == SQLITE_DONE) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_prepare_v2(db, "INSERT INTO analytics_event (id, name, time_ms, checksum) VALUES (?1, ?2, ?3, ?4)", -1,
                            &raw, nullptr);
    SqliteStatement insert(raw);
    rc = rc == SQLITE_OK ? SQLITE_DONE : rc;
    for (std::size_t n = 0; n < events.size() && rc == SQLITE_DONE; ++n) {
        const Event& e = events[n];
        sqlite3_bind_int64(raw, 1, e.id);
        sqlite3_bind_text64(raw, 2, e.name.c_str(), e.name.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int64(raw, 3, e.time_ms);
        sqlite3_bind_int64(raw, 4, SqliteAnalytics::event_checksum(e.id, e.name, e.time_ms));
        rc = sqlite3_step(raw);
        sqlite3_reset(raw);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SqliteStatement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return SqliteStatement(raw);
}

} // namespace

const StoreTable SqliteAnalytics::table = {"analytics_event",
                                           {analytics_event_v1_sql, analytics_event_v1_sql, analytics_event_v3_sql},
                                           nullptr, events_hold, give_events_checksums};

// The name's length comes first, so that no name and time run together into another event.
std::uint32_t SqliteAnalytics::event_checksum(long long id, std::string_view name, long long time_ms) {
    return Crc32()
        .add_u64(static_cast<std::uint64_t>(id))
        .add_u32(static_cast<std::uint32_t>(name.size()))
        .add_text(name)
        .add_u64(static_cast<std::uint64_t>(time_ms))
        .value();
}

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const std::filesystem::path& path, std::string& error,
                                                       StoreProblem* problem) {
    std::optional<StoreFileGuard> guard = StoreFileGuard::open(path, StoreFileGuard::CopyLock::Leave, error, problem);
    if (!guard) return nullptr;
    std::unique_ptr<SqliteAnalytics> sink(new SqliteAnalytics(std::move(*guard)));
    if (sink->guard_.layout() == StoreFileGuard::schema_version && !sink->insert_) {
        if (problem) *problem = StoreProblem::Unusable;
        error = path.string() + ": cannot use the preference store (" + sqlite3_errmsg(sink->guard_.db()) + ")";
        return nullptr;
    }
    return sink;
}

SqliteAnalytics::SqliteAnalytics(StoreFileGuard guard) : guard_(std::move(guard)) {
    prepare_statements();
}

// A store of an older layout is written only once the file is in the current one.
void SqliteAnalytics::prepare_statements() {
    if (guard_.layout() != StoreFileGuard::schema_version) return;
    next_id_ = prepare(guard_.db(), "SELECT coalesce(max(id), 0) + 1 FROM analytics_event");
    insert_ = prepare(guard_.db(), "INSERT INTO analytics_event (id, name, time_ms, checksum) VALUES (?1, ?2, ?3, ?4)");
}

// One transaction: the event's number is taken under the write lock, so that its checksum
// holds the number it is stored under.
void SqliteAnalytics::custom_event(std::string_view name) {
    events.emplace_back(name);
    auto now = std::chrono::system_clock::now(); // Unix time, UTC
    sqlite3_int64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    sqlite3* db = guard_.db();
    std::string why;
    int rc = SQLITE_OK;
    if (guard_.layout() != StoreFileGuard::schema_version) {
        rc = guard_.upgrade(1, why);
        if (rc == SQLITE_OK) prepare_statements();
    }
    if (rc == SQLITE_OK && (!next_id_ || !insert_)) rc = sqlite3_errcode(db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const bool begun = rc == SQLITE_OK;
    sqlite3_int64 id = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(next_id_.get());
        if (rc == SQLITE_ROW) {
            id = sqlite3_column_int64(next_id_.get(), 0);
            rc = SQLITE_OK;
        }
        sqlite3_reset(next_id_.get());
    }
    if (rc == SQLITE_OK) {
        sqlite3_stmt* s = insert_.get();
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_text64(s, 2, name.empty() ? "" : name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int64(s, 3, ms);
        sqlite3_bind_int64(s, 4, event_checksum(id, name, ms));
        rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    if (rc != SQLITE_OK && why.empty()) why = sqlite3_errmsg(db);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !StoreSync::after_write(why)) {
        last_error_ = path().string() + ": could not keep the event \"" + std::string(name) + "\" (" + why + ")";
        report_store_failure(last_error_);
        return;
    }
    if (rc != SQLITE_OK) {
        if (why.empty()) why = sqlite3_errmsg(db);
        if (begun) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        last_error_ = path().string() + ": could not record the event \"" + std::string(name) + "\" (" + why + ")";
        report_store_failure(last_error_);
    }
}

} // namespace hb::engine
