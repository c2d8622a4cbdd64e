// The table operations, built from a digest's own parts over the digest
// shape. Internal to the digests: each digest's .cpp includes this and
// instantiates TableOperations of its digest once.
#pragma once

#include "base/secure_wipe.h"
#include "digest/digest_stream_impl.h"
#include "digest/table_operations.h"
#include "digest/working_text.h"

#include <cstddef>
#include <cstring>

namespace digest_detail {

template <class Digest> constexpr std::size_t digestSize = 4 * Digest::wordCount;

template <class Digest> unsigned char digestArea[digestSize<Digest>];
template <class Digest> unsigned char foldedArea[8];

// The digest of the bytes into the digest area; gives that area.
template <class Digest>
const unsigned char *digest_into_area(const unsigned char *bytes, std::size_t length) {
    std::uint32_t words[Digest::wordCount];
    digest_words<Digest>(words, bytes, length);
    store_digest_words<Digest>(digestArea<Digest>, words);
    return digestArea<Digest>;
}

// The seed hash of both table operations: the working text, with or
// without bit 7, digested, folded into value and wiped.
template <class Digest>
int seed_hash(OtpValue &value, const char *seed, const char *secret, HighBit high_bit) {
    std::size_t length = 0;
    char *text = working_text_new(seed, secret, high_bit, length);
    if (text == nullptr) {
        return -1;
    }
    std::uint32_t words[Digest::wordCount];
    digest_words<Digest>(words, reinterpret_cast<const unsigned char *>(text), length);
    working_text_release(text, length);
    Digest::fold(value.bytes, words);
    base::secure_wipe(words, sizeof words);
    return 0;
}

} // namespace digest_detail

template <class Digest>
int TableOperations<Digest>::hash_seed(OtpValue &value, const char *seed, const char *secret) {
    return digest_detail::seed_hash<Digest>(value, seed, secret, digest_detail::HighBit::cleared);
}

template <class Digest>
int TableOperations<Digest>::hash_seed_8bit(OtpValue &value, const char *seed, const char *secret) {
    return digest_detail::seed_hash<Digest>(value, seed, secret, digest_detail::HighBit::kept);
}

template <class Digest> void TableOperations<Digest>::hash_step(OtpValue &value) {
    Digest::hash_steps(value, 1);
}

template <class Digest> int TableOperations<Digest>::hash_index(const char *text) {
    const unsigned char *d = digest_detail::digest_into_area<Digest>(
        reinterpret_cast<const unsigned char *>(text), text == nullptr ? 0 : std::strlen(text));
    constexpr std::size_t last = digest_detail::digestSize<Digest> - 1;
    return (d[last - 1] * 256 + d[last]) % 2048;
}

template <class Digest>
const unsigned char *TableOperations<Digest>::hash_digest(const unsigned char *bytes,
                                                          std::uint32_t length) {
    return digest_detail::digest_into_area<Digest>(bytes, length);
}

template <class Digest>
const unsigned char *TableOperations<Digest>::hash_folded(const unsigned char *bytes,
                                                          std::uint32_t length) {
    std::uint32_t words[Digest::wordCount];
    digest_detail::digest_words<Digest>(words, bytes, length);
    unsigned char *folded = digest_detail::foldedArea<Digest>;
    Digest::fold(folded, words);
    return folded;
}
