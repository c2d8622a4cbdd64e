// Each fast step against the step through the general digest, on a million
// chained values and on the all-zero and all-one values.
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using Step = void (*)(OtpValue &);

struct StepPath {
    const char *label;
    Step fast;
    Step general;
};

void expect_same_steps(const StepPath &path) {
    for (const char *start : {"0000000000000000", "ffffffffffffffff"}) {
        OtpValue fast = value_from_hex(start), general = fast;
        path.fast(fast);
        path.general(general);
        EXPECT_EQ(to_hex(fast), to_hex(general)) << path.label << ", from " << start;
    }

    std::mt19937_64 random(0x5EED2289);
    const std::uint64_t r = random();
    OtpValue value;
    for (int b = 0; b < 8; ++b) {
        value.bytes[b] = static_cast<unsigned char>(r >> (8 * b));
    }
    for (int i = 0; i < 1000000; ++i) {
        const OtpValue from = value;
        OtpValue general = value;
        path.fast(value);
        path.general(general);
        if (std::memcmp(value.bytes, general.bytes, 8) != 0) {
            ADD_FAILURE() << path.label << ", step " << i << " from " << to_hex(from) << ": fast "
                          << to_hex(value) << ", general " << to_hex(general);
            return;
        }
    }
}

TEST(StepPaths, Md4) {
    expect_same_steps({"MD4", md4::hash_step, md4::hash_step_general});
}

TEST(StepPaths, Md5) {
    expect_same_steps({"MD5", md5::hash_step, md5::hash_step_general});
}

TEST(StepPaths, Sha1Portable) {
    expect_same_steps({"SHA1 portable", sha1::hash_step_portable, sha1::hash_step_general});
}

TEST(StepPaths, Sha1Accelerated) {
    if (!sha1::has_accelerated_step()) {
        GTEST_SKIP() << "the processor has no SHA instructions";
    }
    expect_same_steps({"SHA1 accelerated", sha1::hash_step, sha1::hash_step_general});
}

} // namespace
