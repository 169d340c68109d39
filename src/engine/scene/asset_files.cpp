#include "engine/scene/asset_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace hb::engine {

namespace fs = std::filesystem;

namespace {

// A name that cannot leave the directory it is taken in by its words alone.
bool plain_relative(const fs::path& relative) {
    return !relative.empty() && !relative.has_root_path() &&
           std::none_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; });
}

// Whether `file` (links resolved) lies below `root` (links resolved).
bool lies_within(const fs::path& root, const fs::path& file) {
    fs::path within = file.lexically_relative(root);
    return !within.empty() && within != "." && *within.begin() != "..";
}

} // namespace

fs::path inside_assets(const fs::path& assets, const fs::path& relative, std::string& error) {
    if (!plain_relative(relative)) {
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
    if (!lies_within(root, file)) {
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

CheckedAsset read_checked_asset(const fs::path& assets, const fs::path& relative, std::size_t limit) {
    CheckedAsset r;
    auto refuse = [&](AssetRefusal why, std::string error) {
        r.refusal = why;
        r.error = std::move(error);
        return std::move(r);
    };
    if (!plain_relative(relative)) return refuse(AssetRefusal::not_plain, "is not a path inside the assets");
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assets, ec);
    if (ec)
        return refuse(AssetRefusal::unreadable,
                      "cannot be looked for: the assets directory " + assets.string() + ": " + ec.message());
    // O_PATH opens the name without opening what it is (a FIFO waits for nobody, a device
    // is not touched); what it opened is then looked at, not the name again.
#ifdef __EMSCRIPTEN__
    // The page's assets are its packed files in memory, which nothing changes under the game:
    // its file system has neither O_PATH nor /proc, so the name is opened and its real path asked.
    const std::string name = (assets / relative).string();
    int at = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#else
    int at = ::open((assets / relative).c_str(), O_PATH | O_CLOEXEC);
#endif
    if (at < 0)
        return refuse(errno == ENOENT ? AssetRefusal::missing : AssetRefusal::unreadable, std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } close_at{at};
#ifdef __EMSCRIPTEN__
    const std::string self = name;
    std::string link(4096, '\0');
    ssize_t n = ::realpath(name.c_str(), link.data()) ? static_cast<ssize_t>(std::strlen(link.c_str())) : -1;
#else
    const std::string self = "/proc/self/fd/" + std::to_string(at);
    std::string link(4096, '\0');
    ssize_t n = ::readlink(self.c_str(), link.data(), link.size());
#endif
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
        return refuse(AssetRefusal::unreadable, std::string("cannot be checked: ") + std::strerror(errno));
    link.resize(static_cast<std::size_t>(n));
    r.real = link;
    if (!lies_within(root, r.real)) return refuse(AssetRefusal::outside, "leads outside the assets (to " + link + ")");
    struct stat st {};
    if (::fstat(at, &st) != 0) return refuse(AssetRefusal::unreadable, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return refuse(AssetRefusal::not_regular, S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file");
    r.size = static_cast<std::uint64_t>(st.st_size);
    if (r.size > limit) return refuse(AssetRefusal::too_large, "it is larger than " + std::to_string(limit) + " bytes");
    // Reopened through the descriptor, not the name: the same file, now for reading.
    int fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(AssetRefusal::unreadable, std::strerror(errno));
    Closer close_fd{fd};
    struct stat again {};
    if (::fstat(fd, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return refuse(AssetRefusal::unreadable, "changed while it was opened");
    std::vector<unsigned char> out(static_cast<std::size_t>(r.size));
    std::size_t got = 0;
    while (true) {
        if (got == out.size()) {
            // Grown since fstat: one byte past the limit tells a file too large.
            if (out.size() > limit) break;
            out.resize(std::min(limit < SIZE_MAX ? limit + 1 : limit, out.size() + 65536));
        }
        ssize_t k = ::read(fd, out.data() + got, out.size() - got);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return refuse(AssetRefusal::unreadable, std::strerror(errno));
        if (k == 0) break;
        got += static_cast<std::size_t>(k);
    }
    out.resize(got);
    if (got > limit) {
        r.size = got;
        return refuse(AssetRefusal::too_large, "it is larger than " + std::to_string(limit) + " bytes");
    }
    r.size = got;
    r.bytes = std::move(out);
    return r;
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
    // The name's own check first, for its words ("..", an absolute path, a link out).
    if (inside_assets(assets, relative, error).empty()) return std::nullopt;
    CheckedAsset file = read_checked_asset(assets, relative, max_bytes);
    switch (file.refusal) {
    case AssetRefusal::none:
        return std::string(file.bytes->begin(), file.bytes->end());
    case AssetRefusal::outside:
        error = file.error;
        break;
    case AssetRefusal::too_large:
        error = "is " + std::to_string(file.size) + " bytes, more than the " + size_text(max_bytes) + " " + what +
                " may have";
        break;
    default:
        error = "cannot be read: " + file.error;
        break;
    }
    return std::nullopt;
}

} // namespace hb::engine
