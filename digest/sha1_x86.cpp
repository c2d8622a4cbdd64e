#include "digest/sha1_x86.h"

#if defined(VORLIX_SHA1_X86)

#include "digest/byte_order.h"

#include <bit>
#include <cpuid.h>
#include <immintrin.h>

namespace digest_detail {

namespace {

constexpr auto &initial_state = sha1_initial_state;

} // namespace

// Words 2 to 15 of the block are the pad word, zeros and the bit length 64.
// abcd holds A in its highest lane and D in its lowest; e holds E in its
// highest lane. The message words go four to a register, the first in the
// highest lane.
__attribute__((target("sha,sse4.1"))) void sha1_step_x86(OtpValue &value) {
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

bool sha1_x86_supported() {
    unsigned eax, ebx, ecx, edx;
    // Leaf 1: SSE4.1 is bit 19 of ECX. Leaf 7, subleaf 0: SHA is bit 29 of
    // EBX. Each call gives 0 when the processor has no such leaf.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_SSE4_1) == 0) {
        return false;
    }
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_SHA) != 0;
}

} // namespace digest_detail

#endif
