// What MD4 and MD5 share beyond their rounds: the fold, and the chain of
// steps on the one padded block of a value. Internal to the digests.
#pragma once

#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/otp_value.h"

#include <cstdint>

namespace digest_detail {

// The fold: word 0 XOR word 2, then word 1 XOR word 3, each least significant
// byte first; so value byte i is digest byte i XOR digest byte i + 8.
VORLIX_ALWAYS_INLINE void md_fold(unsigned char value[8], const std::uint32_t state[4]) {
    store32_le(value, state[0] ^ state[2]);
    store32_le(value + 4, state[1] ^ state[3]);
}

// count steps through compress_words, the digest's steps over sixteen
// message words, with the value in two words from the first step to the
// last. Each step compresses the one padded block of the value's 8 bytes
// (words 0 and 1, then the pad word, zeros and the bit length 64) from the
// initial words, and the next step reads the fold as it would be stored.
template <auto compress_words>
VORLIX_ALWAYS_INLINE void md_steps(OtpValue &value, std::uint32_t count,
                                   const std::uint32_t (&initial_state)[4]) {
    unsigned char *second = opaque(value.bytes + 4);
    std::uint32_t x0 = load32_le(value.bytes);
    std::uint32_t x1 = load32_le(second);
    for (; count > 0; --count) {
        // clang-format off
        const std::uint32_t x[16] = {x0, x1, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0};
        // clang-format on
        std::uint32_t state[4] = {initial_state[0], initial_state[1], initial_state[2],
                                  initial_state[3]};
        compress_words(state, x);
        x0 = state[0] ^ state[2];
        x1 = state[1] ^ state[3];
    }
    store32_le(value.bytes, x0);
    store32_le(second, x1);
}

} // namespace digest_detail
