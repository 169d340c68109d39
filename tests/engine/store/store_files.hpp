#pragma once
// Scratch directories and file helpers for the tests of the store file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/store/sqlite_preference_store.hpp"

namespace hb::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "haybrook-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch directory";
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names in the directory, to see that nothing was added beside a file.
    std::set<std::string> names() const { return names_in(path_); }
    static std::set<std::string> names_in(const std::filesystem::path& dir) {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }

private:
    std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a file with a plain connection of the test's own.
inline void run_sql(const std::filesystem::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// The first column of the first row of `sql` as an integer, with a plain connection.
inline long long query_int(const std::filesystem::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    long long out = -1;
    EXPECT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = sqlite3_column_int64(stmt, 0);
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Another program's connection, holding the file locked ("BEGIN EXCLUSIVE" stops reads and
// writes, "BEGIN IMMEDIATE" writes). While it holds the lock, no other descriptor of the file
// may be closed in this process (as read_bytes does): that would drop the process's locks.
class HeldLock {
public:
    void take(const std::filesystem::path& file, const char* sql) {
        ASSERT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    }
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    ~HeldLock() { release(); }

private:
    sqlite3* db_ = nullptr;
};

// Leaves a crash's hot journal beside a store: a child spills a large transaction into the
// file (a one-page cache forces it out) and is killed with SIGKILL before committing. Its
// values carry their checksums, as the game's own writes do.
inline void leave_hot_journal(const std::filesystem::path& file) {
    pid_t pid = ::fork();
    if (pid == 0) {
        using Store = engine::SqlitePreferenceStore;
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(2);
        const std::string update = "PRAGMA cache_size = 1; BEGIN; UPDATE preference SET value = 99, checksum = " +
                                   std::to_string(Store::value_checksum("LevelUnlocked", 99)) +
                                   " WHERE key = 'LevelUnlocked';";
        sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO preference VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
        const std::string value(1000, 'x');
        for (int i = 1; i <= 500; ++i) {
            const std::string key = "bulk" + std::to_string(i);
            sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, Store::value_checksum(key, std::string_view(value)));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-journal")) << "the child left no journal";
}

// Changes the byte that holds a small integer value of `key` (its record's body is the key,
// then the value, then the checksum): a bit flipped inside a stored value.
inline void change_stored_value(const std::filesystem::path& file, const std::string& key, char from, char to) {
    std::string bytes = read_bytes(file);
    std::size_t at = 0, found = std::string::npos;
    while ((at = bytes.find(key, at)) != std::string::npos) {
        if (at + key.size() < bytes.size() && bytes[at + key.size()] == from) found = at + key.size();
        at += key.size();
    }
    ASSERT_NE(found, std::string::npos) << "no stored value " << int(from) << " of " << key;
    bytes[found] = to;
    write_bytes(file, bytes);
}

} // namespace hb::test
