// MD4 (RFC 1320) over bytes, the bit-count update that its callers drive,
// and the operations of the "MD4" and "md4" rows of the algorithm table.
#pragma once

#include "digest/digest_stream.h"
#include "digest/otp_value.h"
#include "digest/table_operations.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// MD4, from which md4.cpp builds its digest shape, DigestStream<md4>, and its
// table operations, md4::hash_seed to md4::hash_folded and md4::hash_steps
// (digest/table_operations.h). The digest is the four chaining words, each
// least significant byte first, and so is the bit count; the fold gives value
// byte i = digest byte i XOR digest byte i + 8.
struct md4 : TableOperations<md4> {
    static constexpr std::size_t wordCount = 4;
    static constexpr std::endian byteOrder = std::endian::little;
    static constexpr std::uint32_t initialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                      0x10325476};

    // The RFC 1320 compression of one 64-byte block into state.
    static void compress(std::uint32_t state[4], const unsigned char block[64]);

    static void fold(unsigned char value[8], const std::uint32_t state[4]);
    static void hash_steps(OtpValue &value, std::uint32_t count);
};

extern template struct TableOperations<md4>;

// ---- The bit-count update

// The running state of one digest. Open after md4_begin and through every
// MDupdate of count 512; finished (finished == 1, state holding the digest)
// by the one MDupdate of a count below 512. Only md4_begin opens it again.
struct Md4Accumulator {
    std::uint32_t state[4];    // chaining words, word 0 first
    unsigned char bitCount[8]; // message bits given to MDupdate, least significant byte first
    std::int32_t finished;     // 0 while open, 1 once the final call has run
};

// state = the RFC 1320 initial words, bitCount = 0, finished = 0.
void md4_begin(Md4Accumulator &acc);

// md4::compress of one 64-byte block into state; touches neither bitCount
// nor finished.
void md4_compress(Md4Accumulator &acc, const unsigned char block[64]);

// Hands over count bits at bytes. Count 512: one whole block, compressed
// where it lies; the digest stays open. Count below 512 (0 included): the
// last count bits of the message (whole bytes, then the high-order count % 8
// bits of one more byte), padded with bitCount; finishes the digest.
// Misuse is told only on standard output: after the final call, a non-zero
// count writes "\nError: MDupdate MD already done." and changes nothing (a
// zero count is silent); a count above 512 writes "\nError: MDupdate called
// with illegal count value <count>.", compresses nothing, but stays counted.
void MDupdate(Md4Accumulator &acc, const unsigned char *bytes, std::uint32_t count);
