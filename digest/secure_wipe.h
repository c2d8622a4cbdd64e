// Zeroing of memory that held secret bytes, in a form the optimiser may not
// drop even when the memory is never read again. Internal to the digests.
#pragma once

#include <cstddef>
#include <cstring>

namespace digest_detail {

inline void secure_wipe(void *p, std::size_t n) {
#if defined(__GNUC__)
    // The asm claims to read the memory at p, so the stores before it stay.
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
#else
    volatile unsigned char *b = static_cast<volatile unsigned char *>(p);
    while (n-- != 0) {
        *b++ = 0;
    }
#endif
}

} // namespace digest_detail
