// The store under SIGKILL: the real haybrook binary writes the game's keys through the
// console, acknowledging each write with a `pref get`, and is killed at random moments —
// while starting, while creating or opening the store, between writes and in the middle of
// them. After every kill the file must open and hold exactly the writes up to some point
// at or past the last acknowledged one: nothing acknowledged is lost, nothing is mixed.
//
// HB_KILLS sets the number of kills (default 200; `tools/kill_soak 2000` for long runs),
// HB_KILL_SEED the seed of the random moments (printed, so a failure can be replayed).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/store/store_files.hpp"
#include "console/console_paths.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using StoredValue = std::variant<int, std::string>;
using StoreState = std::map<std::string, StoredValue>;

struct Write {
    std::string key;
    StoredValue value;
};

// The game's own keys: those it writes, and those only a player's old file could hold.
const char* const game_keys[] = {"LevelNumber", "LevelUnlocked", "Simul", "Sound", "sound",
                                 "SoundOn",     "audio1",        "one",   "Truck"};

std::string console_text(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// The console lines of one write and of its acknowledgement, and the acknowledgement.
std::string command_of(const Write& w) {
    std::string value = std::holds_alternative<int>(w.value) ? std::to_string(std::get<int>(w.value))
                                                             : console_text(std::get<std::string>(w.value));
    return "pref set " + w.key + " " + value + "\npref get " + w.key + "\n";
}
std::string ack_of(const Write& w) {
    const int* number = std::get_if<int>(&w.value);
    std::string text = number ? std::string() : std::get<std::string>(w.value);
    return "pref " + w.key + ": int " + std::to_string(number ? *number : 0) + ", text " +
           engine::ConsolePaths::format(Value(text));
}

class WriteMaker {
public:
    explicit WriteMaker(std::mt19937& rng) : rng_(rng) {}
    Write next() {
        Write w;
        w.key = game_keys[pick(std::size(game_keys))];
        bool text = w.key == "audio1" ? pick(10) < 8 : pick(10) < 2; // keys change type too
        if (!text) {
            const int special[] = {0, 1, 2, 15, 16, -1, INT_MIN, INT_MAX};
            w.value = pick(3) == 0 ? special[pick(std::size(special))]
                                   : static_cast<int>(std::uniform_int_distribution<int>(-1000, 100000)(rng_));
            return w;
        }
        const char* special[] = {
            "on", "off", "", "5", "it's \"quoted\" \\ back", "Bl\xC3\xA9 \xF0\x9F\x9A\x9C\ttab\nline"};
        if (pick(2) == 0) {
            w.value = std::string(special[pick(std::size(special))]);
            return w;
        }
        std::string s;
        for (std::size_t n = pick(120); n > 0; --n)
            s += static_cast<char>(' ' + pick(95)); // printable ASCII, quotes and backslashes included
        w.value = s;
        return w;
    }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    std::mt19937& rng_;
};

// What the store file holds, read with a plain connection after the game's own open.
bool read_state(const fs::path& file, StoreState& out, std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT key, value FROM preference", -1, &stmt, nullptr) == SQLITE_OK;
    out.clear();
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER)
            out[key] = static_cast<int>(sqlite3_column_int64(stmt, 1));
        else
            out[key] =
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), sqlite3_column_bytes(stmt, 1));
    }
    if (!ok || rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        ok = false;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

std::string describe_state(const StoreState& s) {
    std::string out;
    for (const auto& [k, v] : s)
        out += k + "=" +
               (std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v))
                                               : console_text(std::get<std::string>(v))) +
               " ";
    return out.empty() ? "(empty)" : out;
}

// One run of the game, fed writes until it is killed (or, with no kill moment, until it
// has acknowledged `until_acked` writes and its input is closed).
struct Child {
    pid_t pid = -1;
    int to = -1, from = -1;
    fs::path errors;

    static Child start(const fs::path& store, const fs::path& errors) {
        int in[2], out[2];
        Child c;
        c.errors = errors;
        if (::pipe(in) != 0 || ::pipe(out) != 0) return c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]), ::close(err);
            ::execl(HB_BINARY, HB_BINARY, "--headless", "--prefs", store.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        c.to = in[1];
        c.from = out[0];
        ::fcntl(c.from, F_SETFL, O_NONBLOCK);
        return c;
    }
};

struct RoundResult {
    std::vector<Write> sent;
    std::size_t acked = 0;
    int status = 0;
    std::string failure; // a wrong acknowledgement or a child that died on its own
};

// Feeds writes, a few in flight at a time, and reads acknowledgements until `deadline`;
// then kills. Every acknowledgement must be the reading of the write it follows.
RoundResult run_round(const fs::path& store, const fs::path& errors, WriteMaker& maker, std::mt19937& rng,
                      Clock::time_point deadline, std::size_t until_acked = 0) {
    RoundResult r;
    Child c = Child::start(store, errors);
    if (c.pid < 0) {
        r.failure = "cannot start " HB_BINARY;
        return r;
    }
    std::size_t window = std::uniform_int_distribution<std::size_t>(1, 8)(rng);
    std::string pending; // output not yet cut into lines
    bool closed = false, eof = false;
    while (!eof) {
        if (!closed && r.sent.size() - r.acked < window && (until_acked == 0 || r.sent.size() < until_acked)) {
            Write w = maker.next();
            std::string cmd = command_of(w);
            if (::write(c.to, cmd.data(), cmd.size()) != static_cast<ssize_t>(cmd.size())) break; // it died
            r.sent.push_back(std::move(w));
            continue;
        }
        if (until_acked && r.acked >= until_acked && !closed) {
            ::close(c.to);
            closed = true;
        }
        int wait_ms = 1000;
        if (!until_acked) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            wait_ms = static_cast<int>((left + 999) / 1000);
        }
        pollfd p{c.from, POLLIN, 0};
        if (::poll(&p, 1, std::min(wait_ms, 5000)) == 0) {
            if (until_acked) {
                r.failure = "the game stopped answering";
                break;
            }
            continue;
        }
        char buf[4096];
        ssize_t n = ::read(c.from, buf, sizeof buf);
        if (n == 0) eof = true;
        if (n > 0) pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (r.acked >= r.sent.size() || line != ack_of(r.sent[r.acked])) {
                r.failure = "unexpected output \"" + line + "\"";
                break;
            }
            ++r.acked;
        }
        if (!r.failure.empty()) break;
    }
    if (!until_acked) ::kill(c.pid, SIGKILL);
    if (!closed) ::close(c.to);
    ::waitpid(c.pid, &r.status, 0);
    // Lines printed before the kill are acknowledgements too.
    ::fcntl(c.from, F_SETFL, 0);
    char buf[4096];
    for (ssize_t n; (n = ::read(c.from, buf, sizeof buf)) > 0;)
        pending.append(buf, static_cast<std::size_t>(n));
    ::close(c.from);
    for (std::size_t nl; r.failure.empty() && (nl = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (r.acked >= r.sent.size() || line != ack_of(r.sent[r.acked]))
            r.failure = "unexpected output \"" + line + "\"";
        else
            ++r.acked;
    }
    if (r.failure.empty() && !until_acked && !(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL))
        r.failure = "the game ended on its own (status " + std::to_string(r.status) + ")";
    return r;
}

long env_number(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// SIGPIPE would end the test when the game dies with a write of ours in its pipe.
struct IgnoreSigpipe {
    struct sigaction old {};
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old, nullptr); }
};

TEST(StoreUnderKill, EveryAcknowledgedWriteSurvivesSigkill) {
    HB_SKIP_ON_WEB(kills_a_writer);
    const long kills = env_number("HB_KILLS", 200);
    const unsigned seed = static_cast<unsigned>(env_number("HB_KILL_SEED", std::random_device{}()));
    std::printf("kill soak: %ld kills, HB_KILL_SEED=%u\n", kills, seed);
    IgnoreSigpipe ignore_sigpipe;
    std::mt19937 rng(seed);
    WriteMaker maker(rng);
    ScratchDir dir;
    const fs::path errors = dir / "stderr.txt";

    // A calibration run, not killed: how long start-up and a write take on this machine,
    // so that the kill moments cover both however fast or slow the build is.
    fs::path store = dir / "calibration" / "haybrook.db";
    auto t0 = Clock::now();
    RoundResult calibration = run_round(store, errors, maker, rng, {}, 12);
    double run_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ASSERT_EQ(calibration.failure, "") << read_bytes(errors);
    ASSERT_EQ(calibration.acked, 12u);
    ASSERT_TRUE(WIFEXITED(calibration.status) && WEXITSTATUS(calibration.status) == 0) << read_bytes(errors);
    const double window_ms = std::max(20.0, run_ms * 1.2);

    int survived = 0, fresh_stores = 0, mid_start = 0;
    std::size_t acknowledged = 0;
    StoreState state; // what the current file held after the last kill
    store = dir / "store0" / "haybrook.db";
    for (long k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k + 1) + " of " + std::to_string(kills) +
                     ", HB_KILL_SEED=" + std::to_string(seed));
        // Now and then a fresh store, so kills also land while one is being created.
        if (k > 0 && std::uniform_int_distribution<int>(0, 19)(rng) == 0) {
            store = dir / ("store" + std::to_string(k)) / "haybrook.db";
            state.clear();
            ++fresh_stores;
        }
        double at_ms = std::uniform_real_distribution<double>(0, window_ms)(rng);
        auto deadline = Clock::now() + std::chrono::microseconds(static_cast<long>(at_ms * 1000));
        RoundResult r = run_round(store, errors, maker, rng, deadline);
        ASSERT_EQ(r.failure, "") << read_bytes(errors);
        EXPECT_EQ(read_bytes(errors), "") << "the game reported a problem";
        if (r.acked == 0) ++mid_start;
        acknowledged += r.acked;

        if (!fs::exists(store)) {
            // Killed before the store was made: nothing can have been acknowledged.
            ASSERT_EQ(r.acked, 0u);
            ASSERT_TRUE(state.empty());
            ++survived;
            continue;
        }
        std::string error;
        ASSERT_TRUE(engine::SqlitePreferenceStore::open(store, error)) << error;
        StoreState now;
        ASSERT_TRUE(read_state(store, now, error)) << error;
        // The file holds the writes up to some point: at or after the last acknowledged one.
        StoreState expected = state;
        for (std::size_t n = 0; n < r.acked; ++n)
            expected[r.sent[n].key] = r.sent[n].value;
        bool matched = expected == now;
        for (std::size_t n = r.acked; !matched && n < r.sent.size(); ++n) {
            expected[r.sent[n].key] = r.sent[n].value;
            matched = expected == now;
        }
        ASSERT_TRUE(matched) << r.acked << " of " << r.sent.size()
                             << " writes acknowledged\n  before: " << describe_state(state)
                             << "\n  now:    " << describe_state(now);
        state = now;
        ++survived;
    }
    std::printf("kill soak: %d kills survived; %zu writes acknowledged; %d fresh stores; %d kills before the first "
                "acknowledgement; kill window %.1f ms\n",
                survived, acknowledged, fresh_stores, mid_start, window_ms);
    EXPECT_EQ(survived, kills);
}

} // namespace
} // namespace hb::test
