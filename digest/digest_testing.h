// For tests and benchmarks only: the step through a digest's general
// digest, which every fast step must equal. The program never includes
// this.
#pragma once

#include "digest/otp_value.h"

#include <cstring>

namespace digest_testing {

// The step as the fold of the digest of the value's 8 bytes through the
// digest shape (Digest::hash_folded, whose area it overwrites).
template <class Digest> void hash_step_general(OtpValue &value) {
    std::memcpy(value.bytes, Digest::hash_folded(value.bytes, sizeof value.bytes),
                sizeof value.bytes);
}

} // namespace digest_testing
