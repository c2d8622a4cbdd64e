// The table operations, built from a module's own parts. Internal to the
// digests: each module's .cpp includes this and instantiates
// TableOperations<Module> once. Module provides
//   word_count             the digest's chaining words;
//   digest_byte_order      the order in which each word gives its digest bytes;
//   digest_words(w, b, n)  the chaining words of the digest of the n bytes at
//                          b (n a size_t: a working text may pass 4 GiB);
//   fold(out, w)           the value that those words fold to;
//   step(value)            the fast step.
#pragma once

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/table_operations.h"
#include "digest/working_text.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace digest_detail {

template <class Module> constexpr std::size_t digest_size = 4 * Module::word_count;

template <class Module> unsigned char digest_area[digest_size<Module>];
template <class Module> unsigned char folded_area[8];

// The digest of the bytes into the digest area; gives that area.
template <class Module>
const unsigned char *digest_into_area(const unsigned char *bytes, std::size_t length) {
    std::uint32_t words[Module::word_count];
    Module::digest_words(words, bytes, length);
    unsigned char *digest = digest_area<Module>;
    for (std::size_t k = 0; k < Module::word_count; ++k) {
        if constexpr (Module::digest_byte_order == std::endian::little) {
            store32_le(digest + 4 * k, words[k]);
        } else {
            store32_be(digest + 4 * k, words[k]);
        }
    }
    return digest;
}

} // namespace digest_detail

template <class Module>
int TableOperations<Module>::hash_seed(OtpValue &value, const char *seed, const char *secret) {
    std::size_t length = 0;
    char *text = digest_detail::working_text_new(seed, secret, length);
    if (text == nullptr) {
        return -1;
    }
    std::uint32_t words[Module::word_count];
    Module::digest_words(words, reinterpret_cast<const unsigned char *>(text), length);
    digest_detail::working_text_release(text, length);
    Module::fold(value.bytes, words);
    base::secure_wipe(words, sizeof words);
    return 0;
}

template <class Module> void TableOperations<Module>::hash_step(OtpValue &value) {
    Module::step(value);
}

template <class Module>
void TableOperations<Module>::hash_steps(OtpValue &value, std::uint32_t count) {
    for (; count > 0; --count) {
        Module::step(value);
    }
}

template <class Module> void TableOperations<Module>::hash_step_general(OtpValue &value) {
    std::uint32_t words[Module::word_count];
    Module::digest_words(words, value.bytes, sizeof value.bytes);
    Module::fold(value.bytes, words);
}

template <class Module> int TableOperations<Module>::hash_index(const char *text) {
    const unsigned char *d = digest_detail::digest_into_area<Module>(
        reinterpret_cast<const unsigned char *>(text), text == nullptr ? 0 : std::strlen(text));
    constexpr std::size_t last = digest_detail::digest_size<Module> - 1;
    return (d[last - 1] * 256 + d[last]) % 2048;
}

template <class Module>
const unsigned char *TableOperations<Module>::hash_digest(const unsigned char *bytes,
                                                          std::uint32_t length) {
    return digest_detail::digest_into_area<Module>(bytes, length);
}

template <class Module>
const unsigned char *TableOperations<Module>::hash_folded(const unsigned char *bytes,
                                                          std::uint32_t length) {
    std::uint32_t words[Module::word_count];
    Module::digest_words(words, bytes, length);
    unsigned char *folded = digest_detail::folded_area<Module>;
    Module::fold(folded, words);
    return folded;
}
