// The operations of one row of the algorithm table, the same for every
// digest. md4.h, md5.h and sha1.h each declare their digest as a type that
// derives from TableOperations of itself, so that md4::hash_seed to
// md4::hash_folded name MD4's operations, and so on. A digest brings its
// digest shape (digest/digest_stream.h), its fold and its chain of steps; the
// rest is written once, in table_operations_impl.h. What a digest brings:
//
//   static void fold(unsigned char value[8], const std::uint32_t state[]);
//       the 8 value bytes that the chaining words of a finished digest fold
//       to;
//   static void hash_steps(OtpValue &value, std::uint32_t count);
//       count steps of hash_step below (count 0: none) as one chain, the
//       value kept in registers from the first step to the last: what the
//       computation runs down a sequence.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

template <class Digest> struct TableOperations {
    // Digests seed followed by secret (no separator, bit 7 of every byte
    // cleared, exactly their lengths), folds the digest into value and gives
    // 0; gives -1, leaving value unwritten, when the working text cannot be
    // had or a text is null.
    // The working text and every local copy of its digest are wiped.
    static int hash_seed(OtpValue &value, const char *seed, const char *secret);

    // hash_seed over the bytes as given: no bit is cleared. For servers
    // that digest characters beyond ASCII unchanged; never what the
    // algorithm table's rows run.
    static int hash_seed_8bit(OtpValue &value, const char *seed, const char *secret);

    // Replaces value by the folded digest of its 8 bytes: one step.
    static void hash_step(OtpValue &value);

    // (next-to-last digest byte * 256 + last digest byte) % 2048 of the
    // digest of text (without its terminator; a null text is the empty
    // one); leaves that digest in the hash_digest area.
    static int hash_index(const char *text);

    // The digest of the bytes, in a static area that the next call
    // overwrites; gives that area.
    static const unsigned char *hash_digest(const unsigned char *bytes, std::uint32_t length);

    // The folded digest of the bytes, in an 8-byte static area of its own
    // that the next call overwrites; gives that area. The digest area is not
    // touched.
    static const unsigned char *hash_folded(const unsigned char *bytes, std::uint32_t length);
};
