// MD5 (RFC 1321) in streaming form, and the five operations of the "MD5" and
// "md5" rows of the algorithm table.
#pragma once

#include "digest/otp_value.h"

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

// The MD5 fold: value byte i is digest byte i XOR digest byte i + 8.

// Digests seed followed by secret (no separator, bit 7 of every byte
// cleared, exactly their lengths), folds the digest into value and gives 0;
// gives -1, leaving value unwritten, when the working text cannot be had
// or a text is null.
// The working text and every local copy of its digest are wiped.
int hash_seed(OtpValue &value, const char *seed, const char *secret);

// Replaces value by the folded digest of its 8 bytes.
void hash_step(OtpValue &value);

// The same step through md5_begin, md5_absorb and md5_finish; hash_step
// compresses the one padded block directly. For tests and benchmarks.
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

} // namespace md5
