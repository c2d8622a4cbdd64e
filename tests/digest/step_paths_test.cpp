// Each fast step against the step through the general digest, on a million
// chained values and on the all-zero and all-one values.
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

namespace {

using Step = void (*)(OtpValue &);

struct StepPath {
    const char *label;
    Step fast;
    Step general;
    bool needs_sha_instructions; // fast is the SHA-1 step with the x86 SHA extensions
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

const StepPath step_paths[] = {
    {"Md4", md4::hash_step, md4::hash_step_general, false},
    {"Md5", md5::hash_step, md5::hash_step_general, false},
    {"Sha1Portable", sha1::hash_step_portable, sha1::hash_step_general, false},
    {"Sha1Accelerated", sha1::hash_step, sha1::hash_step_general, true},
};

void PrintTo(const StepPath &path, std::ostream *out) {
    *out << path.label;
}

class StepPaths : public testing::TestWithParam<StepPath> {};

TEST_P(StepPaths, FastStepMatchesTheGeneralOne) {
    const StepPath &path = GetParam();
    if (path.needs_sha_instructions && !sha1::has_accelerated_step()) {
        GTEST_SKIP() << "the processor has no SHA instructions";
    }
    expect_same_steps(path);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, StepPaths, testing::ValuesIn(step_paths),
                         [](const testing::TestParamInfo<StepPath> &info) {
                             return std::string(info.param.label);
                         });

} // namespace
