// SHA-1 (FIPS 180-1) over bytes and over a whole buffer, and the operations
// of the "SHA1" and "sha1" rows of the algorithm table.
#pragma once

#include "digest/digest_stream.h"
#include "digest/otp_value.h"
#include "digest/table_operations.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// SHA-1, from which sha1.cpp builds its digest shape, DigestStream<sha1>, and
// its table operations, sha1::hash_seed to sha1::hash_folded and
// sha1::hash_steps (digest/table_operations.h). The digest is the five
// chaining words H0..H4, each most significant byte first, and so is the bit
// count; the fold is w0 = H0 ^ H2 ^ H4 and w1 = H1 ^ H3, written as value
// bytes 0..3 and 4..7, each least significant byte first (so each half comes
// out in the reverse of the digest's byte order). The steps use the
// processor's SHA instructions where it has them.
struct sha1 : TableOperations<sha1> {
    static constexpr std::size_t wordCount = 5;
    static constexpr std::endian byteOrder = std::endian::big;
    static constexpr std::uint32_t initialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                      0x10325476, 0xC3D2E1F0};

    // The FIPS 180-1 compression of one 64-byte block into state.
    static void compress(std::uint32_t state[5], const unsigned char block[64]);

    static void fold(unsigned char value[8], const std::uint32_t state[5]);
    static void hash_steps(OtpValue &value, std::uint32_t count);
};

extern template struct TableOperations<sha1>;

// The SHA-1 of the length bytes at bytes (any length, 0 included) as its five
// chaining words H0..H4, numbers in the machine's own representation, written
// to words[0..4]. The 20-byte digest is these words, each most significant
// byte first.
void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]);
