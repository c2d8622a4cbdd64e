// The joined seed and secret that every seed hash digests. Internal to the
// digests.
#pragma once

#include "base/secure_wipe.h"
#include "digest/otp_value.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace digest_detail {

// What the working text does with bit 7 of each byte: cleared, as RFC 2289's
// S/KEY-style servers digest it, or kept, as servers do that digest the
// bytes unchanged.
enum class HighBit { cleared, kept };

// A new text of seed followed by secret (no separator), with bit 7 of every
// byte cleared or kept as high_bit says, and its length (the two lengths
// added) in length. Null when the memory cannot be had, or a text is null.
inline char *working_text_new(const char *seed, const char *secret, HighBit high_bit,
                              std::size_t &length) {
    if (seed == nullptr || secret == nullptr) {
        return nullptr;
    }
    const std::size_t seed_length = std::strlen(seed);
    const std::size_t secret_length = std::strlen(secret);
    char *text = static_cast<char *>(std::malloc(seed_length + secret_length + 1));
    if (text == nullptr) {
        return nullptr;
    }
    std::memcpy(text, seed, seed_length);
    std::memcpy(text + seed_length, secret, secret_length + 1);
    if (high_bit == HighBit::cleared) {
        strip_high_bit(text);
    }
    length = seed_length + secret_length;
    return text;
}

// Wipes the whole text, terminator included, and releases it.
inline void working_text_release(char *text, std::size_t length) {
    base::secure_wipe(text, length + 1);
    std::free(text);
}

} // namespace digest_detail
