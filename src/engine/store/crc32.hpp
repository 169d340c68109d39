#pragma once
// The checksum the store's rows carry: a CRC-32 (the polynomial of zip and PNG) built up piece
// by piece, so that a row's fields go in one after the other. It finds every flip of up to 32
// bits in a row.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hb::engine {

class Crc32 {
public:
    Crc32& add_bytes(const void* data, std::size_t size);
    Crc32& add_text(std::string_view text) { return add_bytes(text.data(), text.size()); }
    // Integers go in as 4 or 8 bytes, little-endian, whatever the machine.
    Crc32& add_u32(std::uint32_t v);
    Crc32& add_u64(std::uint64_t v);
    std::uint32_t value() const { return crc_; }

private:
    std::uint32_t crc_ = 0;
};

} // namespace hb::engine
