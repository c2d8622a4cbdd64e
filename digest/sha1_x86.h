// The SHA-1 steps with the x86 SHA extensions (sha1_x86.cpp). Internal to the
// digests.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

namespace digest_detail {

#if defined(__GNUC__) && defined(__x86_64__)
#define VORLIX_SHA1_X86 1

// Which of the steps below the processor can run.
enum class Sha1X86 {
    none,
    shaExtensions,      // SHA and SSE4.1: sha1_steps_x86
    shaExtensionsVl512, // those, and AVX-512F and VL with their registers enabled by the
                        // system: sha1_steps_x86_vl512 as well
};
Sha1X86 sha1_x86_support();

// count steps (count 0: none), each on the one padded block of the value,
// four rounds to an instruction, with the value in a vector register from
// the first step to the last.
void sha1_steps_x86(OtpValue &value, std::uint32_t count);

// The same, with the three-way xor of the fold in one instruction.
void sha1_steps_x86_vl512(OtpValue &value, std::uint32_t count);

#endif

} // namespace digest_detail
