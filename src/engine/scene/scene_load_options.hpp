#pragma once
// How strictly scene files are checked, and what they are checked against.
#include <filesystem>
#include <string>
#include <vector>

namespace hb::engine {

struct SceneLoadOptions {
    // A needed reference left unassigned is an error, not a warning.
    bool strict = false;
    // The assets directory: clip files live in its audio/ directory, and a clip is kept by
    // its path relative to it (what the sound device opens); renderers' models live in its
    // models/ directory. Empty: clip files and models are not looked for, and a clip keeps
    // the name its scene gives.
    std::filesystem::path assets_directory;
    // The project's tags; empty: any tag is accepted.
    std::vector<std::string> tags;
};

} // namespace hb::engine
