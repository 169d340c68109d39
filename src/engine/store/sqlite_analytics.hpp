#pragma once
// The analytics sink of desktop and headless runs: each custom event is appended, with the
// time it was sent, to the "analytics_event" table of the preference store's file. The
// names sent in this run are kept in `events` as well, for the console.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/sqlite_preference_store.hpp"
#include "platform/services.hpp"

namespace hb::engine {

class SqliteAnalytics : public Analytics {
public:
    // Opens (or creates) the store file at `path` on a connection of its own, with the same
    // checks as SqlitePreferenceStore::open. Null on failure, with `error` naming the path
    // and `problem` (when given) its kind.
    static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& path, std::string& error,
                                                 StoreProblem* problem = nullptr);

    // Appends the event with the current time in Unix milliseconds (UTC). A failed append
    // is reported like a failed preference write; the name is still kept in `events`.
    void custom_event(std::string_view name) override;

    const std::filesystem::path& path() const { return path_; }
    const std::string& last_error() const { return last_error_; }

    std::vector<std::string> events;

private:
    SqliteAnalytics(std::filesystem::path path, SqliteConnection db);

    std::filesystem::path path_;
    SqliteConnection db_;
    SqliteStatement insert_;
    std::string last_error_;
};

} // namespace hb::engine
