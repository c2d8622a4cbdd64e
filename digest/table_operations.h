// The operations of one row of the algorithm table, the same for every
// digest: md4.h, md5.h and sha1.h name them for MD4, MD5 and SHA-1. A module
// brings its own digest, its fold of the digest into a value and its fast
// step; the rest is written once, in table_operations_impl.h.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

template <class Module> struct TableOperations {
    // Digests seed followed by secret (no separator, bit 7 of every byte
    // cleared, exactly their lengths), folds the digest into value and gives
    // 0; gives -1, leaving value unwritten, when the working text cannot be
    // had or a text is null.
    // The working text and every local copy of its digest are wiped.
    static int hash_seed(OtpValue &value, const char *seed, const char *secret);

    // Replaces value by the folded digest of its 8 bytes.
    static void hash_step(OtpValue &value);

    // The step count times over (count 0: none), as that many calls of
    // hash_step give; what the computation runs down a sequence.
    static void hash_steps(OtpValue &value, std::uint32_t count);

    // The same step through the module's general digest, the one that the
    // other operations use; hash_step compresses the one padded block
    // directly. For tests and benchmarks.
    static void hash_step_general(OtpValue &value);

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
