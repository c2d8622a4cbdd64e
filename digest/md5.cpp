#include "digest/md5.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/table_operations_impl.h"

#include <bit>
#include <cstddef>
#include <cstring>

using namespace digest_detail;
using base::secure_wipe;

// Defined in the sections below; the table operations are built from it.
struct md5::Module {
    static constexpr std::size_t word_count = 4;
    static constexpr std::endian digest_byte_order = std::endian::little;
    static void digest_words(std::uint32_t state[4], const unsigned char *bytes,
                             std::size_t length);
    static VORLIX_ALWAYS_INLINE void fold(unsigned char out[8], const std::uint32_t state[4]);
    static VORLIX_ALWAYS_INLINE void step(OtpValue &value);
};

// ---- Constants

const unsigned char md5_padding[64] = {0x80};

namespace {

constexpr std::uint32_t initial_state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// ---- Round functions

inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t i(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

// Each step adds the terms that are ready early (the word, the constant, the
// part of the round function that does not wait for b) before the one that
// waits for b, the newest word.
VORLIX_ALWAYS_INLINE void ff(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s, std::uint32_t t) {
    a = b + std::rotl(add_late(a + x + t, f(b, c, d)), s);
}
VORLIX_ALWAYS_INLINE void gg(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s, std::uint32_t t) {
    // g(b, c, d) = (b & d) | (c & ~d) is (b & d) + (c & ~d): the two terms
    // share no bit.
    a = b + std::rotl(add_late(a + x + t + (c & ~d), b & d), s);
}
VORLIX_ALWAYS_INLINE void hh(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s, std::uint32_t t) {
    a = b + std::rotl(add_late(a + x + t, h(b, c, d)), s);
}
VORLIX_ALWAYS_INLINE void ii(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s, std::uint32_t t) {
    a = b + std::rotl(add_late(a + x + t, i(b, c, d)), s);
}

} // namespace

// ---- Block function

namespace {

// The 64 steps over sixteen message words. Inlined both into md5_compress and
// into the step, where fourteen of the words are constants.
VORLIX_ALWAYS_INLINE void compress_words(std::uint32_t state[4], const std::uint32_t x[16]) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1
    ff(a, b, c, d, x[0], 7, 0xD76AA478);
    ff(d, a, b, c, x[1], 12, 0xE8C7B756);
    ff(c, d, a, b, x[2], 17, 0x242070DB);
    ff(b, c, d, a, x[3], 22, 0xC1BDCEEE);
    ff(a, b, c, d, x[4], 7, 0xF57C0FAF);
    ff(d, a, b, c, x[5], 12, 0x4787C62A);
    ff(c, d, a, b, x[6], 17, 0xA8304613);
    ff(b, c, d, a, x[7], 22, 0xFD469501);
    ff(a, b, c, d, x[8], 7, 0x698098D8);
    ff(d, a, b, c, x[9], 12, 0x8B44F7AF);
    ff(c, d, a, b, x[10], 17, 0xFFFF5BB1);
    ff(b, c, d, a, x[11], 22, 0x895CD7BE);
    ff(a, b, c, d, x[12], 7, 0x6B901122);
    ff(d, a, b, c, x[13], 12, 0xFD987193);
    ff(c, d, a, b, x[14], 17, 0xA679438E);
    ff(b, c, d, a, x[15], 22, 0x49B40821);

    // Round 2
    gg(a, b, c, d, x[1], 5, 0xF61E2562);
    gg(d, a, b, c, x[6], 9, 0xC040B340);
    gg(c, d, a, b, x[11], 14, 0x265E5A51);
    gg(b, c, d, a, x[0], 20, 0xE9B6C7AA);
    gg(a, b, c, d, x[5], 5, 0xD62F105D);
    gg(d, a, b, c, x[10], 9, 0x02441453);
    gg(c, d, a, b, x[15], 14, 0xD8A1E681);
    gg(b, c, d, a, x[4], 20, 0xE7D3FBC8);
    gg(a, b, c, d, x[9], 5, 0x21E1CDE6);
    gg(d, a, b, c, x[14], 9, 0xC33707D6);
    gg(c, d, a, b, x[3], 14, 0xF4D50D87);
    gg(b, c, d, a, x[8], 20, 0x455A14ED);
    gg(a, b, c, d, x[13], 5, 0xA9E3E905);
    gg(d, a, b, c, x[2], 9, 0xFCEFA3F8);
    gg(c, d, a, b, x[7], 14, 0x676F02D9);
    gg(b, c, d, a, x[12], 20, 0x8D2A4C8A);

    // Round 3
    hh(a, b, c, d, x[5], 4, 0xFFFA3942);
    hh(d, a, b, c, x[8], 11, 0x8771F681);
    hh(c, d, a, b, x[11], 16, 0x6D9D6122);
    hh(b, c, d, a, x[14], 23, 0xFDE5380C);
    hh(a, b, c, d, x[1], 4, 0xA4BEEA44);
    hh(d, a, b, c, x[4], 11, 0x4BDECFA9);
    hh(c, d, a, b, x[7], 16, 0xF6BB4B60);
    hh(b, c, d, a, x[10], 23, 0xBEBFBC70);
    hh(a, b, c, d, x[13], 4, 0x289B7EC6);
    hh(d, a, b, c, x[0], 11, 0xEAA127FA);
    hh(c, d, a, b, x[3], 16, 0xD4EF3085);
    hh(b, c, d, a, x[6], 23, 0x04881D05);
    hh(a, b, c, d, x[9], 4, 0xD9D4D039);
    hh(d, a, b, c, x[12], 11, 0xE6DB99E5);
    hh(c, d, a, b, x[15], 16, 0x1FA27CF8);
    hh(b, c, d, a, x[2], 23, 0xC4AC5665);

    // Round 4
    ii(a, b, c, d, x[0], 6, 0xF4292244);
    ii(d, a, b, c, x[7], 10, 0x432AFF97);
    ii(c, d, a, b, x[14], 15, 0xAB9423A7);
    ii(b, c, d, a, x[5], 21, 0xFC93A039);
    ii(a, b, c, d, x[12], 6, 0x655B59C3);
    ii(d, a, b, c, x[3], 10, 0x8F0CCC92);
    ii(c, d, a, b, x[10], 15, 0xFFEFF47D);
    ii(b, c, d, a, x[1], 21, 0x85845DD1);
    ii(a, b, c, d, x[8], 6, 0x6FA87E4F);
    ii(d, a, b, c, x[15], 10, 0xFE2CE6E0);
    ii(c, d, a, b, x[6], 15, 0xA3014314);
    ii(b, c, d, a, x[13], 21, 0x4E0811A1);
    ii(a, b, c, d, x[4], 6, 0xF7537E82);
    ii(d, a, b, c, x[11], 10, 0xBD3AF235);
    ii(c, d, a, b, x[2], 15, 0x2AD7D2BB);
    ii(b, c, d, a, x[9], 21, 0xEB86D391);

    state[0] = add_late(state[0], a);
    state[1] = add_late(state[1], b);
    state[2] = add_late(state[2], c);
    state[3] = add_late(state[3], d);
}

} // namespace

void md5_compress(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k) {
        x[k] = load32_le(block + 4 * k);
    }
    compress_words(state, x);
    secure_wipe(x, sizeof x);
}

// ---- Begin, absorb, finish

void md5_begin(Md5Accumulator &acc) {
    std::memcpy(acc.state, initial_state, sizeof acc.state);
    acc.count[0] = 0;
    acc.count[1] = 0;
}

void md5_absorb(Md5Accumulator &acc, const unsigned char *bytes, std::uint32_t length) {
    std::uint32_t index = (acc.count[0] >> 3) & 0x3F;
    const std::uint32_t bits = length << 3;
    acc.count[0] += bits;
    if (acc.count[0] < bits) {
        ++acc.count[1];
    }
    acc.count[1] += length >> 29;

    const std::uint32_t room = 64 - index;
    std::uint32_t position = 0;
    if (length >= room) {
        std::memcpy(acc.buffer + index, bytes, room);
        md5_compress(acc.state, acc.buffer);
        for (position = room; position + 63 < length; position += 64) {
            md5_compress(acc.state, bytes + position);
        }
        index = 0;
    }
    if (length > position) {
        std::memcpy(acc.buffer + index, bytes + position, length - position);
    }
}

namespace {

// Absorbs the pad bytes and the bit count; A, B, C, D then hold the digest.
void absorb_padding(Md5Accumulator &acc) {
    unsigned char bit_count[8];
    store32_le(bit_count, acc.count[0]);
    store32_le(bit_count + 4, acc.count[1]);
    const std::uint32_t index = (acc.count[0] >> 3) & 0x3F;
    md5_absorb(acc, md5_padding, index <= 55 ? 56 - index : 120 - index);
    md5_absorb(acc, bit_count, 8);
}

} // namespace

void md5_finish(unsigned char digest[16], Md5Accumulator &acc) {
    absorb_padding(acc);
    for (int k = 0; k < 4; ++k) {
        store32_le(digest + 4 * k, acc.state[k]);
    }
    secure_wipe(&acc, sizeof acc);
}

// The digest of a length of any size (a working text is measured in size_t).
void md5::Module::digest_words(std::uint32_t state[4], const unsigned char *bytes,
                               std::size_t length) {
    constexpr std::size_t piece = std::size_t{1} << 30;
    Md5Accumulator acc;
    md5_begin(acc);
    for (; length > piece; length -= piece, bytes += piece) {
        md5_absorb(acc, bytes, piece);
    }
    md5_absorb(acc, bytes, static_cast<std::uint32_t>(length));
    absorb_padding(acc);
    std::memcpy(state, acc.state, sizeof acc.state);
    secure_wipe(&acc, sizeof acc);
}

// ---- Fold

void md5::Module::fold(unsigned char out[8], const std::uint32_t state[4]) {
    store32_le(out, state[0] ^ state[2]);
    store32_le(out + 4, state[1] ^ state[3]);
}

// ---- Step of one value

// The one padded block of the 8-byte value, compressed directly: words 2 to
// 15 are the pad word, zeros and the bit length 64.
void md5::Module::step(OtpValue &value) {
    // clang-format off
    const std::uint32_t x[16] = {load32_le(value.bytes), load32_le(value.bytes + 4),
                                 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0};
    // clang-format on
    std::uint32_t state[4] = {initial_state[0], initial_state[1], initial_state[2],
                              initial_state[3]};
    compress_words(state, x);
    fold(value.bytes, state);
}

// ---- Table operations

template struct TableOperations<md5::Module>;
