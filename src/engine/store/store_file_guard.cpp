#include "engine/store/store_file_guard.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/store/sqlite_analytics.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "platform/runtime.hpp"

namespace hb::engine {

namespace fs = std::filesystem;

void SqliteCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

std::string_view store_problem_advice(StoreProblem problem) {
    switch (problem) {
    case StoreProblem::InUse:
        return "close the program that holds it (another copy of the game?) and start again";
    case StoreProblem::OtherCopy:
        return "close the other copy of the game and start again";
    case StoreProblem::Access:
        return "make sure you may read and write the file and its directory, or give another file with --prefs PATH";
    case StoreProblem::None:
    case StoreProblem::Unusable:
        break;
    }
    // A journal beside a damaged store may be what makes it whole again: the two go together.
    return "the file is kept as it is: move it aside (rename it, and its \"-journal\" file beside it alike, if there "
           "is one) and start again for a fresh store, or give another file with --prefs PATH";
}

void report_store_failure(const std::string& line) {
    hb::log(line);
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string_view column_text(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column))
                : std::string_view();
}

namespace {

// Every table of the file, each declared by the service that keeps its records in it, in the
// order a new file makes them.
const StoreTable* const file_tables[] = {&SqlitePreferenceStore::table, &SqliteAnalytics::table};

std::string message_of(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// What the last failure on `db` says about the file: locked by someone else, not ours to
// read or write, or (anything else) not a sound store.
StoreProblem problem_of(sqlite3* db) {
    switch (db ? sqlite3_extended_errcode(db) & 0xff : SQLITE_NOMEM) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreProblem::InUse;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
        return StoreProblem::Access;
    default:
        return StoreProblem::Unusable;
    }
}

// The error of a store that another program holds locked.
std::string in_use(const std::string& where, sqlite3* db) {
    return where + "preference store in use by another program (" + message_of(db) + ")";
}

bool exec(sqlite3* db, const std::string& sql, std::string& why) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    why = msg ? msg : message_of(db);
    sqlite3_free(msg);
    return false;
}

// The first column of the first row of `sql`, as text; false with the reason on failure.
bool query_first(sqlite3* db, const char* sql, std::string& out, std::string& why) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        why = message_of(db);
        return false;
    }
    SqliteStatement stmt(raw);
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "", sqlite3_column_bytes(raw, 0));
        return true;
    }
    if (rc == SQLITE_DONE) {
        out.clear();
        return true;
    }
    why = message_of(db);
    return false;
}

bool query_int(sqlite3* db, const char* sql, long long& out, std::string& why) {
    std::string text;
    if (!query_first(db, sql, text, why)) return false;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// Settings of every connection to a store file. The journal is the classic rollback
// journal, so the store at rest is one file the player can copy or move aside. Each write
// is one transaction (a value's a single statement in autocommit). synchronous = EXTRA makes SQLite
// fsync the journal, then the database, and also the directory after deleting the
// journal, before the commit returns: a write that returned is on disk. That is more than
// surviving SIGKILL asks (the kernel already holds every byte written by then) and covers
// a power cut too; the game writes a handful of keys per level, so the syncs cost nothing
// the player notices. A crash in the middle of a write leaves a hot journal beside the file,
// and the next open rolls the half-written transaction back.
bool configure_journal(sqlite3* db, std::string& why) {
    std::string mode;
    if (!query_first(db, "PRAGMA journal_mode = DELETE", mode, why)) return false;
    if (mode != "delete") {
        why = "cannot use the rollback journal (journal mode is " + mode + ")";
        return false;
    }
    return exec(db, "PRAGMA synchronous = EXTRA", why);
}

void configure_connection(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    // A second copy of the game (or a desktop tool) may hold the file for a moment.
    sqlite3_busy_timeout(db, StoreFileGuard::busy_timeout_ms);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

SqliteConnection open_existing(const std::string& path, std::string& why) {
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE: a file that vanished is not silently recreated here.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteConnection db(raw);
    if (rc != SQLITE_OK) {
        why = message_of(raw);
        return {};
    }
    configure_connection(raw);
    return db;
}

bool build_schema(const std::string& path, std::string& why) {
    SqliteConnection db = open_existing(path, why);
    if (!db) return false;
    std::string sql = "BEGIN;";
    sql += "PRAGMA application_id = " + std::to_string(StoreFileGuard::application_id) + ";";
    sql += "PRAGMA user_version = " + std::to_string(StoreFileGuard::schema_version) + ";";
    for (const StoreTable* table : file_tables)
        sql += std::string(table->sql[StoreFileGuard::schema_version - 1]) + ";";
    sql += "COMMIT;";
    return configure_journal(db.get(), why) && exec(db.get(), sql, why);
}

void sync_directory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Makes a new store at `path` without ever leaving a half-made file under that name: the
// store is built under a temporary name beside it and linked into place once complete. A
// crash while creating leaves at most a stray "haybrook.db.new-*" file, never an empty
// "haybrook.db" that the next start would have to refuse. If another copy of the game
// created the store meanwhile, that one is kept.
bool create_store(const fs::path& path, std::string& error) {
    const std::string where = path.string() + ": ";
    fs::path dir = path.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) {
            error = where + "cannot create the data directory " + dir.string() + " (" + ec.message() + ")";
            return false;
        }
    }
    std::string temp = path.string() + ".new-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = where + "cannot create the preference store (" + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    std::string why;
    bool ok = build_schema(temp, why);
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        int link_errno = errno;
        // Filesystems without hard links: rename, which cannot refuse an existing name.
        if (fs::exists(path, ec) || ::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            why = std::strerror(link_errno);
        }
    }
    ::unlink(temp.c_str());
    ::unlink((temp + "-journal").c_str());
    if (!ok) {
        error = where + "cannot create the preference store (" + why + ")";
        return false;
    }
    sync_directory(dir);
    return true;
}

// A journal beside a missing store belongs to another file: a store that was moved aside
// or removed after a crash. SQLite would roll such a rollback journal into the new store
// made under that name (and read a "-wal" as its log), damaging it; the old store, for its
// part, needs that journal to be whole. So it is moved aside, under a name no store uses,
// before the new store is made, and the player is told where it went.
bool move_orphan_journals(const fs::path& path, const std::string& where, std::string& error) {
    for (const char* suffix : {"-journal", "-wal"}) {
        const std::string from = path.string() + suffix;
        struct stat st {};
        if (::lstat(from.c_str(), &st) != 0) continue;
        std::string to;
        for (int n = 1;; ++n) {
            to = from + ".orphan-" + std::to_string(n);
            if (::link(from.c_str(), to.c_str()) == 0) {
                ::unlink(from.c_str());
                break;
            }
            if (errno == EEXIST) continue;
            int why = errno;
            // Filesystems without hard links: rename, once no file has the name.
            std::error_code ec;
            if (why == EPERM || why == ENOTSUP || why == EXDEV) {
                if (fs::exists(to, ec)) continue;
                if (!ec && ::rename(from.c_str(), to.c_str()) == 0) break;
                why = ec ? ec.value() : errno;
            }
            error = where + "cannot move aside " + from + ", a journal left there without its store (" +
                    std::strerror(why) + ")";
            return false;
        }
        sync_directory(path.parent_path());
        report_store_failure(where + "the journal " + from + " was there without its store: moved aside to " + to +
                             " so that it is not rolled into the new store (it belongs beside the store file that "
                             "was moved away, under that file's name with \"" +
                             suffix + "\" added)");
    }
    return true;
}

// SQLite locks the bytes from 1 GiB to 1 GiB + 511; the copy lock is the byte after them.
#ifndef __EMSCRIPTEN__
constexpr off_t copy_lock_byte = 0x40000000 + 512;
#endif

// Takes the copy lock on an existing store file. The lock of an open file description, not
// of the process: a process's lock would go whenever any descriptor of the file is closed
// (SQLite's own, or the header check's of the event sink's connection). Closing this one
// drops the process's locks on the file in turn, SQLite's included, so it is closed only
// after the store's connection, between statements. A write-protected file gets no lock
// here: the read-only check refuses it later, saying so.
bool take_copy_lock(const fs::path& path, const std::string& where, int& lock, std::string& error,
                    StoreProblem& problem) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has no locks: the page keeps a second tab out instead
    // (docs/web.md), before the game opens the store.
    (void)path, (void)where, (void)lock, (void)error, (void)problem;
    return true;
#else
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return true;
        problem = StoreProblem::Access;
        error = where + "cannot open the preference store (" + std::strerror(errno) + ")";
        return false;
    }
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = copy_lock_byte;
    byte.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &byte) == 0) {
        lock = fd;
        return true;
    }
    int lock_errno = errno;
    ::close(fd);
    if (lock_errno == EAGAIN || lock_errno == EACCES) {
        problem = StoreProblem::OtherCopy;
        error = where + "preference store already in use by another copy of the game";
    } else {
        problem = StoreProblem::Access;
        error = where + "cannot lock the preference store (" + std::strerror(lock_errno) + ")";
    }
    return false;
#endif
}

// Reads the file's header without SQLite, so that a file of another kind, or of another
// program, is told apart from a damaged store before anything opens it.
bool check_header(const fs::path& path, const std::string& where, std::string& error, StoreProblem& problem) {
    char header[100] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = where + "cannot open the preference store (" + std::strerror(errno) + ")";
        problem = StoreProblem::Access;
        return false;
    }
    problem = StoreProblem::Unusable;
    std::size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        error = where + "not a preference store (not an SQLite database)";
        return false;
    }
    auto byte = [&](int k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(header[k])); };
    std::uint32_t id = byte(68) << 24 | byte(69) << 16 | byte(70) << 8 | byte(71);
    if (id != static_cast<std::uint32_t>(StoreFileGuard::application_id)) {
        error = where + "not a preference store (an SQLite database of another program)";
        return false;
    }
    return true;
}

// A name read from the file, for an error line: quoted, control bytes shown as \xNN, short.
std::string printable(std::string_view name) {
    std::string out = "\"";
    for (unsigned char c : name.substr(0, 60)) {
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + (name.size() > 60 ? "...\"" : "\"");
}

// The file's schema must be exactly what the game makes for the file's layout: its tables, as
// their services declare them, and the key index SQLite makes for the preferences. Anything else in
// it runs inside the game's own statements (a trigger deletes every key on the next save) or
// is not the game's to keep: a trigger, a view, an index, a table of some other program, or
// one of ours changed. Such a file is refused, as it is.
bool check_layout(sqlite3* db, long long version, const std::string& where, std::string& error,
                  StoreProblem& problem) {
    struct Object {
        const char* type;
        const char* name;
        const char* table;
        const char* sql; // null: SQLite's own index, which has no SQL
        bool seen = false;
    };
    std::vector<Object> expected;
    for (const StoreTable* table : file_tables) {
        expected.push_back({"table", table->name, table->name, table->sql[version - 1]});
        if (table->key_index) expected.push_back({"index", table->key_index, table->name, nullptr});
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", -1, &raw, nullptr);
    SqliteStatement stmt(raw);
    while ((rc == SQLITE_OK || rc == SQLITE_ROW) && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::string type(column_text(raw, 0)), name(column_text(raw, 1));
        Object* ours = nullptr;
        for (Object& o : expected)
            if (type == o.type && name == o.name) ours = &o;
        if (!ours) {
            error = where + "preference store changed by another program (it holds the " + type + " " +
                    printable(name) + ", which the game does not make)";
            return false;
        }
        const bool has_sql = sqlite3_column_type(raw, 3) != SQLITE_NULL;
        if (column_text(raw, 2) != ours->table || has_sql != (ours->sql != nullptr) || (has_sql && column_text(raw, 3) != ours->sql)) {
            error = where + "preference store changed by another program (its " + type + " " + printable(name) +
                    " is not as the game makes it)";
            return false;
        }
        ours->seen = true;
    }
    if (rc != SQLITE_DONE) {
        problem = problem_of(db);
        error = problem == StoreProblem::InUse ? in_use(where, db)
                                               : where + "damaged preference store (" + message_of(db) + ")";
        return false;
    }
    for (const Object& o : expected) {
        if (o.seen) continue;
        error = where + "damaged preference store (no such " + o.type + ": " + o.name + ")";
        return false;
    }
    return true;
}

// Checks that an opened file with our marker is a sound store, reading only: nothing is
// written to a file that fails here. The single exception is SQLite's own recovery: a hot
// journal left by a crash in the middle of a write is rolled back on the first read. Gives
// the file's layout in `version`.
bool check_store(sqlite3* db, const std::string& where, long long& version, std::string& error,
                 StoreProblem& problem) {
    std::string why;
    problem = StoreProblem::Unusable;
    // The first read waits out (for busy_timeout_ms) a lock that a writer holds.
    if (!query_int(db, "PRAGMA user_version", version, why)) {
        problem = problem_of(db);
        error = problem == StoreProblem::InUse ? in_use(where, db) : where + "damaged preference store (" + why + ")";
        return false;
    }
    if (version > StoreFileGuard::schema_version) {
        error = where + "preference store of a newer version of the game (layout " + std::to_string(version) + ")";
        return false;
    }
    if (version < StoreFileGuard::unchecked_schema_version) {
        error = where + "damaged preference store (unknown layout " + std::to_string(version) + ")";
        return false;
    }
    if (!check_layout(db, version, where, error, problem)) return false;
    // The full check, not the quick one: only it compares the key index with the table. A
    // damaged index passes the quick check, and then reads miss keys that are there, or find
    // one key's value under another, and writes leave a key twice.
    std::string verdict;
    if (!query_first(db, "PRAGMA integrity_check", verdict, why)) {
        problem = problem_of(db);
        error = problem == StoreProblem::InUse ? in_use(where, db) : where + "damaged preference store (" + why + ")";
        return false;
    }
    if (verdict != "ok") {
        // The check's report spans lines ("*** in database main ***", "Page 4: ..."): keep
        // the error on one line, and short.
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        if (verdict.size() > 200) verdict = verdict.substr(0, 200) + "...";
        error = where + "damaged preference store (" + verdict + ")";
        return false;
    }
    for (const StoreTable* table : file_tables) {
        std::string damage;
        if (table->rows_hold(db, static_cast<int>(version), damage)) continue;
        if (!damage.empty()) {
            error = where + "damaged preference store (" + damage + ")";
        } else {
            problem = problem_of(db);
            error = problem == StoreProblem::InUse ? in_use(where, db)
                                                   : where + "damaged preference store (" + message_of(db) + ")";
        }
        return false;
    }
    return true;
}

// Opens and checks a store file for StoreFileGuard::open; with `lock`, takes the copy lock
// too, before anything else can wait on another copy's writes.
SqliteConnection open_checked(const fs::path& path, std::string& error, StoreProblem* problem_out, int* lock,
                              int* layout = nullptr) {
    StoreProblem ignored;
    StoreProblem& problem = problem_out ? *problem_out : ignored;
    problem = StoreProblem::Access;
    const std::string where = path.string() + ": ";
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) {
        if (!move_orphan_journals(path, where, error) || !create_store(path, error)) return {};
        st = fs::status(path, ec);
    }
    if (st.type() != fs::file_type::regular) {
        if (!ec) problem = StoreProblem::Unusable;
        error = where + (ec ? "cannot use the preference store (" + ec.message() + ")"
                            : std::string("not a preference store (not a regular file)"));
        return {};
    }
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = where + "cannot use the preference store (" + ec.message() + ")";
        return {};
    }
    if (size == 0) {
        problem = StoreProblem::Unusable;
        error = where + "not a preference store (the file is empty)";
        return {};
    }
    if (!check_header(path, where, error, problem)) return {};
    if (lock && !take_copy_lock(path, where, *lock, error, problem)) return {};
    std::string why;
    SqliteConnection db = open_existing(path.string(), why);
    if (!db) {
        problem = StoreProblem::Access;
        error = where + "cannot open the preference store (" + why + ")";
        return {};
    }
    long long version = 0;
    if (!check_store(db.get(), where, version, error, problem)) return {};
    // SQLite falls back to reading only when the file is write-protected; the game would
    // then lose every write, so it is refused here instead.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        problem = StoreProblem::Access;
        error = where + "cannot use the preference store (the file is read-only)";
        return {};
    }
    // A write as the game's writes go, rolled back: it takes the write lock, which a program
    // in the middle of a long write keeps (the game's writes would then fail one by one), and
    // it writes the journal beside the file, which a directory the game may not write into
    // cannot hold (every save of the run would fail). Either way the file is refused now.
    // The file itself is not written: the rollback only drops the journal.
    const std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(version) + "; ROLLBACK;";
    if (!configure_journal(db.get(), why) || !exec(db.get(), probe, why)) {
        problem = problem_of(db.get());
        if (problem == StoreProblem::InUse)
            error = in_use(where, db.get());
        else if (sqlite3_extended_errcode(db.get()) == SQLITE_READONLY_DIRECTORY)
            error = where + "cannot use the preference store (the game may not write in its directory " +
                    path.parent_path().string() + ", where each save makes its journal)";
        else
            error = where + "cannot use the preference store (" + why + ")";
        return {};
    }
    problem = StoreProblem::None;
    if (layout) *layout = static_cast<int>(version);
    return db;
}

} // namespace

std::optional<StoreFileGuard> StoreFileGuard::open(const fs::path& path, CopyLock lock, std::string& error,
                                                   StoreProblem* problem) {
    int copy_lock = -1, layout = 0;
    SqliteConnection db = open_checked(path, error, problem, lock == CopyLock::Take ? &copy_lock : nullptr, &layout);
    if (!db) {
        if (copy_lock >= 0) ::close(copy_lock);
        return std::nullopt;
    }
    return StoreFileGuard(path, std::move(db), copy_lock, layout);
}

StoreFileGuard::StoreFileGuard(fs::path path, SqliteConnection db, int copy_lock, int layout)
    : path_(std::move(path)), copy_lock_(copy_lock), db_(std::move(db)), layout_(layout) {}

StoreFileGuard::StoreFileGuard(StoreFileGuard&& other) noexcept
    : path_(std::move(other.path_)), copy_lock_(std::exchange(other.copy_lock_, -1)), db_(std::move(other.db_)),
      layout_(other.layout_) {}

StoreFileGuard::~StoreFileGuard() {
    db_.reset();
    if (copy_lock_ >= 0) ::close(copy_lock_);
}

StoreFileGuard::FileState StoreFileGuard::file_state() const {
    struct stat now {}, ours {};
    if (::stat(path_.c_str(), &now) != 0 && errno == ENOENT) return FileState::Gone;
    const bool replaced = copy_lock_ >= 0 && ::fstat(copy_lock_, &ours) == 0 &&
                          (now.st_dev != ours.st_dev || now.st_ino != ours.st_ino);
    return replaced ? FileState::Replaced : FileState::Kept;
}

int StoreFileGuard::upgrade(int attempts, std::string& why) {
    if (layout_ == schema_version) return SQLITE_OK;
    sqlite3* db = db_.get();
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (!is_busy(rc)) break;
    }
    if (rc != SQLITE_OK) {
        why = message_of(db);
        return rc;
    }
    // Read again under the write lock: the other service of the run, on its own connection,
    // may have brought the file to the current layout since this one opened it.
    long long version = 0;
    if (!query_int(db, "PRAGMA user_version", version, why)) {
        rc = sqlite3_errcode(db);
    } else if (version < unchecked_schema_version || version > schema_version) {
        why = "its layout became " + std::to_string(version) + " while the game ran";
        rc = SQLITE_CORRUPT;
    }
    for (const StoreTable* table : file_tables) {
        if (rc != SQLITE_OK || version == schema_version) break;
        if (std::string_view(table->sql[version - 1]) != table->sql[schema_version - 1])
            rc = table->give_checksums(db);
    }
    const std::string set_layout = "PRAGMA user_version = " + std::to_string(schema_version);
    if (rc == SQLITE_OK && version != schema_version) rc = sqlite3_exec(db, set_layout.c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (why.empty()) why = message_of(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    }
    layout_ = schema_version;
    return SQLITE_OK;
}

StoreProblem StoreFileGuard::problem_of(sqlite3* db) {
    return hb::engine::problem_of(db);
}

bool StoreFileGuard::is_busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::string StoreFileGuard::printable(std::string_view name) {
    return hb::engine::printable(name);
}

} // namespace hb::engine
