#include "digest/md4.h"

#include "base/secure_wipe.h"
#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/md_family.h"
#include "digest/table_operations_impl.h"

#include <bit>
#include <cstdio>
#include <cstring>

using namespace digest_detail;
using base::secure_wipe;

// ---- Constants

// The initial words are md4::initialState.

namespace {

constexpr std::uint32_t round2Constant = 0x5A827999;
constexpr std::uint32_t round3Constant = 0x6ED9EBA1;

// ---- Round functions

inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}

// Each step adds the terms that are ready early (the word, the constant, the
// part of the round function that does not wait for b) before the one that
// waits for b, the newest word.
VORLIX_ALWAYS_INLINE void ff(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s) {
    a = std::rotl(add_late(a + x, f(b, c, d)), s);
}
VORLIX_ALWAYS_INLINE void gg(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s) {
    // g(b, c, d) = (b & c) | (b & d) | (c & d) is (c & d) + (b & (c ^ d)):
    // the two terms share no bit.
    a = std::rotl(add_late(a + x + round2Constant + (c & d), b & (c ^ d)), s);
}
VORLIX_ALWAYS_INLINE void hh(std::uint32_t &a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                             std::uint32_t x, int s) {
    a = std::rotl(add_late(a + x + round3Constant, h(b, c, d)), s);
}

} // namespace

// ---- Block function

namespace {

// The 48 steps over sixteen message words. Inlined both into md4::compress and
// into the steps, where fourteen of the words are constants.
VORLIX_ALWAYS_INLINE void compress_words(std::uint32_t state[4], const std::uint32_t x[16]) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1
    ff(a, b, c, d, x[0], 3);
    ff(d, a, b, c, x[1], 7);
    ff(c, d, a, b, x[2], 11);
    ff(b, c, d, a, x[3], 19);
    ff(a, b, c, d, x[4], 3);
    ff(d, a, b, c, x[5], 7);
    ff(c, d, a, b, x[6], 11);
    ff(b, c, d, a, x[7], 19);
    ff(a, b, c, d, x[8], 3);
    ff(d, a, b, c, x[9], 7);
    ff(c, d, a, b, x[10], 11);
    ff(b, c, d, a, x[11], 19);
    ff(a, b, c, d, x[12], 3);
    ff(d, a, b, c, x[13], 7);
    ff(c, d, a, b, x[14], 11);
    ff(b, c, d, a, x[15], 19);

    // Round 2
    gg(a, b, c, d, x[0], 3);
    gg(d, a, b, c, x[4], 5);
    gg(c, d, a, b, x[8], 9);
    gg(b, c, d, a, x[12], 13);
    gg(a, b, c, d, x[1], 3);
    gg(d, a, b, c, x[5], 5);
    gg(c, d, a, b, x[9], 9);
    gg(b, c, d, a, x[13], 13);
    gg(a, b, c, d, x[2], 3);
    gg(d, a, b, c, x[6], 5);
    gg(c, d, a, b, x[10], 9);
    gg(b, c, d, a, x[14], 13);
    gg(a, b, c, d, x[3], 3);
    gg(d, a, b, c, x[7], 5);
    gg(c, d, a, b, x[11], 9);
    gg(b, c, d, a, x[15], 13);

    // Round 3
    hh(a, b, c, d, x[0], 3);
    hh(d, a, b, c, x[8], 9);
    hh(c, d, a, b, x[4], 11);
    hh(b, c, d, a, x[12], 15);
    hh(a, b, c, d, x[2], 3);
    hh(d, a, b, c, x[10], 9);
    hh(c, d, a, b, x[6], 11);
    hh(b, c, d, a, x[14], 15);
    hh(a, b, c, d, x[1], 3);
    hh(d, a, b, c, x[9], 9);
    hh(c, d, a, b, x[5], 11);
    hh(b, c, d, a, x[13], 15);
    hh(a, b, c, d, x[3], 3);
    hh(d, a, b, c, x[11], 9);
    hh(c, d, a, b, x[7], 11);
    hh(b, c, d, a, x[15], 15);

    state[0] = add_late(state[0], a);
    state[1] = add_late(state[1], b);
    state[2] = add_late(state[2], c);
    state[3] = add_late(state[3], d);
}

} // namespace

void md4::compress(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k) {
        x[k] = load32_le(block + 4 * k);
    }
    compress_words(state, x);
    secure_wipe(x, sizeof x);
}

// ---- Begin, absorb, finish

template struct DigestStream<md4>;

// The bit-count update over them: a block compressed where it lies, and the
// final call's last bytes and pad byte through the digest shape from the
// chaining words so far, padded with bitCount.

void md4_begin(Md4Accumulator &acc) {
    std::memcpy(acc.state, md4::initialState, sizeof acc.state);
    std::memset(acc.bitCount, 0, sizeof acc.bitCount);
    acc.finished = 0;
}

void md4_compress(Md4Accumulator &acc, const unsigned char block[64]) {
    md4::compress(acc.state, block);
}

void MDupdate(Md4Accumulator &acc, const unsigned char *bytes, std::uint32_t count) {
    if (count == 0 && acc.finished == 1) {
        return;
    }
    if (acc.finished == 1) {
        std::printf("\nError: MDupdate MD already done.");
        return;
    }
    // 64 bits wide: a count above 512 added to the low byte can pass 2^32.
    std::uint64_t carry = count;
    for (unsigned char &byte : acc.bitCount) {
        carry += byte;
        byte = static_cast<unsigned char>(carry);
        carry >>= 8;
    }
    if (count == 512) {
        md4_compress(acc, bytes);
        return;
    }
    if (count > 512) {
        std::printf("\nError: MDupdate called with illegal count value %ld.",
                    static_cast<long>(count));
        return;
    }

    // The final call. A last partial byte keeps its bits and takes the pad
    // bit below them.
    const std::uint32_t whole = count / 8;
    const std::uint32_t bits = count % 8;
    unsigned char pad_byte = 0x80;
    if (bits != 0) {
        const unsigned mask = 1u << (7 - bits);
        pad_byte = static_cast<unsigned char>((bytes[whole] | mask) & (256 - mask));
    }
    DigestStream<md4> stream{};
    std::memcpy(stream.state, acc.state, sizeof acc.state);
    stream.absorb(bytes, whole);
    absorb_padding(stream, pad_byte, acc.bitCount);
    std::memcpy(acc.state, stream.state, sizeof acc.state);
    acc.finished = 1;
    secure_wipe(&stream, sizeof stream);
    secure_wipe(&pad_byte, sizeof pad_byte);
}

// ---- Fold

void md4::fold(unsigned char value[8], const std::uint32_t state[4]) {
    md_fold(value, state);
}

// ---- Steps

void md4::hash_steps(OtpValue &value, std::uint32_t count) {
    md_steps<compress_words>(value, count, initialState);
}

// ---- Table operations

template struct TableOperations<md4>;
