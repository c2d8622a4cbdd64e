#include "digest/sha1.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/sha1_testing.h"
#include "digest/sha1_x86.h"
#include "digest/table_operations_impl.h"

#include <bit>
#include <cstring>

using namespace digest_detail;
using base::secure_wipe;
using digest_testing::Sha1Path;

// ---- Constants

// The initial words are sha1::initialState; the four round constants stand
// in the round functions.

namespace {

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
// Inlined both into sha1::compress and into the portable steps, where fourteen
// of the words are constants.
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

void sha1::compress(std::uint32_t state[5], const unsigned char block[64]) {
    std::uint32_t w[16];
    for (int k = 0; k < 16; ++k) {
        w[k] = load32_be(block + 4 * k);
    }
    compress_words(state, w);
    secure_wipe(w, sizeof w);
}

// ---- Begin, absorb, finish

template struct DigestStream<sha1>;

void sha1_buffer(const unsigned char *bytes, std::uint32_t length, std::uint32_t words[5]) {
    digest_words<sha1>(words, bytes, length);
}

// ---- Fold

void sha1::fold(unsigned char value[8], const std::uint32_t state[5]) {
    store32_le(value, state[0] ^ state[2] ^ state[4]);
    store32_le(value + 4, state[1] ^ state[3]);
}

// ---- Steps

namespace {

// The portable steps, each on the one padded block of the value: words 2 to
// 15 are the pad word, zeros and the bit length 64. The next step's words 0
// and 1 are the fold as the value holds it, each fold word stored least
// significant byte first and read back most significant byte first: its
// bytes reversed.
void steps_portable(OtpValue &value, std::uint32_t count) {
    unsigned char *second = opaque(value.bytes + 4);
    std::uint32_t w0 = load32_be(value.bytes);
    std::uint32_t w1 = load32_be(second);
    for (; count > 0; --count) {
        // clang-format off
        std::uint32_t w[16] = {w0, w1, 0x80000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64};
        // clang-format on
        std::uint32_t h[5] = {sha1::initialState[0], sha1::initialState[1], sha1::initialState[2],
                              sha1::initialState[3], sha1::initialState[4]};
        compress_words(h, w);
        w0 = byte_swap32(h[0] ^ h[2] ^ h[4]);
        w1 = byte_swap32(h[1] ^ h[3]);
    }
    store32_be(value.bytes, w0);
    store32_be(second, w1);
}

// The fastest path that the processor runs; each path needs what the one
// before it needs.
Sha1Path fastest_path() {
#if defined(VORLIX_SHA1_X86)
    switch (sha1_x86_support()) {
    case Sha1X86::shaExtensionsVl512:
        return Sha1Path::shaExtensionsVl512;
    case Sha1X86::shaExtensions:
        return Sha1Path::shaExtensions;
    case Sha1X86::none:
        break;
    }
#endif
    return Sha1Path::portable;
}

// Zero, the portable path, until the processor has been asked.
const Sha1Path fastest = fastest_path();

void steps_on(Sha1Path path, OtpValue &value, std::uint32_t count) {
    switch (path) {
#if defined(VORLIX_SHA1_X86)
    case Sha1Path::shaExtensionsVl512:
        sha1_steps_x86_vl512(value, count);
        return;
    case Sha1Path::shaExtensions:
        sha1_steps_x86(value, count);
        return;
#endif
    default:
        break;
    }
    steps_portable(value, count);
}

} // namespace

void sha1::hash_steps(OtpValue &value, std::uint32_t count) {
    steps_on(fastest, value, count);
}

// ---- The paths, for tests and benchmarks (digest/digest_testing.h)

bool digest_testing::sha1_path_available(Sha1Path path) {
    return path <= fastest;
}

Sha1Path digest_testing::sha1_chosen_path() {
    return fastest;
}

void digest_testing::sha1_steps_on(Sha1Path path, OtpValue &value, std::uint32_t count) {
    steps_on(path, value, count);
}

// ---- Table operations

template struct TableOperations<sha1>;
