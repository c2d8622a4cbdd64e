#include "digest/md5.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/md_family.h"
#include "digest/table_operations_impl.h"

#include <bit>
#include <cstring>

using namespace digest_detail;
using base::secure_wipe;

// ---- Constants

// The initial words are md5::initialState; the 64 constants from the sine
// function stand in the steps, in the order of RFC 1321.

namespace {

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

// The 64 steps over sixteen message words. Inlined both into md5::compress and
// into the steps, where fourteen of the words are constants.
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

void md5::compress(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k) {
        x[k] = load32_le(block + 4 * k);
    }
    compress_words(state, x);
    secure_wipe(x, sizeof x);
}

// ---- Begin, absorb, finish

template struct DigestStream<md5>;

// ---- Fold

void md5::fold(unsigned char value[8], const std::uint32_t state[4]) {
    md_fold(value, state);
}

// ---- Steps

void md5::hash_steps(OtpValue &value, std::uint32_t count) {
    md_steps<compress_words>(value, count, initialState);
}

// ---- Table operations

template struct TableOperations<md5>;
