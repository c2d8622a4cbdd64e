// The hash algorithms by name: the five operations of each, in the table
// of rows "MD4", "md4", "MD5", "md5", "SHA1", "sha1".
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

// The five operations of one algorithm (see digest/table_operations.h for
// their contracts). The computation runs an algorithm's hash_seed and,
// in place of hash_step, its multi-step path (engine/passphrase.cpp).
using HashSeed = int (*)(OtpValue &value, const char *seed, const char *secret);
using HashStep = void (*)(OtpValue &value);
using HashIndex = int (*)(const char *text);
using HashDigest = const unsigned char *(*)(const unsigned char *bytes, std::uint32_t length);
using HashFolded = const unsigned char *(*)(const unsigned char *bytes, std::uint32_t length);

struct AlgorithmEntry {
    const char *name; // null ends the table
    HashSeed hash_seed;
    HashStep hash_step;
    HashIndex hash_index;
    HashDigest hash_digest;
    HashFolded hash_folded;
};

// "MD4", "md4", "MD5", "md5", "SHA1", "sha1", then the end row.
extern const AlgorithmEntry algorithm_table[];
