#pragma once
// How strictly scene files are checked, and what they are checked against.
#include <filesystem>
#include <string>
#include <vector>

namespace hb::engine {

struct SceneLoadOptions {
    // A needed reference left unassigned is an error, not a warning.
    bool strict = false;
    // Where clip files live (<assets>/audio); empty: clip files are not looked for.
    std::filesystem::path audio_directory;
    // Where renderers' models live (<assets>/models); empty: models are not looked for.
    std::filesystem::path models_directory;
    // The project's tags; empty: any tag is accepted.
    std::vector<std::string> tags;
};

} // namespace hb::engine
