// MD4 (RFC 1320) driven by a bit-count update, and the operations of the
// "MD4" and "md4" rows of the algorithm table.
#pragma once

#include "digest/table_operations.h"

#include <cstdint>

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

// The RFC 1320 compression of one 64-byte block into state; touches neither
// bitCount nor finished.
void md4_compress(Md4Accumulator &acc, const unsigned char block[64]);

// Hands over count bits at bytes. Count 512: one whole block, compressed
// where it lies; the digest stays open. Count below 512 (0 included): the
// last count bits of the message (whole bytes, then the high-order count % 8
// bits of one more byte), padded with the bit count; finishes the digest.
// Misuse is told only on standard output: after the final call, a non-zero
// count writes "\nError: MDupdate MD already done." and changes nothing (a
// zero count is silent); a count above 512 writes "\nError: MDupdate called
// with illegal count value <count>.", compresses nothing, but stays counted.
void MDupdate(Md4Accumulator &acc, const unsigned char *bytes, std::uint32_t count);

namespace md4 {

// MD4's part of its table operations (digest/table_operations.h), in md4.cpp:
// the digest through md4_begin and MDupdate, its 16 bytes the four chaining
// words, each least significant byte first; the fold, value byte i = digest
// byte i XOR digest byte i + 8; the step, which compresses the one padded
// block directly.
struct Module;

using Operations = TableOperations<Module>;
inline constexpr auto hash_seed = &Operations::hash_seed;
inline constexpr auto hash_step = &Operations::hash_step;
inline constexpr auto hash_steps = &Operations::hash_steps;
inline constexpr auto hash_step_general = &Operations::hash_step_general;
inline constexpr auto hash_index = &Operations::hash_index;
inline constexpr auto hash_digest = &Operations::hash_digest;
inline constexpr auto hash_folded = &Operations::hash_folded;

} // namespace md4

extern template struct TableOperations<md4::Module>;
