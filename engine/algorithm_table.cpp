/*
 * Binds each digest's five static operations to its name, spelled once in capitals and once in
 * small letters because the lookup by name compares case exactly.
 */
#include "engine/algorithm_table.h"

#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"

// The row of nulls must stay last: a walk stops at it.
const AlgorithmEntry algorithm_table[] = {
    {"MD4", md4::hash_seed, md4::hash_step, md4::hash_index, md4::hash_digest, md4::hash_folded},
    {"md4", md4::hash_seed, md4::hash_step, md4::hash_index, md4::hash_digest, md4::hash_folded},
    {"MD5", md5::hash_seed, md5::hash_step, md5::hash_index, md5::hash_digest, md5::hash_folded},
    {"md5", md5::hash_seed, md5::hash_step, md5::hash_index, md5::hash_digest, md5::hash_folded},
    {"SHA1", sha1::hash_seed, sha1::hash_step, sha1::hash_index, sha1::hash_digest,
     sha1::hash_folded},
    {"sha1", sha1::hash_seed, sha1::hash_step, sha1::hash_index, sha1::hash_digest,
     sha1::hash_folded},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
