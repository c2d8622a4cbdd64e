// Reading and writing 32-bit words as bytes, in either byte order. Internal to
// the digests: every load and store of a word goes through these.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace digest_detail {

// On a little-endian machine the little-endian forms are plain moves; the
// shifts are the portable form, which compilers turn into byte swaps.

inline std::uint32_t load32_le(const unsigned char *p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    }
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t load64_le(const unsigned char *p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    return static_cast<std::uint64_t>(load32_le(p + 4)) << 32 | load32_le(p);
}

inline std::uint32_t load32_be(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The word with its four bytes in the reverse order.
inline std::uint32_t byte_swap32(std::uint32_t w) {
    return (w >> 24) | (w >> 8 & 0xFF00) | (w << 8 & 0xFF0000) | (w << 24);
}

inline void store32_le(unsigned char *p, std::uint32_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, 4);
        return;
    }
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
    p[2] = static_cast<unsigned char>(w >> 16);
    p[3] = static_cast<unsigned char>(w >> 24);
}

inline void store64_le(unsigned char *p, std::uint64_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, 8);
        return;
    }
    store32_le(p, static_cast<std::uint32_t>(w));
    store32_le(p + 4, static_cast<std::uint32_t>(w >> 32));
}

inline void store32_be(unsigned char *p, std::uint32_t w) {
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
}

} // namespace digest_detail
