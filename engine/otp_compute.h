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

// The one-time values of seed and secret under the algorithm of
// algorithm_table that name names, for sequence, sequence - 1, ...: values[i]
// becomes the value of sequence - i. One seed hash and one chain of steps
// give them all; count values are written, but none below sequence 0.
// Gives the number written, or -1, writing nothing, when name names no row,
// sequence is negative, count is below 1, or the seed hash cannot get its
// memory.
int otp_values(const char *name, const char *seed, const char *secret, std::int32_t sequence,
               OtpValue *values, std::int32_t count);

// The passphrase for a challenge (parameters as parse_challenge reads
// them) and the secret, written into output (at least 30 bytes); returns
// output. The algorithm is the one the parameters name, else the one that
// appSettings names; the form (six words or hex) is appSettings'. Returns
// null, leaving output as it was, when the parameters are no challenge,
// neither they nor the settings name a known algorithm, or the seed hash
// cannot get its memory.
char *otp_compute(const char *parameters, const char *secret, char *output);
