// SHA-1 (FIPS 180-1) over a whole buffer, and the five operations of the
// "SHA1" and "sha1" rows of the algorithm table.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

// The SHA-1 of the length bytes at bytes (any length, 0 included) as its five
// chaining words H0..H4, numbers in the machine's own representation, written
// to words[0..4]. The 20-byte digest is these words, each most significant
// byte first.
void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]);

namespace sha1 {

// The SHA-1 fold: w0 = H0 ^ H2 ^ H4 and w1 = H1 ^ H3, written as value bytes
// 0..3 and 4..7, each least significant byte first (so each half comes out in
// the reverse of the digest's byte order).

// Digests seed followed by secret (no separator, bit 7 of every byte
// cleared, exactly their lengths), folds the words into value and gives 0;
// gives -1, leaving value unwritten, when the working text cannot be had
// or a text is null.
// The working text and every local copy of its bytes are wiped.
int hash_seed(OtpValue &value, const char *seed, const char *secret);

// Replaces value by the folded digest of its 8 bytes: with the processor's
// SHA instructions where it has them, else the portable step.
void hash_step(OtpValue &value);

// The step's other paths, for tests and benchmarks: hash_step_general goes
// through sha1_buffer, hash_step_portable compresses the one padded block
// directly in portable code; has_accelerated_step() tells whether hash_step
// uses the SHA instructions.
void hash_step_general(OtpValue &value);
void hash_step_portable(OtpValue &value);
bool has_accelerated_step();

// (digest byte 18 * 256 + digest byte 19) % 2048 of the digest of text
// (without its terminator); leaves that digest in the hash_digest area.
int hash_index(const char *text);

// The 20-byte digest of the bytes, in a static area that the next call
// overwrites; gives that area.
const unsigned char *hash_digest(const unsigned char *bytes, std::uint32_t length);

// The folded digest of the bytes, in an 8-byte static area of its own that
// the next call overwrites; gives that area. The digest area is not touched.
const unsigned char *hash_folded(const unsigned char *bytes, std::uint32_t length);

} // namespace sha1
