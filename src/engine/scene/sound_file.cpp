/*
 * Checks the header of a WAVE file and finds its samples, without decoding them. The chunks are
 * walked in file order from byte 12: "fmt " gives the sample layout, and the first "data" chunk
 * ends the walk with the finished SoundFile. The format has to come first, because the checks on
 * the data divide by the frame size and the rate it set. A failed check fills the error text and
 * returns nothing, and files opened by path go through the same checks as bytes passed in
 * directly.
 */
#include "engine/scene/sound_file.hpp"

#include <cstring>

#include "engine/scene/asset_files.hpp"

namespace hb::engine {

namespace {

// Little-endian, put together byte by byte, so that neither the host's byte order nor the
// alignment matters. There is no bounds check: the caller makes sure that four bytes follow `at`.
std::uint32_t u32(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
// As u32, for two bytes, with the bounds again left to the caller.
std::uint16_t u16(std::string_view b, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The rest of the extensible format's sub-format GUID, after its two bytes of format tag.
constexpr char guid_tail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
constexpr std::uint16_t tag_pcm = 1, tag_float = 3, tag_extensible = 0xFFFE;

} // namespace

std::optional<SoundFile> SoundFile::open(const std::filesystem::path& assets, const std::filesystem::path& relative,
                                         std::string& error) {
    auto bytes = read_asset_file(assets, relative, max_bytes, "a sound file", error);
    if (!bytes) return std::nullopt;
    return from_bytes(std::move(*bytes), error);
}

std::optional<SoundFile> SoundFile::from_bytes(std::string bytes, std::string& error) {
    // A view into `bytes`, good only until the move at the end of the "data" branch; nothing reads
    // it after that.
    const std::string_view b = bytes;
    auto refuse = [&](const std::string& why) {
        error = "is not a WAVE file the game plays: " + why;
        return std::nullopt;
    };
    // The length is tested first: substr throws when its start lies past the end, and u32 below
    // reads bytes 4 to 7.
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "is not a WAVE file (it does not begin RIFF ... WAVE)";
        return std::nullopt;
    }
    // The RIFF size counts what follows its own field; more than the file holds is a file
    // cut short, and the mixer's own reader would read past the end of what it is given.
    const std::uint64_t riff_end = std::uint64_t{u32(b, 4)} + 8;
    // Bytes after the RIFF end are allowed and never walked. The sum is made in 64 bits, so a size
    // field of 0xFFFFFFFF cannot wrap round to a small end.
    if (riff_end > b.size())
        return refuse("its header counts " + std::to_string(riff_end) + " bytes and the file has " +
                      std::to_string(b.size()) + " (cut short?)");
    SoundFile s;
    bool have_format = false;
    std::size_t at = 12;
    // Each chunk takes 8 bytes at least: a walk of at most max_bytes / 8 steps.
    while (at + 8 <= riff_end) {
        const std::string_view id = b.substr(at, 4);
        const std::uint64_t size = u32(b, at + 4), body = at + 8;
        // The loop condition keeps body at or below riff_end, so the subtraction cannot wrap.
        // Comparing this way round also bounds every read inside the chunk.
        if (size > riff_end - body)
            return refuse("its \"" + std::string(id) + "\" chunk at byte " + std::to_string(at) +
                          " runs past the end of the file");
        if (id == "fmt ") {
            if (have_format) return refuse("it has two \"fmt \" chunks");
            // The fields read below end at byte 16 of the chunk.
            if (size < 16) return refuse("its \"fmt \" chunk is " + std::to_string(size) + " bytes, not 16 or more");
            have_format = true;
            std::uint16_t tag = u16(b, body);
            s.channels_ = u16(b, body + 2);
            s.rate_ = u32(b, body + 4);
            const std::uint16_t block = u16(b, body + 12);
            s.bits_ = u16(b, body + 14);
            if (tag == tag_extensible) {
                // 16 bytes of basic format, 2 for the length of the extension and 22 of extension
                // make 40. The sub-format's tag is at 24 and the rest of its GUID at 26 to 39.
                if (size < 40 || u16(b, body + 16) < 22)
                    return refuse("its extensible \"fmt \" chunk is too short for its sub-format");
                if (b.substr(body + 26, 14) != std::string_view(guid_tail, 14))
                    return refuse("its extensible \"fmt \" chunk has a sub-format the game does not play");
                // From here on the sub-format's tag is checked just like that of a plain file.
                tag = u16(b, body + 24);
            }
            if (tag == tag_pcm) {
                // Only whole-byte widths pass, which keeps bits / 8 exact in the frame sizes
                // below.
                if (s.bits_ != 8 && s.bits_ != 16 && s.bits_ != 24 && s.bits_ != 32)
                    return refuse("its samples are " + std::to_string(s.bits_) +
                                  "-bit PCM; the game plays 8, 16, 24 or 32-bit PCM or 32-bit float");
                s.format_ = SampleFormat::Pcm;
            } else if (tag == tag_float) {
                if (s.bits_ != 32)
                    return refuse("its samples are " + std::to_string(s.bits_) +
                                  "-bit float; the game plays 8, 16, 24 or 32-bit PCM or 32-bit float");
                s.format_ = SampleFormat::Float;
            } else {
                return refuse("its samples are of format " + std::to_string(tag) +
                              " (compressed?); the game plays PCM (1) and float (3)");
            }
            if (s.channels_ < 1 || s.channels_ > max_channels)
                return refuse("it has " + std::to_string(s.channels_) + " channels; a sound has 1 to " +
                              std::to_string(max_channels));
            if (s.rate_ < min_rate || s.rate_ > max_rate)
                return refuse("its rate is " + std::to_string(s.rate_) + " Hz; a sound plays at " +
                              std::to_string(min_rate) + " to " + std::to_string(max_rate) + " Hz");
            // Two channels of 16 bits must say 2 * 2 = 4 bytes a frame.
            if (block != s.channels_ * (s.bits_ / 8))
                return refuse("its frames are said to be " + std::to_string(block) + " bytes, and " +
                              std::to_string(s.channels_) + " channels of " + std::to_string(s.bits_) +
                              " bits make " + std::to_string(s.channels_ * (s.bits_ / 8)));
        } else if (id == "data") {
            if (!have_format) return refuse("its \"data\" chunk comes before its \"fmt \" chunk");
            // At least 1, as the format checks allow no zero channels or bits; the rate is not
            // zero either, so the divisions below are defined.
            const std::size_t frame = std::size_t{s.channels_} * (s.bits_ / 8);
            if (size == 0) return refuse("it has no samples");
            if (size % frame != 0)
                return refuse("its samples are " + std::to_string(size) + " bytes, not whole frames of " +
                              std::to_string(frame));
            // Rounded down: at 8000 Hz, 8-bit mono, 959999 bytes give 119 and pass, while 960000
            // give 120 and are refused.
            const std::uint64_t seconds = size / frame / s.rate_;
            if (seconds >= max_seconds)
                return refuse("it lasts " + std::to_string(seconds) + " s; a sound lasts under " +
                              std::to_string(max_seconds) + " s");
            s.data_offset_ = body;
            s.data_size_ = size;
            s.bytes_ = std::move(bytes);
            return s;
        }
        // A chunk at 12 with 5 bytes has its body at 20, and the next chunk starts at 20 + 5 + 1 =
        // 26.
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    return refuse(have_format ? "it has no \"data\" chunk" : "it has no \"fmt \" chunk");
}

} // namespace hb::engine
