// MD5 (RFC 1321) over bytes, by the names its callers use, and the
// operations of the "MD5" and "md5" rows of the algorithm table.
#pragma once

#include "digest/digest_stream.h"
#include "digest/otp_value.h"
#include "digest/table_operations.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// MD5, from which md5.cpp builds its digest shape, DigestStream<md5>, and its
// table operations, md5::hash_seed to md5::hash_folded and md5::hash_steps
// (digest/table_operations.h). The digest is the four chaining words A, B, C,
// D, each least significant byte first, and so is the bit count; the fold
// gives value byte i = digest byte i XOR digest byte i + 8.
struct md5 : TableOperations<md5> {
    static constexpr std::size_t wordCount = 4;
    static constexpr std::endian byteOrder = std::endian::little;
    static constexpr std::uint32_t initialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                      0x10325476};

    // The RFC 1321 block function over one 64-byte block into state.
    static void compress(std::uint32_t state[4], const unsigned char block[64]);

    static void fold(unsigned char value[8], const std::uint32_t state[4]);
    static void hash_steps(OtpValue &value, std::uint32_t count);
};

extern template struct TableOperations<md5>;

// ---- The digest shape by MD5's names

// The running state of one digest: md5_begin, any number of md5_absorb, one
// md5_finish. After md5_finish it is all zero and must be begun again.
using Md5Accumulator = DigestStream<md5>;

inline void md5_begin(Md5Accumulator &acc) {
    acc.begin();
}

inline void md5_absorb(Md5Accumulator &acc, const unsigned char *bytes, std::uint32_t length) {
    acc.absorb(bytes, length);
}

inline void md5_finish(unsigned char digest[16], Md5Accumulator &acc) {
    acc.finish(digest);
}

inline void md5_compress(std::uint32_t state[4], const unsigned char block[64]) {
    md5::compress(state, block);
}
