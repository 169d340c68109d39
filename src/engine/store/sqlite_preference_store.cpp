#include "engine/store/sqlite_preference_store.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/message_text.hpp"
#include "engine/store/crc32.hpp"
#include "engine/store/store_sync.hpp"

namespace hb::engine {

namespace fs = std::filesystem;

// The key's length comes first, so that no key and value run together into another pair;
// the type's tag tells the integer 53 from the string "5".
std::uint32_t SqlitePreferenceStore::value_checksum(std::string_view key, std::variant<int, std::string_view> value) {
    Crc32 crc;
    crc.add_u32(static_cast<std::uint32_t>(key.size())).add_text(key);
    if (const int* number = std::get_if<int>(&value))
        return crc.add_text("i").add_u32(static_cast<std::uint32_t>(*number)).value();
    return crc.add_text("s").add_text(std::get<std::string_view>(value)).value();
}

namespace {

// `value` has no declared type on purpose: a column without one keeps what is stored as
// it is, so the string "5" stays a string and never turns into the integer 5. The type of
// the stored value is the type of the key.
//
// The table is written as the game makes it, and a file's schema must match one of its
// layouts exactly (StoreFileGuard): what SQLite keeps in its schema is this text.
constexpr const char* preference_v1_sql = R"(CREATE TABLE preference (
    key TEXT PRIMARY KEY NOT NULL,
    value NOT NULL CHECK (typeof(value) = 'text'
                          OR (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))
))";
// Layout 2 and after: each value with the checksum of its key, type and value (value_checksum).
constexpr const char* preference_v2_sql = R"(CREATE TABLE preference (
    key TEXT PRIMARY KEY NOT NULL,
    value NOT NULL CHECK (typeof(value) = 'text'
                          OR (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)),
    checksum INTEGER NOT NULL CHECK (checksum BETWEEN 0 AND 4294967295)
))";

// Whether the row's value (an integer or a string) matches the checksum stored beside it.
bool checksum_holds(sqlite3_stmt* s, std::string_view key, int value_column, int checksum_column) {
    if (sqlite3_column_type(s, checksum_column) != SQLITE_INTEGER) return false;
    const sqlite3_int64 stored = sqlite3_column_int64(s, checksum_column);
    switch (sqlite3_column_type(s, value_column)) {
    case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(s, value_column);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        return stored == SqlitePreferenceStore::value_checksum(key, static_cast<int>(v));
    }
    case SQLITE_TEXT:
        return stored == SqlitePreferenceStore::value_checksum(key, column_text(s, value_column));
    default:
        return false;
    }
}

// Every value of a checksummed store is checked before the game reads any. A value that
// fails its checksum is neither a value nor a missing key (a missing key reads 0, and the
// game would save what it derives from that 0 over the player's progress): the file is
// refused as damaged.
bool values_hold(sqlite3* db, int layout, std::string& damage) {
    if (layout == StoreFileGuard::unchecked_schema_version) return true;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value, checksum FROM preference", -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    while ((rc == SQLITE_OK || rc == SQLITE_ROW) && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string_view key = column_text(raw, 0);
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || !checksum_holds(raw, key, 1, 2)) {
            damage = "the stored value of " + StoreFileGuard::printable(key) + " fails its checksum";
            return false;
        }
    }
    return rc == SQLITE_DONE;
}

SqliteStatement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return SqliteStatement(raw);
}

// Leaves a statement ready for its next use, so no read keeps the file locked.
struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Keys and values are bound, never spliced into the SQL. SQLITE_STATIC: the caller's text
// outlives the step. An empty view may carry a null pointer, which SQLite would bind as NULL.
void bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Gives a store of the unchecked layout its checksums, inside the guard's transaction that
// brings the whole file to the current layout: the table is made again and each row copied
// with its checksum.
int give_values_checksums(sqlite3* db) {
    struct Row {
        std::string key;
        std::optional<int> number;
        std::string text;
    };
    std::vector<Row> rows;
    int rc = SQLITE_OK;
    {
        SqliteStatement all = prepare(db, "SELECT key, value FROM preference");
        rc = all ? SQLITE_ROW : sqlite3_errcode(db);
        while (rc == SQLITE_ROW && (rc = sqlite3_step(all.get())) == SQLITE_ROW) {
            Row row{std::string(column_text(all.get(), 0)), std::nullopt, {}};
            if (sqlite3_column_type(all.get(), 1) == SQLITE_INTEGER)
                row.number = static_cast<int>(sqlite3_column_int64(all.get(), 1));
            else
                row.text = column_text(all.get(), 1);
            rows.push_back(std::move(row));
        }
    }
    const std::string sql = std::string("DROP TABLE preference; ") + preference_v2_sql + ";";
    if (rc == SQLITE_DONE) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    SqliteStatement insert = prepare(db, "INSERT INTO preference (key, value, checksum) VALUES (?1, ?2, ?3)");
    rc = insert ? SQLITE_DONE : sqlite3_errcode(db);
    for (std::size_t n = 0; n < rows.size() && rc == SQLITE_DONE; ++n) {
        const Row& row = rows[n];
        sqlite3_stmt* s = insert.get();
        bind_text(s, 1, row.key);
        std::variant<int, std::string_view> value = row.text;
        if (row.number) {
            sqlite3_bind_int(s, 2, *row.number);
            value = *row.number;
        } else {
            bind_text(s, 2, row.text);
        }
        sqlite3_bind_int64(s, 3, SqlitePreferenceStore::value_checksum(row.key, value));
        rc = sqlite3_step(s);
        sqlite3_reset(s);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

const StoreTable SqlitePreferenceStore::table = {"preference",
                                                 {preference_v1_sql, preference_v2_sql, preference_v2_sql},
                                                 "sqlite_autoindex_preference_1", values_hold, give_values_checksums};

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(const fs::path& path, std::string& error,
                                                                   StoreProblem* problem) {
    std::optional<StoreFileGuard> guard = StoreFileGuard::open(path, StoreFileGuard::CopyLock::Take, error, problem);
    if (!guard) return nullptr;
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(std::move(*guard)));
    if (!store->select_ || (store->guard_.layout() == schema_version && !store->upsert_)) {
        if (problem) *problem = StoreFileGuard::problem_of(store->db());
        error = path.string() + ": cannot use the preference store (" + sqlite3_errmsg(store->db()) + ")";
        return nullptr;
    }
    return store;
}

SqlitePreferenceStore::SqlitePreferenceStore(StoreFileGuard guard) : guard_(std::move(guard)) {
    prepare_statements();
}

// A store of the unchecked layout has no checksums to read; a store of an older layout is
// written only once the file is in the current one (StoreFileGuard::upgrade).
void SqlitePreferenceStore::prepare_statements() {
    upsert_.reset();
    if (guard_.layout() == unchecked_schema_version) {
        select_ = prepare(db(), "SELECT value, NULL FROM preference WHERE key = ?1");
        return;
    }
    select_ = prepare(db(), "SELECT value, checksum FROM preference WHERE key = ?1");
    if (guard_.layout() != schema_version) return;
    upsert_ = prepare(db(), "INSERT INTO preference (key, value, checksum) VALUES (?1, ?2, ?3) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value, checksum = excluded.checksum");
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    select_.reset();
    upsert_.reset();
}

// Another program's lock is waited out for busy_timeout_ms, busy_attempts times. Nothing is
// lost by a retry: a write that met the lock was rolled back whole and runs again whole.
int SqlitePreferenceStore::step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    for (int attempt = 1; attempt < busy_attempts && StoreFileGuard::is_busy(rc); ++attempt) {
        sqlite3_reset(stmt);
        rc = sqlite3_step(stmt);
    }
    return rc;
}

// A failed read is not a value. The game takes the read's default in its place and may
// keep it (six behaviours hold "LevelUnlocked" from the level's start to its end), so any
// later write of the key in this run could put something derived from that default over
// the player's progress: the key is marked, and its writes are refused until the next run.
int SqlitePreferenceStore::read(std::string_view key) {
    sqlite3_stmt* s = select_.get();
    bind_text(s, 1, key);
    int rc = step(s);
    if (rc == SQLITE_DONE) return rc;
    if (rc == SQLITE_ROW) {
        if (guard_.layout() == unchecked_schema_version || checksum_holds(s, key, 0, 1)) return rc;
        // Damaged since the file was checked at the start: the value is no value, and no
        // missing key either.
        unreadable_.emplace(key);
        report(path().string() + ": could not read " + quoted(key) +
               " (its stored value fails its checksum: the file is damaged); it is not saved again in this run, and "
               "the next start refuses the file");
        return SQLITE_CORRUPT;
    }
    unreadable_.emplace(key);
    report(path().string() + ": could not read " + quoted(key) + " (" + sqlite3_errmsg(db()) +
           "); it is not saved again until the game starts again, so its stored value is kept");
    return rc;
}

int SqlitePreferenceStore::get_int(std::string_view key) {
    sqlite3_stmt* s = select_.get();
    ResetOnExit reset{s};
    if (read(key) != SQLITE_ROW) return 0;
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return 0;
    sqlite3_int64 v = sqlite3_column_int64(s, 0);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        report(path().string() + ": the stored value of " + quoted(key) + " is out of range (" + std::to_string(v) +
               "), read as 0");
        return 0;
    }
    return static_cast<int>(v);
}

std::string SqlitePreferenceStore::get_string(std::string_view key) {
    sqlite3_stmt* s = select_.get();
    ResetOnExit reset{s};
    if (read(key) != SQLITE_ROW) return {};
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return {};
    return std::string(column_text(s, 0));
}

void SqlitePreferenceStore::set_int(std::string_view key, int value) {
    set_value(key, value);
}

void SqlitePreferenceStore::set_string(std::string_view key, std::string_view value) {
    set_value(key, value);
}

// The upsert replaces value, type and checksum together, so a key never holds both types.
void SqlitePreferenceStore::set_value(std::string_view key, std::variant<int, std::string_view> value) {
    if (unreadable_.count(key)) {
        ++failed_saves_;
        report(path().string() + ": did not save " + quoted(key) +
               " (its stored value could not be read in this run); the stored value is kept until the game starts "
               "again");
        return;
    }
    if (guard_.layout() != schema_version) {
        // The first write of a run on an older store brings the file to the current layout.
        std::string why;
        int rc = guard_.upgrade(busy_attempts, why);
        if (rc != SQLITE_OK) return save_failed(key, rc, why);
        prepare_statements();
        if (!upsert_) return save_failed(key, sqlite3_errcode(db()), sqlite3_errmsg(db()));
    }
    sqlite3_stmt* s = upsert_.get();
    ResetOnExit reset{s};
    bind_text(s, 1, key);
    if (const int* number = std::get_if<int>(&value))
        sqlite3_bind_int(s, 2, *number);
    else
        bind_text(s, 2, std::get<std::string_view>(value));
    sqlite3_bind_int64(s, 3, value_checksum(key, value));
    int rc = step(s);
    if (rc != SQLITE_DONE) return save_failed(key, rc, sqlite3_errmsg(db()));
    std::string why;
    if (!StoreSync::after_write(why)) {
        ++failed_saves_;
        report(path().string() + ": could not keep " + quoted(key) + " (" + why +
               "); it may be lost when the page closes");
    }
}

// A failed save is said with what it means for the file: still there and as it was before
// the save, or gone from under the game (deleted, moved, or replaced by another file), when
// nothing more of the run can be saved in it.
void SqlitePreferenceStore::save_failed(std::string_view key, int rc, const std::string& why) {
    ++failed_saves_;
    const std::string start = path().string() + ": could not save " + quoted(key);
    const StoreFileGuard::FileState file = guard_.file_state();
    if (file == StoreFileGuard::FileState::Gone)
        report(start + ": the store's file was deleted or moved away while the game ran, so this save and every later "
                       "one of the run are lost");
    else if (file == StoreFileGuard::FileState::Replaced)
        report(start + ": the store's file was replaced by another file while the game ran; that file is left as it "
                       "is, and this save and every later one of the run are lost");
    else if (StoreFileGuard::is_busy(rc))
        report(start + " (" + why + ": another program held the file locked through every wait); the file keeps "
                       "what it held before this save");
    else
        report(start + " (" + why + "); the file keeps what it held before this save");
}

void SqlitePreferenceStore::report(std::string line) {
    last_error_ = std::move(line);
    report_store_failure(last_error_);
}

} // namespace hb::engine
