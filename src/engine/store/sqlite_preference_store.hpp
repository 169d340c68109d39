#pragma once
// The preference store kept in an SQLite file in the player's data directory. Every write
// is its own durable transaction: once `set_int` or `set_string` returns, the value is on
// disk and survives the process being killed. The same file holds the analytics events
// (see SqliteAnalytics), each service on its own connection.
//
// A file that is not one of our stores (empty, text, another program's database, a
// damaged or truncated store, one whose schema another program changed) is refused with its
// path and left exactly as it was: the game must never quietly replace the player's progress
// with a fresh store. Every stored value carries a checksum, so a damaged value is never
// taken for progress.
//
// One copy of the game at a time: the store holds a lock on its file for as long as it is
// open, and a second copy of the game is refused at its start.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace hb::engine {

struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Why a store file did not open, for what the start-up tells the player to do.
enum class StoreProblem {
    None,
    Unusable,  // not one of our stores, damaged, or newer: it must be moved aside
    InUse,     // another program holds it locked (waited for briefly)
    OtherCopy, // another copy of the game has it open
    Access,    // it cannot be created, read or written (permissions, a read-only file or directory)
};

class SqlitePreferenceStore : public PreferenceStore {
public:
    // Marks the file as ours (`PRAGMA application_id`, "HayB") and gives its layout
    // (`PRAGMA user_version`): 2, each value with its checksum. A store of layout 1, from
    // before the checksums, is read as it is and given its checksums on its first write.
    static constexpr int application_id = 0x48617942;
    static constexpr int schema_version = 2;
    static constexpr int unchecked_schema_version = 1;

    // The checksum stored beside a value: a CRC-32 of the key, the value's type and the value.
    static std::uint32_t value_checksum(std::string_view key, std::variant<int, std::string_view> value);

    // Opens the store at `path`, creating it (and its parent directory) when it is missing.
    // Null on failure, with `error` naming the path and what is wrong with it, and
    // `problem` (when given) its kind. A file locked by another program is waited for
    // briefly (busy_timeout_ms), then refused; a file another copy of the game has open is
    // refused at once. A journal left beside a missing file belongs to some other store:
    // it is moved aside (and said so) before the new store is made.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& path, std::string& error,
                                                       StoreProblem* problem = nullptr);
    // The checked connection that `open` uses, for the other services that keep their
    // records in the store's file. It takes no copy lock: the store of the same run does.
    static SqliteConnection open_connection(const std::filesystem::path& path, std::string& error,
                                            StoreProblem* problem = nullptr);

    // How long opening, reading or writing waits for another program's lock; a read or
    // write after opening waits so up to busy_attempts times before it fails.
    static constexpr int busy_timeout_ms = 2000;
    static constexpr int busy_attempts = 3;

    // Closes the connection, then lets go of the file for the next copy of the game.
    ~SqlitePreferenceStore() override;

    int get_int(std::string_view key) override;
    void set_int(std::string_view key, int value) override;
    std::string get_string(std::string_view key) override;
    void set_string(std::string_view key, std::string_view value) override;

    const std::filesystem::path& path() const { return path_; }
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
    SqlitePreferenceStore(std::filesystem::path path, SqliteConnection db, int copy_lock, int layout);
    void prepare_statements();
    int upgrade_layout(std::string& why);
    void save_failed(std::string_view key, int rc, const std::string& why);
    // Steps a bound statement, waiting out another program's lock busy_attempts times.
    int step(sqlite3_stmt* stmt);
    // Reads the key's stored value: SQLITE_ROW (the value is in the select's column),
    // SQLITE_DONE (no such key), or the failure, already reported.
    int read(std::string_view key);
    void set_value(std::string_view key, std::variant<int, std::string_view> value);
    void report(std::string line);

    std::filesystem::path path_;
    // The descriptor whose lock tells other copies of the game that this one has the file
    // (an open file description's lock on the byte just past SQLite's own lock bytes), or -1.
    int copy_lock_ = -1;
    SqliteConnection db_;
    int layout_;
    int failed_saves_ = 0;
    SqliteStatement select_;
    SqliteStatement upsert_;
    std::string last_error_;
    std::set<std::string, std::less<>> unreadable_;
};

// What the start-up tells the player to do about a store that did not open (said after the
// error, on the same line). The file itself is never replaced.
std::string_view store_problem_advice(StoreProblem problem);

// Reports a failure of a store service after opening: to the debug log (when a runtime is
// running) and to standard error, so it is seen headless and in the window alike.
void report_store_failure(const std::string& line);

} // namespace hb::engine
