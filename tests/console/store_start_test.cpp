// Starting the game on a store file it cannot use: the real binary refuses to start with
// exit code 2 and one line that names the file, says what is wrong and what to do; the file
// is kept exactly as it was and nothing is created beside it. Also what the start does about
// a journal left without its store, and about a second copy of the game on the same store.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "binary_run.hpp"
#include "engine/store/sqlite_preference_store.hpp"
#include "support/web_skips.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;
using engine::store_problem_advice;
using engine::StoreProblem;

// A store of the game with a few keys, as a run of the game leaves it.
void make_store(const fs::path& file, int filler_keys = 0) {
    std::string error;
    auto store = engine::SqlitePreferenceStore::open(file, error);
    ASSERT_TRUE(store) << error;
    store->set_int("LevelUnlocked", 7);
    store->set_string("audio1", "off");
    for (int k = 0; k < filler_keys; ++k)
        store->set_string("key" + std::to_string(k), std::string(300, 'a' + k % 26));
}

struct BadStart {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string what;
    StoreProblem problem;
    const char* lock = nullptr; // the SQL with which a second program holds the file
};

const std::vector<BadStart> bad_starts = {
    {"zero-length file", [](const fs::path& p) { write_bytes(p, ""); }, "not a preference store (the file is empty)",
     StoreProblem::Unusable},
    {"store truncated to a third",
     [](const fs::path& p) {
         make_store(p, 100);
         fs::resize_file(p, fs::file_size(p) / 3);
     },
     "damaged preference store (", StoreProblem::Unusable},
    {"store cut inside its header",
     [](const fs::path& p) {
         make_store(p);
         fs::resize_file(p, 50);
     },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"a text file", [](const fs::path& p) { write_bytes(p, "LevelUnlocked=7\naudio1=off\n"); },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"a file of another format",
     [](const fs::path& p) { write_bytes(p, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(400, '\0')); },
     "not a preference store (not an SQLite database)", StoreProblem::Unusable},
    {"another program's SQLite database",
     [](const fs::path& p) { run_sql(p, "CREATE TABLE preference (key TEXT, value);"); },
     "not a preference store (an SQLite database of another program)", StoreProblem::Unusable},
    {"a store of a newer version",
     [](const fs::path& p) {
         make_store(p);
         run_sql(p, "PRAGMA user_version = 4;");
     },
     "preference store of a newer version of the game (layout 4)", StoreProblem::Unusable},
    // Before, the next save ran the trigger: every key gone, the key just written read 0, exit 0.
    {"a store with a trigger another program added",
     [](const fs::path& p) {
         make_store(p);
         run_sql(p, "CREATE TRIGGER wipe AFTER INSERT ON preference BEGIN DELETE FROM preference; END;");
     },
     "preference store changed by another program (it holds the trigger \"wipe\", which the game does not make)",
     StoreProblem::Unusable},
    {"a store with a bit flipped inside a value",
     [](const fs::path& p) {
         make_store(p);
         change_stored_value(p, "LevelUnlocked", 7, 5);
     },
     "damaged preference store (the stored value of \"LevelUnlocked\" fails its checksum)", StoreProblem::Unusable},
    {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "not a preference store (not a regular file)",
     StoreProblem::Unusable},
    {"a store another program holds locked", [](const fs::path& p) { make_store(p); },
     "preference store in use by another program (database is locked)", StoreProblem::InUse, "BEGIN EXCLUSIVE"},
    {"a store another program is writing", [](const fs::path& p) { make_store(p); },
     "preference store in use by another program (database is locked)", StoreProblem::InUse, "BEGIN IMMEDIATE"},
};

TEST(StoreAtStart, AFileTheGameCannotUseStopsTheStartAndIsKept) {
    HB_SKIP_ON_WEB(starts_the_game);
    for (const BadStart& bad : bad_starts) {
        SCOPED_TRACE(bad.name);
        ScratchDir dir;
        fs::create_directory(dir / "data");
        const fs::path file = dir / "data" / "haybrook.db";
        bad.make(file);
        const std::string before = fs::is_regular_file(file) ? read_bytes(file) : "";
        const auto names = ScratchDir::names_in(dir / "data");
        // Taken last: closing any descriptor of the file in this process (as read_bytes does)
        // would drop this process's locks on it.
        HeldLock lock;
        if (bad.lock) lock.take(file, bad.lock);

        BinaryOutcome r =
            run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref set LevelUnlocked 1\necho ran\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "") << "a command ran";
        const std::string start = "haybrook: " + file.string() + ": ";
        EXPECT_THAT(r.err, ::testing::StartsWith(start + bad.what));
        EXPECT_THAT(r.err, ::testing::EndsWith("; " + std::string(store_problem_advice(bad.problem)) + "\n"));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        lock.release();
        if (fs::is_regular_file(file)) {
            EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
        }
        EXPECT_EQ(ScratchDir::names_in(dir / "data"), names) << "something was made beside the file";
    }
}

// Once the other program lets go, the same file opens with everything it held.
TEST(StoreAtStart, ALockedStoreOpensOnceReleasedWithItsKeys) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    make_store(file);
    {
        HeldLock lock;
        lock.take(file, "BEGIN EXCLUSIVE");
        EXPECT_EQ(run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\n").code, 2);
    }
    BinaryOutcome r =
        run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\npref get audio1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelUnlocked: int 7, text \"\"\npref audio1: int 0, text \"off\"\n");
}

// Opening a sound store writes nothing to it: a run that only reads leaves its bytes alone.
TEST(StoreAtStart, ARunThatOnlyReadsLeavesTheFileAsItWas) {
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    make_store(file, 20);
    const std::string before = read_bytes(file);
    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref get LevelUnlocked\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(read_bytes(file) == before);
    EXPECT_EQ(dir.names(), std::set<std::string>{"haybrook.db"});
}

// Who runs the game in a test of a directory it may not write in. Root may write anywhere,
// so as root (as CI runs) the game is started as "nobody" through setpriv.
struct Unprivileged {
    std::vector<std::string> launcher;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::string skip; // why the test cannot run here
};

Unprivileged unprivileged() {
    Unprivileged who;
    if (::geteuid() != 0) return who;
    bool found = false;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t at = 0; !found && at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        found = ::access((dirs.substr(at, end - at) + "/setpriv").c_str(), X_OK) == 0;
        at = end + 1;
    }
    const passwd* user = ::getpwnam("nobody");
    const group* grp = ::getgrnam("nogroup");
    if (!found || !user || !grp) {
        who.skip = "running as root, and setpriv (util-linux) or the user nobody:nogroup is missing: cannot drop to "
                   "an unprivileged user to whom the directory is read-only";
        return who;
    }
    who.launcher = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    who.uid = user->pw_uid;
    who.gid = grp->gr_gid;
    return who;
}

// A directory the game may not write in: an existing store there would open and then lose
// every save of the run (each write needs its journal beside the file), so it is refused at
// the start, like a store that cannot be made there at all.
TEST(StoreAtStart, ADirectoryTheGameMayNotWriteInStopsTheStart) {
    const Unprivileged who = unprivileged();
    if (!who.skip.empty()) GTEST_SKIP() << who.skip;
    ScratchDir dir;
    const fs::path data = dir / "data", file = data / "haybrook.db";
    fs::create_directory(data);
    make_store(file);
    ASSERT_EQ(::chown(file.c_str(), who.uid, who.gid), 0) << std::strerror(errno);
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    struct Writable { // again at the end, so that the scratch directory can go
        fs::path dir;
        ~Writable() { fs::permissions(dir, fs::perms::owner_all); }
    } writable{data};
    const std::string before = read_bytes(file);
    const auto names = ScratchDir::names_in(data);
    struct Case {
        fs::path store;
        std::string what;
    };
    const Case cases[] = {
        {file, "cannot use the preference store (the game may not write in its directory " + data.string() +
                   ", where each save makes its journal)"},
        {data / "new.db", "cannot create the preference store (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store.string());
        BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", c.store.string()},
                                     "pref set LevelUnlocked 1\necho ran\n", who.launcher);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "") << "a command ran";
        EXPECT_EQ(r.err, "haybrook: " + c.store.string() + ": " + c.what + "; " +
                             std::string(store_problem_advice(StoreProblem::Access)) + "\n");
    }
    EXPECT_TRUE(read_bytes(file) == before) << "the file was changed";
    EXPECT_EQ(ScratchDir::names_in(data), names) << "something was made beside the file";
}

// The log ("-wal") of another SQLite database, killed before folding it back, left where a
// new store is to be made.
void leave_wal(const fs::path& file) {
    pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(2);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr,
                     nullptr);
        ::kill(::getpid(), SIGKILL); // before the log is folded back into the file
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(file.string() + "-wal")) << "no log left";
}

std::string orphan_notice(const fs::path& file, const std::string& suffix, int n) {
    const std::string journal = file.string() + suffix;
    return file.string() + ": the journal " + journal + " was there without its store: moved aside to " + journal +
           ".orphan-" + std::to_string(n) +
           " so that it is not rolled into the new store (it belongs beside the store file that was moved away, "
           "under that file's name with \"" +
           suffix + "\" added)\n";
}

// A store killed in the middle of a write and then moved aside leaves its journal behind.
// The next start moves the journal aside as well, under a name of its own, says where, and
// makes a fresh store; put back beside its store, the journal makes that store whole again.
TEST(StoreAtStart, AJournalLeftWithoutItsStoreIsMovedAsideNotRolledIntoTheNewOne) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db", old_file = dir / "old.db";
    const std::string journal = file.string() + "-journal", orphan = journal + ".orphan-1";
    make_store(file);
    ASSERT_NO_FATAL_FAILURE(leave_hot_journal(file));
    const std::string journal_bytes = read_bytes(journal);
    fs::rename(file, old_file);

    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", file.string()},
                                 "pref get LevelUnlocked\npref set LevelUnlocked 2\npref get LevelUnlocked\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelUnlocked: int 0, text \"\"\npref LevelUnlocked: int 2, text \"\"\n");
    EXPECT_EQ(r.err, orphan_notice(file, "-journal", 1));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"haybrook.db", "haybrook.db-journal.orphan-1", "old.db"}));
    EXPECT_TRUE(read_bytes(orphan) == journal_bytes) << "the journal was changed";

    fs::rename(orphan, old_file.string() + "-journal");
    r = run_binary(dir.path(), {"--headless", "--prefs", old_file.string()},
                   "pref get LevelUnlocked\npref get audio1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelUnlocked: int 7, text \"\"\npref audio1: int 0, text \"off\"\n");
    EXPECT_EQ(r.err, "");
}

// The same for the log of a store that used one ("-wal"), which SQLite would read as the new
// store's; a second one left there gets the next free name.
TEST(StoreAtStart, ALogLeftWithoutItsStoreIsMovedAsideUnderTheNextFreeName) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    const std::string wal = file.string() + "-wal";
    ASSERT_NO_FATAL_FAILURE(leave_wal(file));
    fs::remove(file);
    const std::string wal_bytes = read_bytes(wal);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("start " + std::to_string(n));
        if (n == 2) {
            fs::remove(file);
            write_bytes(wal, wal_bytes);
        }
        BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", file.string()},
                                     "pref set LevelUnlocked 2\npref get LevelUnlocked\n");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "pref LevelUnlocked: int 2, text \"\"\n");
        EXPECT_EQ(r.err, orphan_notice(file, "-wal", n));
        EXPECT_TRUE(read_bytes(wal + ".orphan-" + std::to_string(n)) == wal_bytes);
        EXPECT_FALSE(fs::exists(wal));
    }
}

// A copy of the game with its standard input on a pipe, answering commands as they come.
class RunningCopy {
public:
    RunningCopy(const fs::path& store, const fs::path& out, const fs::path& err) : out_(out) {
        int in[2];
        if (::pipe(in) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::close(in[0]), ::close(in[1]), ::close(o), ::close(e);
            ::execl(HB_BINARY, HB_BINARY, "--headless", "--prefs", store.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        to_ = in[1];
    }
    ~RunningCopy() {
        if (pid_ > 0 && to_ >= 0) finish();
    }
    bool send(const std::string& lines) {
        for (std::size_t done = 0; done < lines.size();) {
            ssize_t n = ::write(to_, lines.data() + done, lines.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Waits until the copy has printed `lines` lines; false if it ended first.
    bool wait_for_lines(std::size_t lines) {
        for (;;) {
            std::string out = read_bytes(out_);
            if (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) >= lines) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Closes its input (the end of its commands) and gives its exit code.
    int finish() {
        ::close(to_);
        to_ = -1;
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    fs::path out_;
    pid_t pid_ = -1;
    int to_ = -1;
};

// One copy of the game on a store at a time: while one plays (here: writes without a
// pause), every other copy started on the same store is refused at once with what to do;
// the first loses none of its writes, and once it ends the store opens with what it saved.
TEST(StoreAtStart, ASecondCopyOfTheGameIsRefusedWhileOneIsWriting) {
    HB_SKIP_ON_WEB(starts_the_game);
    ScratchDir dir;
    const fs::path file = dir / "haybrook.db";
    make_store(file);
    std::string writes, acks;
    const int count = 1000;
    for (int n = 0; n < count; ++n) {
        writes += "pref set LevelNumber " + std::to_string(n) + "\npref get LevelNumber\n";
        acks += "pref LevelNumber: int " + std::to_string(n) + ", text \"\"\n";
    }
    RunningCopy first(file, dir / "first.out", dir / "first.err");
    ASSERT_TRUE(first.send("pref set LevelUnlocked 8\npref get LevelUnlocked\n"));
    ASSERT_TRUE(first.wait_for_lines(1)) << read_bytes(dir / "first.err");
    std::thread writer([&] { first.send(writes); });
    ASSERT_TRUE(first.wait_for_lines(2));

    const std::string refused = "haybrook: " + file.string() +
                                ": preference store already in use by another copy of the game; " +
                                std::string(store_problem_advice(StoreProblem::OtherCopy)) + "\n";
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE("copy " + std::to_string(k + 2));
        BinaryOutcome r =
            run_binary(dir.path(), {"--headless", "--prefs", file.string()}, "pref set LevelUnlocked 1\necho ran\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "") << "a command ran";
        EXPECT_EQ(r.err, refused);
    }
    writer.join();
    EXPECT_EQ(first.finish(), 0);
    EXPECT_TRUE(read_bytes(dir / "first.out") == "pref LevelUnlocked: int 8, text \"\"\n" + acks)
        << "the first copy's answers are not its writes";
    EXPECT_EQ(read_bytes(dir / "first.err"), "");

    BinaryOutcome r = run_binary(dir.path(), {"--headless", "--prefs", file.string()},
                                 "pref get LevelUnlocked\npref get LevelNumber\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "pref LevelUnlocked: int 8, text \"\"\npref LevelNumber: int " + std::to_string(count - 1) +
                         ", text \"\"\n");
}

// A save that fails while the game runs ends the run with exit code 3, and the line says what
// became of the file. The game is fed one save, then the file is taken from under it (or
// locked past every wait), then another save.
struct LostFile {
    const char* name;
    std::function<void(const fs::path&, HeldLock&)> act;
    std::string says;
};

TEST(StoreAtStart, ASaveThatFailedEndsTheRunWithCodeThreeAndSaysWhatBecameOfTheFile) {
    HB_SKIP_ON_WEB(starts_the_game);
    const std::vector<LostFile> cases = {
        {"the file deleted", [](const fs::path& p, HeldLock&) { fs::remove(p); },
         "could not save \"LevelUnlocked\": the store's file was deleted or moved away while the game ran, so this "
         "save and every later one of the run are lost"},
        {"the file replaced",
         [](const fs::path& p, HeldLock&) {
             const fs::path other = p.string() + ".other";
             make_store(other);
             fs::rename(other, p);
         },
         "could not save \"LevelUnlocked\": the store's file was replaced by another file while the game ran; that "
         "file is left as it is, and this save and every later one of the run are lost"},
        {"the file locked past every wait", [](const fs::path& p, HeldLock& lock) { lock.take(p, "BEGIN EXCLUSIVE"); },
         "could not save \"LevelUnlocked\" (database is locked: another program held the file locked through every "
         "wait); the file keeps what it held before this save"},
    };
    for (const LostFile& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir / "haybrook.db", errors = dir / "errors.txt";
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(err, 2);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]), ::close(err);
            ::execl(HB_BINARY, HB_BINARY, "--headless", "--prefs", file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        auto say = [&](const std::string& line) { ASSERT_EQ(::write(in[1], line.data(), line.size()), ssize_t(line.size())); };
        say("pref set LevelUnlocked 4\npref get LevelUnlocked\n");
        std::string seen;
        char buf[256];
        while (seen.find('\n') == std::string::npos) {
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<std::size_t>(n));
        }
        EXPECT_EQ(seen, "pref LevelUnlocked: int 4, text \"\"\n");
        HeldLock lock;
        c.act(file, lock);
        say("pref set LevelUnlocked 5\n");
        ::close(in[1]);
        while (::read(out[0], buf, sizeof buf) > 0) {
        }
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        lock.release();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 3);
        const std::string err = read_bytes(errors);
        EXPECT_EQ(err, file.string() + ": " + c.says +
                           "\nhaybrook: 1 save of this run did not reach the preference store's file (said above); "
                           "exit code 3\n");
        EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("readonly")));
    }
}

} // namespace
} // namespace hb::test
