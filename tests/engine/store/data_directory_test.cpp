/*
 * Checks how the data directory is chosen from XDG_DATA_HOME, then HOME, then the account's home,
 * and that the store's path lies in it. Each case sets both variables through ScopedEnv, which
 * puts the old values back when the case ends, so the cases do not affect each other.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>

#include "engine/store/data_directory.hpp"

namespace hb::test {
namespace {

namespace fs = std::filesystem;

// Sets (or with nullopt, unsets) an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string, because the pointer from getenv may not outlast the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Asks the account database and not HOME, so the expected path holds whatever the environment
// says.
fs::path account_data_directory() {
    return fs::path(::getpwuid(::getuid())->pw_dir) / ".local/share/haybrook";
}

TEST(DataDirectory, FollowsTheXdgRules) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg_data_home, home;
        fs::path expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, and so does a relative HOME: with "data"
    // and "pat" both are passed over.
    const Case cases[] = {
        {"XDG_DATA_HOME wins", "/srv/pat/data", "/home/pat", "/srv/pat/data/haybrook"},
        {"trailing slash", "/srv/pat/data/", "/home/pat", "/srv/pat/data/haybrook"},
        {"XDG_DATA_HOME unset", std::nullopt, "/home/pat", "/home/pat/.local/share/haybrook"},
        {"XDG_DATA_HOME empty", "", "/home/pat", "/home/pat/.local/share/haybrook"},
        {"XDG_DATA_HOME relative is ignored", "pat/data", "/home/pat", "/home/pat/.local/share/haybrook"},
        {"HOME unset: the account's home", std::nullopt, std::nullopt, account_data_directory()},
        {"HOME relative: the account's home", "data", "pat", account_data_directory()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef __EMSCRIPTEN__
        // The web has no accounts: without an absolute HOME there is no home to fall back on.
        if (!c.home || !fs::path(*c.home).is_absolute()) {
            ScopedEnv home("HOME", c.home);
            EXPECT_EQ(engine::default_data_directory(), fs::path());
            continue;
        }
#endif
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(engine::default_data_directory(), c.expected);
        EXPECT_EQ(engine::default_store_path(), c.expected / "haybrook.db");
    }
}

} // namespace
} // namespace hb::test
