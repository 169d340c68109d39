#include "engine/store/crc32.hpp"

#include <array>

namespace hb::engine {

Crc32& Crc32::add_bytes(const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t crc = ~crc_;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    crc_ = ~crc;
    return *this;
}

Crc32& Crc32::add_u32(std::uint32_t v) {
    unsigned char bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<unsigned char>(v >> (8 * k));
    return add_bytes(bytes, sizeof bytes);
}

Crc32& Crc32::add_u64(std::uint64_t v) {
    unsigned char bytes[8];
    for (int k = 0; k < 8; ++k)
        bytes[k] = static_cast<unsigned char>(v >> (8 * k));
    return add_bytes(bytes, sizeof bytes);
}

} // namespace hb::engine
