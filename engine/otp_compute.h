// The hash algorithms by name, and the computation of a one-time passphrase
// from the challenge parameters and the secret pass phrase.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

// The five operations of one algorithm (see digest/table_operations.h for their
// contracts). The computation uses only the first two.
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

// The operation of the row whose name equals name exactly (case counts), or
// null when no row has it or name is null.
HashSeed lookup_hash_seed(const char *name);
HashStep lookup_hash_step(const char *name);
HashIndex lookup_hash_index(const char *name);
HashDigest lookup_hash_digest(const char *name);
HashFolded lookup_hash_folded(const char *name);

// The passphrase for parameters "<sequence> <seed>" and secret, with the
// algorithm and the output form that appSettings names, written into output
// (at least 30 bytes); returns output. The sequence number has the form
// that "%d" scans and must lie in 0..2147483647; the seed is the next run
// of non-blank characters, of which the first 127 count; anything after it
// is ignored. Returns null, leaving output as it was, when the settings
// name no known algorithm, the parameters do not scan into a sequence
// number in range and a seed, or the seed hash cannot get its memory.
char *otp_compute(const char *parameters, const char *secret, char *output);
