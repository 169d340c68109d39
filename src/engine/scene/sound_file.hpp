#pragma once
// A sound of the game's assets: a WAV file read once, from inside the assets, and checked
// before the mixer sees a byte of it. A scene's clip at load and the sound device (the
// scene's clips and the window's own engine loop) all open their files here.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hb::engine {

enum class SampleFormat { Pcm, Float };

class SoundFile {
public:
    // The largest sound of the game is under 62 KB and 1.5 s long; the bounds leave a wide
    // margin (about 270 and 80 times) and keep what the mixer decodes a sound into (at most
    // 2 minutes at its rate) to tens of megabytes.
    static constexpr std::size_t max_bytes = 16u << 20;
    static constexpr std::uint32_t max_seconds = 120;
    static constexpr std::uint32_t min_rate = 8000, max_rate = 192000;
    static constexpr std::uint16_t max_channels = 8;

    // The file `relative` names in `assets` (links resolved), read through the one
    // descriptor that was checked (`read_asset_file`), then its header checked. Empty with
    // the reason in `error`, worded to follow the file's name: "is not a WAVE file (...)".
    static std::optional<SoundFile> open(const std::filesystem::path& assets, const std::filesystem::path& relative,
                                         std::string& error);
    // The header check alone, on bytes already read.
    static std::optional<SoundFile> from_bytes(std::string bytes, std::string& error);

    // The whole file, as read and checked: what the mixer is given.
    const std::string& bytes() const { return bytes_; }
    SampleFormat format() const { return format_; }
    std::uint16_t channels() const { return channels_; }
    std::uint32_t rate() const { return rate_; }
    std::uint16_t bits() const { return bits_; }
    // The samples: `data_size` bytes from `data_offset`, whole frames, at least one.
    std::size_t data_offset() const { return data_offset_; }
    std::size_t data_size() const { return data_size_; }
    std::size_t frames() const { return data_size_ / (std::size_t{channels_} * bits_ / 8); }

private:
    SoundFile() = default;

    std::string bytes_;
    SampleFormat format_ = SampleFormat::Pcm;
    std::uint16_t channels_ = 0, bits_ = 0;
    std::uint32_t rate_ = 0;
    std::size_t data_offset_ = 0, data_size_ = 0;
};

} // namespace hb::engine
