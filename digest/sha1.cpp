#include "digest/sha1.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/sha1_x86.h"
#include "digest/table_operations_impl.h"

#include <bit>
#include <cstddef>
#include <cstring>

using namespace digest_detail;
using base::secure_wipe;

// Defined in the sections below; the table operations are built from it.
struct sha1::Module {
    static constexpr std::size_t word_count = 5;
    static constexpr std::endian digest_byte_order = std::endian::big;
    static void digest_words(std::uint32_t h[5], const unsigned char *bytes, std::size_t length);
    static VORLIX_ALWAYS_INLINE void fold(unsigned char out[8], const std::uint32_t h[5]);
    static VORLIX_ALWAYS_INLINE void step(OtpValue &value);
};

// ---- Constants

namespace {

// Shared with the x86 step.
constexpr auto &initial_state = sha1_initial_state;

// ---- Round functions

inline std::uint32_t ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline std::uint32_t parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (z & (x | y));
}

// Each step adds the terms that are ready early (the word, the constant, the
// round function of b, c and d) before the one that waits for a, the newest
// word.
VORLIX_ALWAYS_INLINE void r1(std::uint32_t a, std::uint32_t &b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t &e, std::uint32_t w) {
    e = add_late(e + w + 0x5A827999 + ch(b, c, d), std::rotl(a, 5));
    b = std::rotl(b, 30);
}
VORLIX_ALWAYS_INLINE void r2(std::uint32_t a, std::uint32_t &b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t &e, std::uint32_t w) {
    e = add_late(e + w + 0x6ED9EBA1 + parity(b, c, d), std::rotl(a, 5));
    b = std::rotl(b, 30);
}
VORLIX_ALWAYS_INLINE void r3(std::uint32_t a, std::uint32_t &b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t &e, std::uint32_t w) {
    e = add_late(e + w + 0x8F1BBCDC + maj(b, c, d), std::rotl(a, 5));
    b = std::rotl(b, 30);
}
VORLIX_ALWAYS_INLINE void r4(std::uint32_t a, std::uint32_t &b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t &e, std::uint32_t w) {
    e = add_late(e + w + 0xCA62C1D6 + parity(b, c, d), std::rotl(a, 5));
    b = std::rotl(b, 30);
}

// Schedule word t (16 to 79), computed where it is first needed into the slot
// of word t - 16, which no later step reads.
VORLIX_ALWAYS_INLINE std::uint32_t schedule(std::uint32_t w[16], int t) {
    const std::uint32_t x = w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15];
    return w[t & 15] = std::rotl(x, 1);
}

// ---- Block function

// Compresses the sixteen words of one block into h; w ends as schedule words.
// Inlined both into the whole-buffer digest and into the portable step, where
// fourteen of the words are constants.
VORLIX_ALWAYS_INLINE void compress_words(std::uint32_t h[5], std::uint32_t w[16]) {
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];

    // Steps 0 to 19
    r1(a, b, c, d, e, w[0]);
    r1(e, a, b, c, d, w[1]);
    r1(d, e, a, b, c, w[2]);
    r1(c, d, e, a, b, w[3]);
    r1(b, c, d, e, a, w[4]);
    r1(a, b, c, d, e, w[5]);
    r1(e, a, b, c, d, w[6]);
    r1(d, e, a, b, c, w[7]);
    r1(c, d, e, a, b, w[8]);
    r1(b, c, d, e, a, w[9]);
    r1(a, b, c, d, e, w[10]);
    r1(e, a, b, c, d, w[11]);
    r1(d, e, a, b, c, w[12]);
    r1(c, d, e, a, b, w[13]);
    r1(b, c, d, e, a, w[14]);
    r1(a, b, c, d, e, w[15]);
    r1(e, a, b, c, d, schedule(w, 16));
    r1(d, e, a, b, c, schedule(w, 17));
    r1(c, d, e, a, b, schedule(w, 18));
    r1(b, c, d, e, a, schedule(w, 19));

    // Steps 20 to 39
    r2(a, b, c, d, e, schedule(w, 20));
    r2(e, a, b, c, d, schedule(w, 21));
    r2(d, e, a, b, c, schedule(w, 22));
    r2(c, d, e, a, b, schedule(w, 23));
    r2(b, c, d, e, a, schedule(w, 24));
    r2(a, b, c, d, e, schedule(w, 25));
    r2(e, a, b, c, d, schedule(w, 26));
    r2(d, e, a, b, c, schedule(w, 27));
    r2(c, d, e, a, b, schedule(w, 28));
    r2(b, c, d, e, a, schedule(w, 29));
    r2(a, b, c, d, e, schedule(w, 30));
    r2(e, a, b, c, d, schedule(w, 31));
    r2(d, e, a, b, c, schedule(w, 32));
    r2(c, d, e, a, b, schedule(w, 33));
    r2(b, c, d, e, a, schedule(w, 34));
    r2(a, b, c, d, e, schedule(w, 35));
    r2(e, a, b, c, d, schedule(w, 36));
    r2(d, e, a, b, c, schedule(w, 37));
    r2(c, d, e, a, b, schedule(w, 38));
    r2(b, c, d, e, a, schedule(w, 39));

    // Steps 40 to 59
    r3(a, b, c, d, e, schedule(w, 40));
    r3(e, a, b, c, d, schedule(w, 41));
    r3(d, e, a, b, c, schedule(w, 42));
    r3(c, d, e, a, b, schedule(w, 43));
    r3(b, c, d, e, a, schedule(w, 44));
    r3(a, b, c, d, e, schedule(w, 45));
    r3(e, a, b, c, d, schedule(w, 46));
    r3(d, e, a, b, c, schedule(w, 47));
    r3(c, d, e, a, b, schedule(w, 48));
    r3(b, c, d, e, a, schedule(w, 49));
    r3(a, b, c, d, e, schedule(w, 50));
    r3(e, a, b, c, d, schedule(w, 51));
    r3(d, e, a, b, c, schedule(w, 52));
    r3(c, d, e, a, b, schedule(w, 53));
    r3(b, c, d, e, a, schedule(w, 54));
    r3(a, b, c, d, e, schedule(w, 55));
    r3(e, a, b, c, d, schedule(w, 56));
    r3(d, e, a, b, c, schedule(w, 57));
    r3(c, d, e, a, b, schedule(w, 58));
    r3(b, c, d, e, a, schedule(w, 59));

    // Steps 60 to 79
    r4(a, b, c, d, e, schedule(w, 60));
    r4(e, a, b, c, d, schedule(w, 61));
    r4(d, e, a, b, c, schedule(w, 62));
    r4(c, d, e, a, b, schedule(w, 63));
    r4(b, c, d, e, a, schedule(w, 64));
    r4(a, b, c, d, e, schedule(w, 65));
    r4(e, a, b, c, d, schedule(w, 66));
    r4(d, e, a, b, c, schedule(w, 67));
    r4(c, d, e, a, b, schedule(w, 68));
    r4(b, c, d, e, a, schedule(w, 69));
    r4(a, b, c, d, e, schedule(w, 70));
    r4(e, a, b, c, d, schedule(w, 71));
    r4(d, e, a, b, c, schedule(w, 72));
    r4(c, d, e, a, b, schedule(w, 73));
    r4(b, c, d, e, a, schedule(w, 74));
    r4(a, b, c, d, e, schedule(w, 75));
    r4(e, a, b, c, d, schedule(w, 76));
    r4(d, e, a, b, c, schedule(w, 77));
    r4(c, d, e, a, b, schedule(w, 78));
    r4(b, c, d, e, a, schedule(w, 79));

    h[0] = add_late(h[0], a);
    h[1] = add_late(h[1], b);
    h[2] = add_late(h[2], c);
    h[3] = add_late(h[3], d);
    h[4] = add_late(h[4], e);
}

} // namespace

// ---- Begin, absorb, finish (one pass over the whole buffer)

// The digest of a length of any size (a working text is measured in size_t).
void sha1::Module::digest_words(std::uint32_t h[5], const unsigned char *bytes,
                                std::size_t length) {
    std::memcpy(h, initial_state, sizeof initial_state);
    std::uint32_t bits_low = 0, bits_high = 0;
    bool pad_written = false;
    unsigned char block[64];
    std::uint32_t w[16];
    std::size_t n;
    do {
        n = length > 63 ? 64 : length;
        if (n > 0) {
            std::memcpy(block, bytes, n);
        }
        bytes += n;
        length -= n;
        const std::uint32_t added = static_cast<std::uint32_t>(n * 8);
        bits_low += added;
        if (bits_low < added) {
            ++bits_high;
        }
        int words_from_block = 16;
        if (n < 64) {
            if (!pad_written) {
                block[n++] = 0x80;
                pad_written = true;
            }
            std::memset(block + n, 0, 64 - n);
            if (n <= 56) {
                words_from_block = 14;
                w[14] = bits_high;
                w[15] = bits_low;
            }
        }
        for (int k = 0; k < words_from_block; ++k) {
            w[k] = load32_be(block + 4 * k);
        }
        compress_words(h, w);
    } while (n > 56);
    secure_wipe(block, sizeof block);
    secure_wipe(w, sizeof w);
}

void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]) {
    sha1::Module::digest_words(words, bytes, length);
}

// ---- Fold

void sha1::Module::fold(unsigned char out[8], const std::uint32_t h[5]) {
    store32_le(out, h[0] ^ h[2] ^ h[4]);
    store32_le(out + 4, h[1] ^ h[3]);
}

// ---- Step of one value

namespace {

// The one padded block of the 8-byte value, compressed directly: words 2 to
// 15 are the pad word, zeros and the bit length 64.
void step_one_block(OtpValue &value) {
    // clang-format off
    std::uint32_t w[16] = {load32_be(value.bytes), load32_be(value.bytes + 4),
                           0x80000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64};
    // clang-format on
    std::uint32_t h[5] = {initial_state[0], initial_state[1], initial_state[2], initial_state[3],
                          initial_state[4]};
    compress_words(h, w);
    sha1::Module::fold(value.bytes, h);
}

#if defined(VORLIX_SHA1_X86)
const bool use_sha_extensions = sha1_x86_supported();
#else
constexpr bool use_sha_extensions = false;
#endif

} // namespace

void sha1::Module::step(OtpValue &value) {
#if defined(VORLIX_SHA1_X86)
    if (use_sha_extensions) {
        sha1_step_x86(value);
        return;
    }
#endif
    step_one_block(value);
}

void sha1::hash_step_portable(OtpValue &value) {
    step_one_block(value);
}

bool sha1::has_accelerated_step() {
    return use_sha_extensions;
}

// ---- Table operations

template struct TableOperations<sha1::Module>;
