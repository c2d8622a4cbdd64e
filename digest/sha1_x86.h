// The SHA-1 step with the x86 SHA extensions (sha1_x86.cpp), and the initial
// words that it shares with the portable code. Internal to the digests.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

namespace digest_detail {

inline constexpr std::uint32_t sha1_initial_state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                        0x10325476, 0xC3D2E1F0};

#if defined(__GNUC__) && defined(__x86_64__)
#define VORLIX_SHA1_X86 1

// Whether the processor has the SHA extensions and SSE4.1, which
// sha1_step_x86 needs.
bool sha1_x86_supported();

// The step on the one padded block of the value, four rounds to an
// instruction. Only where sha1_x86_supported().
void sha1_step_x86(OtpValue &value);

#endif

} // namespace digest_detail
