#pragma once
// Whether a file an asset names stays inside its directory of the assets: the path with every
// symbolic link followed and every ".." resolved must lie under the directory (itself
// resolved the same way). A path that cannot be resolved is not inside.
#include <filesystem>

namespace hb::engine {

bool inside_directory(const std::filesystem::path& directory, const std::filesystem::path& path);

} // namespace hb::engine
