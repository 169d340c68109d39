#pragma once
// WAV files made byte by byte for the tests: a good header with the fields a test means to
// spoil, and the samples given or only counted (a file then made long with a sparse
// resize_file holds them without taking the disk).
#include <cstdint>
#include <string>

namespace hb::test {

struct WavHeader {
    std::uint16_t format = 1; // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint32_t data_bytes = 4; // what the data chunk says it holds
};

inline void put_le(std::string& out, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
}

// The 44-byte header, then `samples` (the data chunk's bytes that are really there). The
// RIFF size counts the data chunk as the header says it is.
inline std::string wav_bytes(const WavHeader& h, const std::string& samples = std::string(4, '\0')) {
    std::string out = "RIFF";
    put_le(out, 36ull + h.data_bytes, 4);
    out += "WAVEfmt ";
    put_le(out, 16, 4);
    put_le(out, h.format, 2);
    put_le(out, h.channels, 2);
    put_le(out, h.rate, 4);
    const std::uint16_t block = static_cast<std::uint16_t>(h.channels * (h.bits / 8));
    put_le(out, std::uint64_t{h.rate} * block, 4);
    put_le(out, block, 2);
    put_le(out, h.bits, 2);
    out += "data";
    put_le(out, h.data_bytes, 4);
    return out + samples;
}

} // namespace hb::test
