// Model files as an artist's exporter or a damaged disk could leave them: the input is a
// .gltf text, a NUL byte, and the bytes of its buffer. Both are written to a models directory
// of the fuzzer's own as fuzz.gltf and fuzz.bin, and the game's own model load reads them, with
// its checks and budgets, once on its own and once counted against a scene's budget. Nothing
// may crash, hang, take memory past the budgets or read outside the buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene/model_file.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& models() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("hb_fuzz_model_" + std::to_string(::getpid())) / "models";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void write(const fs::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    std::size_t text = split ? static_cast<std::size_t>(split - data) : size;
    write(models() / "fuzz.gltf", data, text);
    write(models() / "fuzz.bin", split ? split + 1 : data, split ? size - text - 1 : 0);

    std::string error;
    auto model = hb::engine::ModelFile::load(models(), "fuzz", error);
    if (model) {
        // What the renderer does with a model it accepts.
        for (std::size_t n = 0; n < model->nodes.size(); ++n)
            (void)model->rest_to_model(static_cast<int>(n));
        for (const auto& p : model->primitives)
            for (std::uint32_t i : p.indices)
                if (i >= p.positions.size() || p.normals.size() != p.positions.size()) std::abort();
    } else if (error.empty()) {
        std::abort(); // a refusal always says why
    }
    hb::engine::ModelBudget scene = hb::engine::ModelBudget::one_scene();
    scene.vertices = 1000;
    error.clear();
    if (!hb::engine::ModelFile::load_counted(models(), "fuzz", scene, error) && error.empty()) std::abort();
    return 0;
}
