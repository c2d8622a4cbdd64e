// MD5 (RFC 1321) in streaming form, and the operations of the "MD5" and
// "md5" rows of the algorithm table.
#pragma once

#include "digest/table_operations.h"

#include <cstdint>

// The running state of one digest: md5_begin, any number of md5_absorb, one
// md5_finish. After md5_finish it is all zero and must be begun again.
struct Md5Accumulator {
    std::uint32_t state[4];   // A, B, C, D
    std::uint32_t count[2];   // message bits absorbed, modulo 2^64, low word first
    unsigned char buffer[64]; // absorbed bytes not yet compressed: (count[0] >> 3) % 64 of them
};

// 0x80 followed by 63 zero bytes.
extern const unsigned char md5_padding[64];

// Sets the bit count to 0 and A, B, C, D to the RFC 1321 initial words.
void md5_begin(Md5Accumulator &acc);

// Adds length bytes to the message; any length, 0 included.
void md5_absorb(Md5Accumulator &acc, const unsigned char *bytes, std::uint32_t length);

// Pads, writes the 16-byte digest (A, B, C, D, each least significant byte
// first) into digest and sets every byte of the accumulator to zero.
void md5_finish(unsigned char digest[16], Md5Accumulator &acc);

// The RFC 1321 block function over one 64-byte block; used by md5_absorb.
void md5_compress(std::uint32_t state[4], const unsigned char block[64]);

namespace md5 {

// MD5's part of its table operations (digest/table_operations.h), in md5.cpp:
// the digest through md5_begin, md5_absorb and md5_finish; the fold, value
// byte i = digest byte i XOR digest byte i + 8; the step, which compresses
// the one padded block directly.
struct Module;

using Operations = TableOperations<Module>;
inline constexpr auto hash_seed = &Operations::hash_seed;
inline constexpr auto hash_step = &Operations::hash_step;
inline constexpr auto hash_steps = &Operations::hash_steps;
inline constexpr auto hash_step_general = &Operations::hash_step_general;
inline constexpr auto hash_index = &Operations::hash_index;
inline constexpr auto hash_digest = &Operations::hash_digest;
inline constexpr auto hash_folded = &Operations::hash_folded;

} // namespace md5

extern template struct TableOperations<md5::Module>;
