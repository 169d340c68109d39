#pragma once
// The guard of the preference store's file. It makes a missing file (moving aside a journal
// left there without its store), checks that a file is one of the game's stores before any
// service reads it (its header, its layout and schema, SQLite's integrity check, the rows'
// checksums, a write probe), and, for the preference store, holds the copy lock that keeps a
// second copy of the game away. Each service of the file (the preference store, the analytics
// sink) opens it through a guard of its own and keeps its records in a table it declares.
//
// A file that fails a check is refused with its path and left exactly as it was: the game
// must never quietly replace the player's progress with a fresh store.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

class StoreFileGuard {
public:
    // Marks the file as ours (`PRAGMA application_id`, "HayB") and gives its layout
    // (`PRAGMA user_version`): 3, every row with its checksum; 2, from when only the
    // preferences had theirs; 1, from before the checksums. A file of an older layout is read
    // as it is and brought to the current one by the first write of a run (upgrade).
    static constexpr int application_id = 0x48617942;
    static constexpr int schema_version = 3;
    static constexpr int unchecked_schema_version = 1;
    // How long opening (and each statement after it) waits for another program's lock.
    static constexpr int busy_timeout_ms = 2000;

    // Whether the guard holds the copy lock: the preference store does, for the run; the
    // other services of the same run share the file on connections of their own.
    enum class CopyLock { Take, Leave };
    // What became of the file since the guard opened it.
    enum class FileState { Kept, Gone, Replaced };

    // Opens and checks the store at `path`, creating it (and its parent directory) when it is
    // missing. Empty on failure, with `error` naming the path and what is wrong with it, and
    // `problem` (when given) its kind. A file locked by another program is waited for
    // briefly (busy_timeout_ms), then refused; a file another copy of the game has open is
    // refused at once. A journal left beside a missing file belongs to some other store:
    // it is moved aside (and said so) before the new store is made.
    static std::optional<StoreFileGuard> open(const std::filesystem::path& path, CopyLock lock, std::string& error,
                                              StoreProblem* problem = nullptr);

    StoreFileGuard(StoreFileGuard&& other) noexcept;
    StoreFileGuard& operator=(StoreFileGuard&&) = delete;
    // Closes the connection, then lets go of the file for the next copy of the game.
    ~StoreFileGuard();

    sqlite3* db() const { return db_.get(); }
    // The file's layout: as it was opened, then schema_version once upgrade succeeded.
    int layout() const { return layout_; }
    // Brings a file of an older layout to the current one, in one transaction: every table
    // whose layout changed is made again with its rows' checksums (StoreTable::give_checksums),
    // and the layout version set. All of it is in the file or none of it: a failure leaves the
    // old layout, and the next write tries again. Nothing is done when the other service of
    // the run did it already. Waits out another program's lock `attempts` times. SQLITE_OK,
    // or the failure with `why`.
    int upgrade(int attempts, std::string& why);
    const std::filesystem::path& path() const { return path_; }
    // Deleted or moved away, or replaced by another file: then nothing more of the run can be
    // saved in it. Replacement is seen only by the guard that holds the copy lock.
    FileState file_state() const;

    // What a failure on `db` says about the file: locked by another program, not ours to read
    // or write, or (anything else) not a sound store.
    static StoreProblem problem_of(sqlite3* db);
    // A name read from the file, for an error line: quoted, control bytes shown as \xNN, short.
    static std::string printable(std::string_view name);
    // Whether an SQLite result means that another program holds the file locked.
    static bool is_busy(int rc);

private:
    StoreFileGuard(std::filesystem::path path, SqliteConnection db, int copy_lock, int layout);

    std::filesystem::path path_;
    // The descriptor whose lock tells other copies of the game that this one has the file
    // (an open file description's lock on the byte just past SQLite's own lock bytes), or -1.
    // Closing it drops the process's locks on the file, SQLite's included: it goes after db_.
    int copy_lock_ = -1;
    SqliteConnection db_;
    int layout_;
};

// One table of the store's file, declared by the service that keeps its records in it.
struct StoreTable {
    const char* name;
    // The table as the game makes it in each layout, from layout 1: what SQLite keeps in the
    // file's schema is this text, and a file's schema must match it byte for byte.
    std::array<const char*, StoreFileGuard::schema_version> sql;
    // The index SQLite makes for the table's key, or null.
    const char* key_index;
    // Checks every row when a file of layout `layout` is opened: false when a row is damaged
    // (`damage` says which) or the read failed (`damage` empty, the error on `db`); true when
    // the table's rows carry no checksum in that layout.
    bool (*rows_hold)(sqlite3* db, int layout, std::string& damage);
    // Inside StoreFileGuard::upgrade's transaction, when the table's SQL of the file's layout
    // is not the current one: makes the table again in the current layout, each row copied
    // with its checksum. SQLITE_OK or the failure.
    int (*give_checksums)(sqlite3* db);
};

// The text of a column of the statement's current row (empty for NULL).
std::string_view column_text(sqlite3_stmt* s, int column);

// What the start-up tells the player to do about a store that did not open (said after the
// error, on the same line). The file itself is never replaced.
std::string_view store_problem_advice(StoreProblem problem);

// Reports a failure of a store service after opening: to the debug log (when a runtime is
// running) and to standard error, so it is seen headless and in the window alike.
void report_store_failure(const std::string& line);

} // namespace hb::engine
