#include "engine/store/data_directory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace hb::engine {

namespace fs = std::filesystem;

namespace {

fs::path absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

fs::path account_home() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
    fs::path p(found->pw_dir);
    return p.is_absolute() ? p : fs::path();
}

} // namespace

fs::path default_data_directory() {
    if (fs::path xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / "haybrook";
    fs::path home = absolute_env("HOME");
    if (home.empty()) home = account_home();
    if (home.empty()) return {};
    return home / ".local" / "share" / "haybrook";
}

fs::path default_store_path() {
    fs::path dir = default_data_directory();
    return dir.empty() ? dir : dir / "haybrook.db";
}

} // namespace hb::engine
