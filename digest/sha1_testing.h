// For tests and benchmarks only: the paths of the SHA-1 steps that
// sha1::hash_steps chooses between, each to be run on its own. Only
// sha1.cpp, which chooses, includes this in the program.
#pragma once

#include "digest/otp_value.h"

#include <cstdint>

namespace digest_testing {

// The SHA-1 paths; a processor that runs one runs those before it.
enum class Sha1Path {
    portable,           // the straight-line rounds in general registers
    shaExtensions,      // the x86 SHA extensions with SSE4.1
    shaExtensionsVl512, // the same, with AVX-512VL's three-way xor in the fold
};

// Whether this processor, and this build, can run the path.
bool sha1_path_available(Sha1Path path);

// The path that sha1::hash_steps runs: the last one available.
Sha1Path sha1_chosen_path();

// count SHA-1 steps on the path, as sha1::hash_steps runs them; only where
// sha1_path_available(path).
void sha1_steps_on(Sha1Path path, OtpValue &value, std::uint32_t count);

} // namespace digest_testing
