#include "engine/otp_compute.h"

#include "base/c_locale.h"
#include "base/decimal.h"
#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"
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

constexpr int seed_field = 128;

// Scans text as "%d %s" would: the sequence number (white space, an
// optional sign, decimal digits) and the next run of non-blank characters,
// of which the first seed_field - 1 go into seed. Parsed by hand so that a
// number beyond the 32-bit range is refused rather than left to sscanf's
// undefined overflow. False unless both fields are there and the number lies
// in 0..INT32_MAX.
bool scan_parameters(const char *text, std::int32_t &sequence, char (&seed)[seed_field]) {
    text = base::skip_space(text);
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    std::uint64_t number = 0;
    text = base::scan_decimal(text, INT32_MAX, number);
    if (text == nullptr || (negative && number != 0)) {
        return false;
    }

    text = base::skip_space(text);
    int length = 0;
    for (; *text != '\0' && !base::is_space(*text); ++text) {
        if (length < seed_field - 1) {
            seed[length++] = *text;
        }
    }
    if (length == 0) {
        return false;
    }
    seed[length] = '\0';
    sequence = static_cast<std::int32_t>(number);
    return true;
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

char *otp_compute(const char *parameters, const char *secret, char *output) {
    if (appSettings == nullptr || parameters == nullptr || secret == nullptr || output == nullptr) {
        return nullptr;
    }
    const char *name = appSettings->algorithmName();
    const HashSeed hash_seed = lookup_hash_seed(name);
    if (hash_seed == nullptr) {
        return nullptr;
    }
    const HashStep hash_step = lookup_hash_step(name);
    if (hash_step == nullptr) {
        return nullptr;
    }

    std::int32_t sequence = 0;
    char seed[seed_field];
    if (!scan_parameters(parameters, sequence, seed)) {
        return nullptr;
    }

    OtpValue value;
    if (hash_seed(value, seed, secret) != 0) {
        return nullptr;
    }
    for (std::int32_t step = 0; step < sequence; ++step) {
        hash_step(value);
    }

    return appSettings->getDispWord() != 0 ? otp_words(output, value) : otp_hex(output, value);
}
