#include "engine/otp_compute.h"

#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "engine/challenge.h"
#include "engine/otp_put.h"
#include "globals/globals.h"
#include "settings/otp_settings.h"

#include <cstring>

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

namespace {

const AlgorithmEntry *find_row(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const AlgorithmEntry *row = algorithm_table; row->name != nullptr; ++row) {
        if (std::strcmp(row->name, name) == 0) {
            return row;
        }
    }
    return nullptr;
}

template <auto column> auto lookup(const char *name) {
    const AlgorithmEntry *row = find_row(name);
    return row != nullptr ? row->*column : nullptr;
}

} // namespace

HashSeed lookup_hash_seed(const char *name) {
    return lookup<&AlgorithmEntry::hash_seed>(name);
}
HashStep lookup_hash_step(const char *name) {
    return lookup<&AlgorithmEntry::hash_step>(name);
}
HashIndex lookup_hash_index(const char *name) {
    return lookup<&AlgorithmEntry::hash_index>(name);
}
HashDigest lookup_hash_digest(const char *name) {
    return lookup<&AlgorithmEntry::hash_digest>(name);
}
HashFolded lookup_hash_folded(const char *name) {
    return lookup<&AlgorithmEntry::hash_folded>(name);
}

int otp_values(const char *name, const char *seed, const char *secret, std::int32_t sequence,
               OtpValue *values, std::int32_t count) {
    const AlgorithmEntry *row = find_row(name);
    if (row == nullptr || seed == nullptr || secret == nullptr || values == nullptr ||
        sequence < 0 || count < 1) {
        return -1;
    }
    const std::int32_t written = count <= sequence ? count : sequence + 1;
    OtpValue value;
    if (row->hash_seed(value, seed, secret) != 0) {
        return -1;
    }
    // Up the chain to the lowest sequence asked for, then one step per
    // value, filling the list from its end.
    const std::int32_t lowest = sequence - written + 1;
    for (std::int32_t step = 0; step < lowest; ++step) {
        row->hash_step(value);
    }
    values[written - 1] = value;
    for (std::int32_t i = written - 2; i >= 0; --i) {
        row->hash_step(value);
        values[i] = value;
    }
    return written;
}

char *otp_compute(const char *parameters, const char *secret, char *output) {
    if (appSettings == nullptr || parameters == nullptr || secret == nullptr || output == nullptr) {
        return nullptr;
    }
    Challenge challenge;
    if (parse_challenge(parameters, challenge) != ChallengeError::none) {
        return nullptr;
    }
    const char *name =
        challenge.algorithm != nullptr ? challenge.algorithm : appSettings->algorithmName();
    OtpValue value;
    if (otp_values(name, challenge.seed, secret, challenge.sequence, &value, 1) != 1) {
        return nullptr;
    }
    return appSettings->getDispWord() != 0 ? otp_words(output, value) : otp_hex(output, value);
}
