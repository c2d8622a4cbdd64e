#include "digest/sha1_x86.h"

#if defined(VORLIX_SHA1_X86)

#include "digest/byte_order.h"
#include "digest/compiler.h"
#include "digest/sha1.h"

#include <bit>
#include <cpuid.h>
#include <immintrin.h>

#define VORLIX_SHA_TARGET __attribute__((target("sha,sse4.1")))

namespace digest_detail {

namespace {

constexpr auto &initialState = sha1::initialState;

// Lanes are written highest first: A in the highest lane of abcd, D in the
// lowest; E in the highest lane of its register; the message words four to
// a register, the first in the highest lane.

VORLIX_SHA_TARGET VORLIX_ALWAYS_INLINE __m128i set_words(std::uint32_t w3, std::uint32_t w2,
                                                         std::uint32_t w1, std::uint32_t w0) {
    return _mm_set_epi32(static_cast<int>(w3), static_cast<int>(w2), static_cast<int>(w1),
                         static_cast<int>(w0));
}

// Bytes 0..7 of the value as the block's words 0 and 1, most significant byte
// first, in the two highest lanes; zeros below (a 0x80 mask byte gives zero).
VORLIX_SHA_TARGET VORLIX_ALWAYS_INLINE __m128i words_of(const OtpValue &value) {
    const __m128i to_words =
        _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, -128, -128, -128, -128, -128, -128, -128, -128);
    // The value goes through a general register on its way in and out: the
    // caller has just stored it, and a store reaches a general-register load
    // sooner than a vector load. The barriers keep the compiler from turning
    // the moves back into vector loads and stores.
    std::uint64_t bytes = load64_le(value.bytes);
    __asm__("" : "+r"(bytes));
    return _mm_shuffle_epi8(_mm_cvtsi64_si128(static_cast<long long>(bytes)), to_words);
}

// The value of the block's words 0 and 1, back the way words_of took them.
VORLIX_SHA_TARGET VORLIX_ALWAYS_INLINE void store_words(OtpValue &value, __m128i words) {
    const __m128i to_bytes =
        _mm_set_epi8(-128, -128, -128, -128, -128, -128, -128, -128, 8, 9, 10, 11, 12, 13, 14, 15);
    std::uint64_t bytes =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_shuffle_epi8(words, to_bytes)));
    __asm__("" : "+r"(bytes));
    store64_le(value.bytes, bytes);
}

// The three terms whose xor is the next block's words 0 and 1: the fold w0 =
// H0 ^ H2 ^ H4, w1 = H1 ^ H3 as the value stores it (least significant byte
// first) read back most significant byte first, so each of H0..H4 with its
// bytes reversed, in the two highest lanes.
struct FoldTerms {
    __m128i h0H1;
    __m128i h2H3;
    __m128i h4;
};

// The 80 rounds on the one padded block of the value whose words 0 and 1 are
// the highest lanes of words (the lower lanes zero), then the fold's terms.
// Words 2 to 15 of the block are the pad word, zeros and the bit length 64.
VORLIX_SHA_TARGET VORLIX_ALWAYS_INLINE FoldTerms rounds_and_fold_terms(__m128i words) {
    const std::uint32_t pad_word = 0x80000000;
    const __m128i abcd_initial =
        set_words(initialState[0], initialState[1], initialState[2], initialState[3]);
    // Words 4 to 11 are zeros and words 12 to 15 are (0, 0, 0, 64), so the
    // schedule steps that read only those are done here: words 4 to 7 add
    // nothing to E, the first sha1msg1 of words 0 to 3 is those words with
    // word 2 (the pad word) xored into word 0, and those of words 4 to 11
    // and 8 to 15 are zeros.
    const __m128i words_12_15 = set_words(0, 0, 0, 64);
    __m128i abcd = abcd_initial;
    // Words 0 to 3 with E added to word 0, for the first four rounds.
    __m128i e0 = _mm_add_epi32(words, set_words(initialState[4], 0, pad_word, 0));
    __m128i e1;
    __m128i msg0, msg1, msg2, msg3;

    // Rounds 0 to 3
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);

    // Rounds 4 to 7: E is the initial A turned by 30.
    e1 = set_words(std::rotl(initialState[0], 30), 0, 0, 0);
    e0 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e1, 0);
    msg0 = _mm_xor_si128(words, set_words(pad_word, 0, pad_word, 0));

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

    // H0..H3 are A..D plus the initial words; H4 is the E of the last four
    // rounds, the A of the four before turned by 30, plus the initial E.
    const __m128i h = _mm_add_epi32(abcd, abcd_initial);
    const __m128i h4 = _mm_sha1nexte_epu32(e0, set_words(initialState[4], 0, 0, 0));
    const __m128i h0_h1 =
        _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i h2_h3 =
        _mm_set_epi8(4, 5, 6, 7, 0, 1, 2, 3, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i h4_only = _mm_set_epi8(12, 13, 14, 15, -128, -128, -128, -128, -128, -128, -128,
                                         -128, -128, -128, -128, -128);
    return {_mm_shuffle_epi8(h, h0_h1), _mm_shuffle_epi8(h, h2_h3), _mm_shuffle_epi8(h4, h4_only)};
}

} // namespace

// Two xors after the shuffles; h4 is ready early, so it goes into the first.
VORLIX_SHA_TARGET void sha1_steps_x86(OtpValue &value, std::uint32_t count) {
    __m128i words = words_of(value);
    for (; count > 0; --count) {
        const FoldTerms terms = rounds_and_fold_terms(words);
        words = _mm_xor_si128(terms.h0H1, _mm_xor_si128(terms.h2H3, terms.h4));
    }
    store_words(value, words);
}

// One three-way xor (truth table 0x96) in place of the two, a vector
// operation less on the way from one step to the next.
__attribute__((target("sha,sse4.1,avx512f,avx512vl"))) void
sha1_steps_x86_vl512(OtpValue &value, std::uint32_t count) {
    __m128i words = words_of(value);
    for (; count > 0; --count) {
        const FoldTerms terms = rounds_and_fold_terms(words);
        words = _mm_ternarylogic_epi32(terms.h0H1, terms.h2H3, terms.h4, 0x96);
    }
    store_words(value, words);
}

Sha1X86 sha1_x86_support() {
    unsigned eax, ebx, ecx, edx;
    // Leaf 1: SSE4.1 is bit 19 of ECX, OSXSAVE (the system saves the
    // registers that XCR0 names) bit 27. Leaf 7, subleaf 0: SHA is bit 29 of
    // EBX, AVX-512F bit 16, AVX-512VL bit 31. Each call gives 0 when the
    // processor has no such leaf.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_SSE4_1) == 0) {
        return Sha1X86::none;
    }
    const bool saves_registers = (ecx & bit_OSXSAVE) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & bit_SHA) == 0) {
        return Sha1X86::none;
    }
    const unsigned vl512 = bit_AVX512F | bit_AVX512VL;
    if ((ebx & vl512) != vl512 || !saves_registers) {
        return Sha1X86::shaExtensions;
    }
    // XCR0: the SSE and AVX state (bits 1 and 2) and the AVX-512 mask and
    // upper registers (bits 5 to 7) must all be enabled.
    unsigned xcr0_low, xcr0_high;
    __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
    const unsigned vl512_state = 0xE6;
    return (xcr0_low & vl512_state) == vl512_state ? Sha1X86::shaExtensionsVl512
                                                   : Sha1X86::shaExtensions;
}

} // namespace digest_detail

#endif
