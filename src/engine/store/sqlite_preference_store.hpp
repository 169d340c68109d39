#pragma once
// The preference store kept in an SQLite file in the player's data directory. Every write
// is its own durable transaction: once `set_int` or `set_string` returns, the value is on
// disk and survives the process being killed. The same file holds the analytics events
// (see SqliteAnalytics), each service on its own connection.
//
// The file is opened and checked by its guard (StoreFileGuard): a file that is not one of
// our stores is refused with its path and left exactly as it was. Every stored value carries
// a checksum, so a damaged value is never taken for progress.
//
// One copy of the game at a time: the store's guard holds a lock on its file for as long as
// the store is open, and a second copy of the game is refused at its start.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/store/store_file_guard.hpp"
#include "platform/runtime.hpp"

namespace hb::engine {

class SqlitePreferenceStore : public PreferenceStore {
public:
    // The file's marker and layouts (StoreFileGuard). A store of an older layout is read as
    // it is and brought to the current one by its first write (StoreFileGuard::upgrade).
    static constexpr int application_id = StoreFileGuard::application_id;
    static constexpr int schema_version = StoreFileGuard::schema_version;
    static constexpr int unchecked_schema_version = StoreFileGuard::unchecked_schema_version;
    // The store's table: each key with its value and the value's checksum (value_checksum).
    static const StoreTable table;

    // The checksum stored beside a value: a CRC-32 of the key, the value's type and the value.
    static std::uint32_t value_checksum(std::string_view key, std::variant<int, std::string_view> value);

    // Opens the store at `path` through its guard (StoreFileGuard::open, with the copy lock),
    // creating it when it is missing. Null on failure, with `error` naming the path and what
    // is wrong with it, and `problem` (when given) its kind.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& path, std::string& error,
                                                       StoreProblem* problem = nullptr);

    // How long opening, reading or writing waits for another program's lock; a read or
    // write after opening waits so up to busy_attempts times before it fails.
    static constexpr int busy_timeout_ms = StoreFileGuard::busy_timeout_ms;
    static constexpr int busy_attempts = 3;

    // Closes the connection, then lets go of the file for the next copy of the game.
    ~SqlitePreferenceStore() override;

    int get_int(std::string_view key) override;
    void set_int(std::string_view key, int value) override;
    std::string get_string(std::string_view key) override;
    void set_string(std::string_view key, std::string_view value) override;

    const std::filesystem::path& path() const { return guard_.path(); }
    // The last failed read or write of this run, empty when there was none. Each failure is
    // also written to the debug log and to standard error as it happens.
    const std::string& last_error() const { return last_error_; }
    // The keys whose stored value could not be read in this run. The game took the read's
    // default for the stored value, so a write of such a key could replace progress with
    // something derived from that default: every such write is refused until the next run.
    const std::set<std::string, std::less<>>& unreadable_keys() const { return unreadable_; }
    // How many saves of this run did not reach the file (failed, or refused as above).
    int failed_saves() const { return failed_saves_; }

private:
    explicit SqlitePreferenceStore(StoreFileGuard guard);
    sqlite3* db() const { return guard_.db(); }
    void prepare_statements();
    void save_failed(std::string_view key, int rc, const std::string& why);
    // Steps a bound statement, waiting out another program's lock busy_attempts times.
    int step(sqlite3_stmt* stmt);
    // Reads the key's stored value: SQLITE_ROW (the value is in the select's column),
    // SQLITE_DONE (no such key), or the failure, already reported.
    int read(std::string_view key);
    void set_value(std::string_view key, std::variant<int, std::string_view> value);
    void report(std::string line);

    // Declared first, so that it goes last: the statements, then the connection, then the lock.
    StoreFileGuard guard_;
    int failed_saves_ = 0;
    SqliteStatement select_;
    SqliteStatement upsert_;
    std::string last_error_;
    std::set<std::string, std::less<>> unreadable_;
};

} // namespace hb::engine
