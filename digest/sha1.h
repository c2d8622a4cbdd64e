// SHA-1 (FIPS 180-1) over a whole buffer, and the operations of the
// "SHA1" and "sha1" rows of the algorithm table.
#pragma once

#include "digest/table_operations.h"

#include <cstdint>

// The SHA-1 of the length bytes at bytes (any length, 0 included) as its five
// chaining words H0..H4, numbers in the machine's own representation, written
// to words[0..4]. The 20-byte digest is these words, each most significant
// byte first.
void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]);

namespace sha1 {

// SHA-1's part of its table operations (digest/table_operations.h), in
// sha1.cpp: the digest through sha1_buffer, its 20 bytes the five words, each
// most significant byte first; the fold, w0 = H0 ^ H2 ^ H4 and w1 = H1 ^ H3,
// written as value bytes 0..3 and 4..7, each least significant byte first
// (so each half comes out in the reverse of the digest's byte order); the
// step, with the processor's SHA instructions where it has them, else the
// portable step.
struct Module;

using Operations = TableOperations<Module>;
inline constexpr auto hash_seed = &Operations::hash_seed;
inline constexpr auto hash_step = &Operations::hash_step;
inline constexpr auto hash_steps = &Operations::hash_steps;
inline constexpr auto hash_step_general = &Operations::hash_step_general;
inline constexpr auto hash_index = &Operations::hash_index;
inline constexpr auto hash_digest = &Operations::hash_digest;
inline constexpr auto hash_folded = &Operations::hash_folded;

// The portable step, which compresses the one padded block directly; for
// tests and benchmarks. has_accelerated_step() tells whether hash_step uses
// the SHA instructions instead.
void hash_step_portable(OtpValue &value);
bool has_accelerated_step();

} // namespace sha1

extern template struct TableOperations<sha1::Module>;
