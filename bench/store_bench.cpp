// Opening the preference store: what the start of the game costs, by the size of the file;
// and what one save costs. Target: a few milliseconds for a store of the game's size.
//
// A store of the game's size holds its nine keys and the events of a long season (two per
// level played: 300 here); the larger ones hold 10,000 keys, or 10,000 events. Each is
// measured as the game opens it (the store, then the event sink on its own connection) and
// as the store alone; and the file's checks by themselves, on a plain connection: the quick
// integrity check against the full one that the store runs (only the full one compares the
// key index with the table), and the write probe (a write taken back: its journal comes and
// goes beside the file).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/sqlite_analytics.hpp"
#include "engine/store/sqlite_preference_store.hpp"

namespace {

namespace fs = std::filesystem;
using hb::engine::SqliteAnalytics;
using hb::engine::SqlitePreferenceStore;

const char* const game_keys[] = {"LevelNumber", "LevelUnlocked", "Simul", "Sound", "sound",
                                 "SoundOn",     "audio1",        "one",   "Truck"};

// A store file in a scratch directory with `keys` keys (the game's first) and `events`
// events, made once per size and removed at exit.
class StoreFile {
public:
    StoreFile(int keys, int events) {
        std::string pattern = (fs::temp_directory_path() / "haybrook-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) dir_ = pattern;
        path_ = dir_ / "haybrook.db";
        std::string error;
        auto store = SqlitePreferenceStore::open(path_, error);
        if (!store) {
            error_ = error;
            return;
        }
        store.reset();
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* key = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO preference VALUES (?1, ?2, ?3)", -1, &key, nullptr);
        for (int k = 0; k < keys; ++k) {
            std::string name = k < 9 ? game_keys[k] : "key" + std::to_string(k);
            sqlite3_bind_text(key, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(key, 2, k);
            sqlite3_bind_int64(key, 3, SqlitePreferenceStore::value_checksum(name, k));
            sqlite3_step(key);
            sqlite3_reset(key);
        }
        sqlite3_finalize(key);
        sqlite3_stmt* event = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO analytics_event VALUES (?1, ?2, ?3, ?4)", -1, &event, nullptr);
        for (int e = 0; e < events; ++e) {
            std::string name = (e % 2 ? "Complete" : "Start") + std::to_string(e / 2 % 15 + 1);
            const long long time_ms = 1700000000000LL + e * 60000LL;
            sqlite3_bind_int64(event, 1, e + 1);
            sqlite3_bind_text(event, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(event, 3, time_ms);
            sqlite3_bind_int64(event, 4, SqliteAnalytics::event_checksum(e + 1, name, time_ms));
            sqlite3_step(event);
            sqlite3_reset(event);
        }
        sqlite3_finalize(event);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~StoreFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    fs::path dir_, path_;
    std::string error_;
};

const StoreFile& store_file(int keys, int events) {
    static StoreFile game(9, 300), many_keys(10000, 0), many_events(9, 10000);
    if (keys > 9) return many_keys;
    return events > 300 ? many_events : game;
}

void label(benchmark::State& state, const StoreFile& file) {
    state.SetLabel(std::to_string(state.range(0)) + " keys, " + std::to_string(state.range(1)) + " events, " +
                   std::to_string(fs::file_size(file.path()) / 1024) + " KiB");
}

// The game's start: the store, then the event sink.
void BM_OpenAsTheGameDoes(benchmark::State& state) {
    const StoreFile& file = store_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!file.error().empty()) return state.SkipWithError(file.error().c_str());
    std::string error;
    for (auto _ : state) {
        auto store = SqlitePreferenceStore::open(file.path(), error);
        auto sink = SqliteAnalytics::open(file.path(), error);
        if (!store || !sink) return state.SkipWithError(error.c_str());
    }
    label(state, file);
}
BENCHMARK(BM_OpenAsTheGameDoes)->Args({9, 300})->Args({10000, 0})->Args({9, 10000})->Unit(benchmark::kMillisecond);

void BM_OpenTheStore(benchmark::State& state) {
    const StoreFile& file = store_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!file.error().empty()) return state.SkipWithError(file.error().c_str());
    std::string error;
    for (auto _ : state) {
        auto store = SqlitePreferenceStore::open(file.path(), error);
        if (!store) return state.SkipWithError(error.c_str());
    }
    label(state, file);
}
BENCHMARK(BM_OpenTheStore)->Args({9, 300})->Args({10000, 0})->Args({9, 10000})->Unit(benchmark::kMillisecond);

// One check on a plain connection, opened once: 0 the quick integrity check, 1 the full
// one, 2 the write probe.
void BM_Check(benchmark::State& state) {
    const StoreFile& file = store_file(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!file.error().empty()) return state.SkipWithError(file.error().c_str());
    const std::string probe =
        "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(SqlitePreferenceStore::schema_version) + "; ROLLBACK;";
    const char* const checks[] = {"PRAGMA quick_check", "PRAGMA integrity_check", probe.c_str()};
    const char* const names[] = {"quick check", "full check", "write probe"};
    const int which = static_cast<int>(state.range(2));
    sqlite3* db = nullptr;
    sqlite3_open(file.path().c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        char* msg = nullptr;
        if (sqlite3_exec(db, checks[which], nullptr, nullptr, &msg) != SQLITE_OK) {
            state.SkipWithError(msg ? msg : "failed");
            sqlite3_free(msg);
            break;
        }
    }
    sqlite3_close(db);
    state.SetLabel(std::string(names[which]) + ", " + std::to_string(state.range(0)) + " keys, " +
                   std::to_string(state.range(1)) + " events");
}
BENCHMARK(BM_Check)
    ->ArgsProduct({{9}, {300}, {0, 1, 2}})
    ->ArgsProduct({{10000}, {0}, {0, 1}})
    ->ArgsProduct({{9}, {10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// One save as the game makes it: a key written in its own durable transaction, on a store
// of the game's size. The first write of the run is left out (a store of an older layout is
// upgraded by it).
void BM_Write(benchmark::State& state) {
    static const StoreFile file(9, 300);
    if (!file.error().empty()) return state.SkipWithError(file.error().c_str());
    std::string error;
    auto store = SqlitePreferenceStore::open(file.path(), error);
    if (!store) return state.SkipWithError(error.c_str());
    store->set_int("LevelUnlocked", 1);
    int n = 2;
    for (auto _ : state)
        store->set_int("LevelUnlocked", n++);
    if (!store->last_error().empty()) state.SkipWithError(store->last_error().c_str());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

// One event as the game sends it: appended with its number and checksum in its own durable
// transaction, on a store of the game's size.
void BM_Event(benchmark::State& state) {
    static const StoreFile file(9, 300);
    if (!file.error().empty()) return state.SkipWithError(file.error().c_str());
    std::string error;
    auto sink = SqliteAnalytics::open(file.path(), error);
    if (!sink) return state.SkipWithError(error.c_str());
    for (auto _ : state)
        sink->custom_event("Start3");
    if (!sink->last_error().empty()) state.SkipWithError(sink->last_error().c_str());
}
BENCHMARK(BM_Event)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
