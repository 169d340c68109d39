#include "engine/scene/inside_directory.hpp"

#include <algorithm>
#include <iterator>

namespace hb::engine {

bool inside_directory(const std::filesystem::path& directory, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::weakly_canonical(std::filesystem::absolute(directory, ec), ec);
    if (ec) return false;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return false;
    auto [d, q] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
    // Every component of the directory matches (a trailing empty one included) and something follows.
    return (d == dir.end() || (std::next(d) == dir.end() && d->empty())) && q != p.end();
}

} // namespace hb::engine
