#include "digest/sha1.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/working_text.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define VORLIX_SHA_EXTENSIONS 1
#include <immintrin.h>
#endif

using namespace digest_detail;
using base::secure_wipe;

// ---- Constants

namespace {

constexpr std::uint32_t initial_state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                            0xC3D2E1F0};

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

// ---- Begin, absorb, finish (one pass over the whole buffer)

// The five words of the digest of a length of any size (a working text is
// measured in size_t).
void digest_words(std::uint32_t h[5], const unsigned char *bytes, std::size_t length) {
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

} // namespace

void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]) {
    digest_words(words, bytes, length);
}

// ---- Fold

namespace {

void fold(unsigned char out[8], const std::uint32_t h[5]) {
    store32_le(out, h[0] ^ h[2] ^ h[4]);
    store32_le(out + 4, h[1] ^ h[3]);
}

// The 20-byte digest: the five words, each most significant byte first.
void digest_bytes(unsigned char digest[20], const unsigned char *bytes, std::size_t length) {
    std::uint32_t words[5];
    digest_words(words, bytes, length);
    for (int k = 0; k < 5; ++k) {
        store32_be(digest + 4 * k, words[k]);
    }
}

// ---- Step of one value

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
    fold(value.bytes, h);
}

#if defined(VORLIX_SHA_EXTENSIONS)

// The same block with the x86 SHA extensions, four steps to an instruction.
// abcd holds A in its highest lane and D in its lowest; e holds E in its
// highest lane. The message words go four to a register, the first in the
// highest lane.
__attribute__((target("sha,sse4.1"))) void step_one_block_accelerated(OtpValue &value) {
    // Bytes 0..7 of the value become words 0 and 1, most significant byte
    // first, in the two highest lanes (the mask's 0x80 bytes give zeros).
    const __m128i to_words =
        _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, -128, -128, -128, -128, -128, -128, -128, -128);
    // The value goes through a general register on its way in and out: the
    // step before has just stored it, and a store reaches a general-register
    // load sooner than a vector load. The barriers keep the compiler from
    // turning the moves back into vector loads and stores.
    std::uint64_t bytes = load64_le(value.bytes);
    __asm__("" : "+r"(bytes));
    const __m128i words =
        _mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(bytes)), to_words);
    const int pad_word = static_cast<int>(0x80000000);
    const __m128i abcd_initial =
        _mm_set_epi32(static_cast<int>(initial_state[0]), static_cast<int>(initial_state[1]),
                      static_cast<int>(initial_state[2]), static_cast<int>(initial_state[3]));
    const __m128i e_initial = _mm_set_epi32(static_cast<int>(initial_state[4]), 0, 0, 0);
    // Words 4 to 11 are zeros and words 12 to 15 are (0, 0, 0, 64), so the
    // schedule steps that read only those are done here: words 4 to 7 add
    // nothing to E, the first sha1msg1 of words 0 to 3 is those words with
    // word 2 (the pad word) xored into word 0, and those of words 4 to 11
    // and 8 to 15 are zeros.
    const __m128i words_12_15 = _mm_set_epi32(0, 0, 0, 64);
    __m128i abcd = abcd_initial;
    // Words 0 to 3 with E added to word 0, for the first four rounds.
    __m128i e0 =
        _mm_add_epi32(words, _mm_set_epi32(static_cast<int>(initial_state[4]), 0, pad_word, 0));
    __m128i e1;
    __m128i msg0, msg1, msg2, msg3;

    // Rounds 0 to 3
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);

    // Rounds 4 to 7: E is the initial A turned by 30.
    e1 = _mm_set_epi32(static_cast<int>(std::rotl(initial_state[0], 30)), 0, 0, 0);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    msg0 = _mm_xor_si128(words, _mm_set_epi32(pad_word, 0, pad_word, 0));

    // Rounds 8 to 11
    e0 = _mm_sha1nexte_epu32(e0, _mm_setzero_si128());
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);

    // Rounds 12 to 15
    e1 = _mm_sha1nexte_epu32(e1, words_12_15);
    e0 = abcd;
    msg0 = _mm_sha1msg2_epu32(msg0, words_12_15);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);

    // Rounds 16 to 19
    e0 = _mm_sha1nexte_epu32(e0, msg0);
    e1 = abcd;
    msg1 = _mm_sha1msg2_epu32(words_12_15, msg0);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    msg3 = _mm_sha1msg1_epu32(words_12_15, msg0);
    msg2 = msg0;

    // Rounds 20 to 23
    e1 = _mm_sha1nexte_epu32(e1, msg1);
    e0 = abcd;
    msg2 = _mm_sha1msg2_epu32(msg2, msg1);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 1);
    msg0 = _mm_sha1msg1_epu32(msg0, msg1);
    msg3 = _mm_xor_si128(msg3, msg1);

    // Rounds 24 to 27
    e0 = _mm_sha1nexte_epu32(e0, msg2);
    e1 = abcd;
    msg3 = _mm_sha1msg2_epu32(msg3, msg2);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 1);
    msg1 = _mm_sha1msg1_epu32(msg1, msg2);
    msg0 = _mm_xor_si128(msg0, msg2);

    // Rounds 28 to 31
    e1 = _mm_sha1nexte_epu32(e1, msg3);
    e0 = abcd;
    msg0 = _mm_sha1msg2_epu32(msg0, msg3);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 1);
    msg2 = _mm_sha1msg1_epu32(msg2, msg3);
    msg1 = _mm_xor_si128(msg1, msg3);

    // Rounds 32 to 35
    e0 = _mm_sha1nexte_epu32(e0, msg0);
    e1 = abcd;
    msg1 = _mm_sha1msg2_epu32(msg1, msg0);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 1);
    msg3 = _mm_sha1msg1_epu32(msg3, msg0);
    msg2 = _mm_xor_si128(msg2, msg0);

    // Rounds 36 to 39
    e1 = _mm_sha1nexte_epu32(e1, msg1);
    e0 = abcd;
    msg2 = _mm_sha1msg2_epu32(msg2, msg1);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 1);
    msg0 = _mm_sha1msg1_epu32(msg0, msg1);
    msg3 = _mm_xor_si128(msg3, msg1);

    // Rounds 40 to 43
    e0 = _mm_sha1nexte_epu32(e0, msg2);
    e1 = abcd;
    msg3 = _mm_sha1msg2_epu32(msg3, msg2);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 2);
    msg1 = _mm_sha1msg1_epu32(msg1, msg2);
    msg0 = _mm_xor_si128(msg0, msg2);

    // Rounds 44 to 47
    e1 = _mm_sha1nexte_epu32(e1, msg3);
    e0 = abcd;
    msg0 = _mm_sha1msg2_epu32(msg0, msg3);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 2);
    msg2 = _mm_sha1msg1_epu32(msg2, msg3);
    msg1 = _mm_xor_si128(msg1, msg3);

    // Rounds 48 to 51
    e0 = _mm_sha1nexte_epu32(e0, msg0);
    e1 = abcd;
    msg1 = _mm_sha1msg2_epu32(msg1, msg0);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 2);
    msg3 = _mm_sha1msg1_epu32(msg3, msg0);
    msg2 = _mm_xor_si128(msg2, msg0);

    // Rounds 52 to 55
    e1 = _mm_sha1nexte_epu32(e1, msg1);
    e0 = abcd;
    msg2 = _mm_sha1msg2_epu32(msg2, msg1);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 2);
    msg0 = _mm_sha1msg1_epu32(msg0, msg1);
    msg3 = _mm_xor_si128(msg3, msg1);

    // Rounds 56 to 59
    e0 = _mm_sha1nexte_epu32(e0, msg2);
    e1 = abcd;
    msg3 = _mm_sha1msg2_epu32(msg3, msg2);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 2);
    msg1 = _mm_sha1msg1_epu32(msg1, msg2);
    msg0 = _mm_xor_si128(msg0, msg2);

    // Rounds 60 to 63
    e1 = _mm_sha1nexte_epu32(e1, msg3);
    e0 = abcd;
    msg0 = _mm_sha1msg2_epu32(msg0, msg3);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);
    msg2 = _mm_sha1msg1_epu32(msg2, msg3);
    msg1 = _mm_xor_si128(msg1, msg3);

    // Rounds 64 to 67
    e0 = _mm_sha1nexte_epu32(e0, msg0);
    e1 = abcd;
    msg1 = _mm_sha1msg2_epu32(msg1, msg0);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 3);
    msg3 = _mm_sha1msg1_epu32(msg3, msg0);
    msg2 = _mm_xor_si128(msg2, msg0);

    // Rounds 68 to 71
    e1 = _mm_sha1nexte_epu32(e1, msg1);
    e0 = abcd;
    msg2 = _mm_sha1msg2_epu32(msg2, msg1);
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);
    msg3 = _mm_xor_si128(msg3, msg1);

    // Rounds 72 to 75
    e0 = _mm_sha1nexte_epu32(e0, msg2);
    e1 = abcd;
    msg3 = _mm_sha1msg2_epu32(msg3, msg2);
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 3);

    // Rounds 76 to 79
    e1 = _mm_sha1nexte_epu32(e1, msg3);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 3);

    // The fold in three steps after the last rounds: with H4 xored into lane
    // 1 of H0..H3 and that xored with H0..H3 halves swapped, lane 1 holds
    // H0 ^ H2 ^ H4 and lane 0 H1 ^ H3, which a turn of the 64 bits puts in
    // the value's order. The barrier keeps the early H4 out of the last xor.
    const __m128i h4 = _mm_shuffle_epi32(_mm_sha1nexte_epu32(e0, e_initial), 0x0C);
    __m128i h = _mm_xor_si128(_mm_add_epi32(abcd, abcd_initial), h4);
    __asm__("" : "+x"(h));
    const __m128i initial_swapped =
        _mm_set_epi32(static_cast<int>(initial_state[2]), static_cast<int>(initial_state[3]),
                      static_cast<int>(initial_state[0]), static_cast<int>(initial_state[1]));
    const __m128i h_swapped = _mm_add_epi32(_mm_shuffle_epi32(abcd, 0x4E), initial_swapped);
    std::uint64_t out = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(h, h_swapped)));
    __asm__("" : "+r"(out));
    store64_le(value.bytes, std::rotr(out, 32));
}

bool cpu_has_sha_extensions() {
    return __builtin_cpu_supports("sha") && __builtin_cpu_supports("sse4.1");
}

#else

void step_one_block_accelerated(OtpValue &value) {
    step_one_block(value);
}
constexpr bool cpu_has_sha_extensions() {
    return false;
}

#endif

const bool use_sha_extensions = cpu_has_sha_extensions();

unsigned char digest_area[20];
unsigned char folded_area[8];

} // namespace

// ---- Table operations

namespace sha1 {

int hash_seed(OtpValue &value, const char *seed, const char *secret) {
    std::size_t length = 0;
    char *text = working_text_new(seed, secret, length);
    if (text == nullptr) {
        return -1;
    }
    std::uint32_t words[5];
    digest_words(words, reinterpret_cast<const unsigned char *>(text), length);
    working_text_release(text, length);
    fold(value.bytes, words);
    secure_wipe(words, sizeof words);
    return 0;
}

void hash_step(OtpValue &value) {
    if (use_sha_extensions) {
        step_one_block_accelerated(value);
    } else {
        step_one_block(value);
    }
}

void hash_step_general(OtpValue &value) {
    std::uint32_t words[5];
    digest_words(words, value.bytes, sizeof value.bytes);
    fold(value.bytes, words);
}

void hash_step_portable(OtpValue &value) {
    step_one_block(value);
}

bool has_accelerated_step() {
    return use_sha_extensions;
}

int hash_index(const char *text) {
    const unsigned char *d = digest_area;
    digest_bytes(digest_area, reinterpret_cast<const unsigned char *>(text),
                 text == nullptr ? 0 : std::strlen(text));
    return (d[18] * 256 + d[19]) % 2048;
}

const unsigned char *hash_digest(const unsigned char *bytes, std::uint32_t length) {
    digest_bytes(digest_area, bytes, length);
    return digest_area;
}

const unsigned char *hash_folded(const unsigned char *bytes, std::uint32_t length) {
    std::uint32_t words[5];
    digest_words(words, bytes, length);
    fold(folded_area, words);
    return folded_area;
}

} // namespace sha1
