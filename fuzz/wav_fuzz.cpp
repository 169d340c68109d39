// Sound files as a damaged disk or a careless author could leave them: the input is a clip
// of a scratch assets directory, opened through the one open-and-check path every sound of
// the game takes (SoundFile::open: a scene's clip at load, the sound device's clips and its
// engine loop), then named by a scene as its clip. Nothing may crash, hang or read past
// what it was given; what is accepted must be what its header says.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/scene_files.hpp"
#include "engine/scene/sound_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace hb::engine;

const fs::path& scratch_assets() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("hb-fuzz-wav-" + std::to_string(::getpid()));
        fs::create_directories(d / "audio");
        return d;
    }();
    return dir;
}

void check(bool held) {
    if (!held) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& assets = scratch_assets();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(assets / "audio/fuzz.wav", std::ios::binary | std::ios::trunc) << bytes;

    std::string error;
    std::optional<SoundFile> sound = SoundFile::open(assets, "audio/fuzz.wav", error);
    if (sound) {
        check(sound->bytes() == bytes);
        check(sound->data_offset() + sound->data_size() <= sound->bytes().size());
        check(sound->frames() >= 1 && sound->frames() / sound->rate() < SoundFile::max_seconds);
        check(sound->channels() >= 1 && sound->channels() <= SoundFile::max_channels);
    } else {
        check(!error.empty());
    }

    // The same file as a scene's clip: accepted exactly when the sound is.
    static const hb::ClassTable classes;
    SceneLoadOptions options;
    options.assets_directory = assets;
    std::vector<Diagnostic> found;
    auto scene = SceneFiles::prepare_text("fuzz.yaml", "clips: {Fuzz: fuzz.wav}\n", classes, options, found);
    check((scene != nullptr) == sound.has_value());
    return 0;
}
