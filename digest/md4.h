// MD4 (RFC 1320) driven by a bit-count update, and the five operations of the
// "MD4" and "md4" rows of the algorithm table.
#pragma once

#include "digest/otp_value.h"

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

// The MD4 fold: value byte i is digest byte i XOR digest byte i + 8.

// Digests seed followed by secret (no separator, bit 7 of every byte
// cleared, exactly their lengths), folds the digest into value and gives 0;
// gives -1, leaving value unwritten, when the working text cannot be had
// or a text is null.
// The working text and every local copy of its bytes are wiped.
int hash_seed(OtpValue &value, const char *seed, const char *secret);

// Replaces value by the folded digest of its 8 bytes.
void hash_step(OtpValue &value);

// The same step through md4_begin and MDupdate; hash_step compresses the one
// padded block directly. For tests and benchmarks.
void hash_step_general(OtpValue &value);

// (digest byte 14 * 256 + digest byte 15) % 2048 of the digest of text
// (without its terminator); leaves that digest in the hash_digest area.
int hash_index(const char *text);

// The 16-byte digest of the bytes, in a static area that the next call
// overwrites; gives that area.
const unsigned char *hash_digest(const unsigned char *bytes, std::uint32_t length);

// The folded digest of the bytes, in an 8-byte static area of its own that
// the next call overwrites; gives that area.
const unsigned char *hash_folded(const unsigned char *bytes, std::uint32_t length);

} // namespace md4
