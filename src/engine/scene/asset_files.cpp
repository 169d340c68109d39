#include "engine/scene/asset_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace hb::engine {

namespace fs = std::filesystem;

fs::path inside_assets(const fs::path& assets, const fs::path& relative, std::string& error) {
    bool plain = !relative.empty() && !relative.has_root_path() &&
                 std::none_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; });
    if (!plain) {
        error = "is not a path inside the assets";
        return {};
    }
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assets, ec);
    if (ec) {
        error = "cannot be looked for: the assets directory " + assets.string() + ": " + ec.message();
        return {};
    }
    fs::path file = fs::weakly_canonical(assets / relative, ec);
    if (ec) {
        error = "cannot be looked for: " + ec.message();
        return {};
    }
    fs::path within = file.lexically_relative(root);
    if (within.empty() || within == "." || *within.begin() == "..") {
        error = "leads outside the assets (to " + file.string() + ")";
        return {};
    }
    return file;
}

std::optional<std::string> read_regular_file(const fs::path& path, std::string& error, std::size_t limit) {
    // Opened without waiting, then looked at through the descriptor: what is checked is
    // what is read, even if the name is replaced meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Worded like the system's own reasons, which the other cases give.
        error = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.resize(std::min<std::size_t>(limit, static_cast<std::size_t>(st.st_size)));
    std::size_t got = 0;
    while (true) {
        if (got == out.size()) {
            // The file may have grown since fstat; read on in steps up to the limit.
            if (out.size() >= limit) break;
            out.resize(std::min(limit, out.size() + 65536));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

namespace {

std::string size_text(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::optional<std::string> read_asset_file(const fs::path& assets, const fs::path& relative, std::size_t max_bytes,
                                           const std::string& what, std::string& error) {
    fs::path file = inside_assets(assets, relative, error);
    if (file.empty()) return std::nullopt;
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
    // Where the descriptor really leads: a directory on the way may have been swapped for
    // a link since the name was looked at.
    std::error_code ec;
    fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    fs::path root = fs::weakly_canonical(assets, ec);
    if (!ec && !opened.empty()) {
        fs::path within = opened.lexically_relative(root);
        if (within.empty() || within == "." || *within.begin() == "..") {
            error = "leads outside the assets (to " + opened.string() + ")";
            return std::nullopt;
        }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "cannot be read: Is a directory" : "cannot be read: Not a regular file";
        return std::nullopt;
    }
    auto too_large = [&](std::size_t bytes) {
        error = "is " + std::to_string(bytes) + " bytes, more than the " + size_text(max_bytes) + " " + what +
                " may have";
        return std::nullopt;
    };
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large(static_cast<std::size_t>(st.st_size));
    // One byte past the bound is asked for: a file that grew since fstat is refused too.
    std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    while (true) {
        if (got == out.size()) {
            if (out.size() > max_bytes) return too_large(out.size());
            out.resize(std::min(max_bytes + 1, out.size() + 65536));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > max_bytes) return too_large(got);
    out.resize(got);
    return out;
}

} // namespace hb::engine
