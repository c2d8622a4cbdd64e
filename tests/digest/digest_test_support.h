// What the digest tests share: the three modules as rows of one table, and
// bytes as hex for failure messages.
#pragma once

#include "digest/md4.h"
#include "digest/md5.h"
#include "digest/sha1.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One row per digest, with function pointers of the same signatures, so a test can loop over the
// modules. digestSize is in bytes and tells how many bytes behind the hash_digest pointer may be
// read; a fold has 8 whatever the digest.
struct DigestModule {
    const char *name;
    std::size_t digestSize;
    int (*hash_seed)(OtpValue &, const char *, const char *);
    int (*hash_seed_8bit)(OtpValue &, const char *, const char *);
    void (*hash_step)(OtpValue &);
    int (*hash_index)(const char *);
    const unsigned char *(*hash_digest)(const unsigned char *, std::uint32_t);
    const unsigned char *(*hash_folded)(const unsigned char *, std::uint32_t);
};

// Tests index parallel arrays by row, so the order MD4, MD5, SHA1 must stay in step with them.
inline const DigestModule digestModules[] = {
    {"MD4", 16, md4::hash_seed, md4::hash_seed_8bit, md4::hash_step, md4::hash_index,
     md4::hash_digest, md4::hash_folded},
    {"MD5", 16, md5::hash_seed, md5::hash_seed_8bit, md5::hash_step, md5::hash_index,
     md5::hash_digest, md5::hash_folded},
    {"SHA1", 20, sha1::hash_seed, sha1::hash_seed_8bit, sha1::hash_step, sha1::hash_index,
     sha1::hash_digest, sha1::hash_folded},
};

inline std::string to_hex(const unsigned char *bytes, std::size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        // High four bits first: 0xa4 gives "a4".
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string to_hex(const OtpValue &value) {
    return to_hex(value.bytes, 8);
}

inline std::vector<unsigned char> from_hex(const std::string &hex) {
    std::vector<unsigned char> bytes;
    // Takes two digits at a time; a single digit left at the end is dropped, and an empty string
    // gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

inline OtpValue value_from_hex(const std::string &hex) {
    OtpValue value{};
    const std::vector<unsigned char> bytes = from_hex(hex);
    // Shorter input leaves the remaining bytes zero; bytes after the eighth are ignored.
    for (std::size_t i = 0; i < 8 && i < bytes.size(); ++i) {
        value.bytes[i] = bytes[i];
    }
    return value;
}

inline const unsigned char *as_bytes(const std::string &text) {
    // The pointer is good as long as the string lives; a temporary made from a literal lasts until
    // the end of the full expression, enough for a call's argument.
    return reinterpret_cast<const unsigned char *>(text.data());
}

inline std::uint32_t size32(const std::string &text) {
    return static_cast<std::uint32_t>(text.size());
}
