// Compiler hints for the digests' hot paths. Internal to the digests.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define VORLIX_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VORLIX_ALWAYS_INLINE inline
#endif

namespace digest_detail {

// early + late, the sum of a term that is ready early and one on the critical
// path. The value barrier keeps the compiler from regrouping the early
// term's own parts with the late one into a three-operand address
// computation, which takes two cycles where one addition of the late term
// takes one. When the late term is a constant there is nothing to wait for,
// and the barrier is left out so that the two fold.
VORLIX_ALWAYS_INLINE std::uint32_t add_late(std::uint32_t early, std::uint32_t late) {
#if defined(__GNUC__)
    if (!__builtin_constant_p(late)) {
        __asm__("" : "+r"(early));
    }
#endif
    return early + late;
}

// The pointer, unknown to the optimiser from here on. Loading and storing the
// two words of a value through it and the plain pointer keeps them two
// general-register moves; knowing that the words are neighbours, GCC gathers
// them into a vector register on their way in and out, and the step that
// waits for them pays the crossing between the two kinds of register.
template <class T> VORLIX_ALWAYS_INLINE T *opaque(T *pointer) {
#if defined(__GNUC__)
    __asm__("" : "+r"(pointer));
#endif
    return pointer;
}

} // namespace digest_detail
