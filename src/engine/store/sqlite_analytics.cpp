#include "engine/store/sqlite_analytics.hpp"

#include <sqlite3.h>

#include <chrono>
#include <optional>

namespace hb::engine {

namespace {

// The same in both layouts: the events carry no checksum.
constexpr const char* analytics_event_sql = R"(CREATE TABLE analytics_event (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    time_ms INTEGER NOT NULL
))";

} // namespace

const StoreTable SqliteAnalytics::table = {"analytics_event", analytics_event_sql, analytics_event_sql, nullptr,
                                           nullptr};

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const std::filesystem::path& path, std::string& error,
                                                       StoreProblem* problem) {
    std::optional<StoreFileGuard> guard = StoreFileGuard::open(path, StoreFileGuard::CopyLock::Leave, error, problem);
    if (!guard) return nullptr;
    std::unique_ptr<SqliteAnalytics> sink(new SqliteAnalytics(std::move(*guard)));
    if (!sink->insert_) {
        if (problem) *problem = StoreProblem::Unusable;
        error = path.string() + ": cannot use the preference store (" + sqlite3_errmsg(sink->guard_.db()) + ")";
        return nullptr;
    }
    return sink;
}

SqliteAnalytics::SqliteAnalytics(StoreFileGuard guard) : guard_(std::move(guard)) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(guard_.db(), "INSERT INTO analytics_event (name, time_ms) VALUES (?1, ?2)", -1,
                       SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    insert_.reset(raw);
}

void SqliteAnalytics::custom_event(std::string_view name) {
    events.emplace_back(name);
    auto now = std::chrono::system_clock::now(); // Unix time, UTC
    sqlite3_int64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    sqlite3_stmt* s = insert_.get();
    sqlite3_bind_text64(s, 1, name.empty() ? "" : name.data(), name.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int64(s, 2, ms);
    if (sqlite3_step(s) != SQLITE_DONE) {
        last_error_ = path().string() + ": could not record the event \"" + std::string(name) + "\" (" +
                      sqlite3_errmsg(guard_.db()) + ")";
        report_store_failure(last_error_);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

} // namespace hb::engine
