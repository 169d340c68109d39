#pragma once
// The analytics sink of desktop and headless runs: each custom event is appended, with the
// time it was sent, to the "analytics_event" table of the preference store's file. The
// names sent in this run are kept in `events` as well, for the console.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/store_file_guard.hpp"
#include "platform/services.hpp"

namespace hb::engine {

class SqliteAnalytics : public Analytics {
public:
    // The sink's table: each event with the time it was sent, in the order sent, and (from
    // layout 3) its checksum.
    static const StoreTable table;
    // The checksum stored beside an event: a CRC-32 of its number, its name and its time.
    static std::uint32_t event_checksum(long long id, std::string_view name, long long time_ms);

    // Opens (or creates) the store file at `path` on a connection of its own, through a guard
    // of its own (StoreFileGuard::open, without the copy lock: the preference store of the
    // same run holds it). Null on failure, with `error` naming the path and `problem` (when
    // given) its kind.
    static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& path, std::string& error,
                                                 StoreProblem* problem = nullptr);

    // Appends the event with the current time in Unix milliseconds (UTC). A failed append
    // is reported like a failed preference write; the name is still kept in `events`.
    void custom_event(std::string_view name) override;

    const std::filesystem::path& path() const { return guard_.path(); }
    const std::string& last_error() const { return last_error_; }

    std::vector<std::string> events;

private:
    explicit SqliteAnalytics(StoreFileGuard guard);
    void prepare_statements();

    StoreFileGuard guard_;
    SqliteStatement next_id_;
    SqliteStatement insert_;
    std::string last_error_;
};

} // namespace hb::engine
