// Every path of the steps against the step through the general digest: one
// step on a million chained values and on the all-zero and all-one values,
// and chains of every length from none to a hundred thousand steps, which
// keep the value in registers from one step to the next.
#include "digest/digest_testing.h"
#include "digest/sha1_testing.h"
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

namespace {

using digest_testing::hash_step_general;
using digest_testing::Sha1Path;
using Steps = void (*)(OtpValue &, std::uint32_t);
using Step = void (*)(OtpValue &);

template <Sha1Path path> void sha1_steps_on(OtpValue &value, std::uint32_t count) {
    digest_testing::sha1_steps_on(path, value, count);
}

struct StepPath {
    const char *label;
    Steps steps;
    Step general;
    Sha1Path needs; // the SHA-1 path that steps runs, or portable
};

const StepPath stepPaths[] = {
    {"Md4", md4::hash_steps, hash_step_general<md4>, Sha1Path::portable},
    {"Md5", md5::hash_steps, hash_step_general<md5>, Sha1Path::portable},
    {"Sha1", sha1::hash_steps, hash_step_general<sha1>, Sha1Path::portable},
    {"Sha1Portable", sha1_steps_on<Sha1Path::portable>, hash_step_general<sha1>,
     Sha1Path::portable},
    {"Sha1ShaExtensions", sha1_steps_on<Sha1Path::shaExtensions>, hash_step_general<sha1>,
     Sha1Path::shaExtensions},
    {"Sha1ShaExtensionsVl512", sha1_steps_on<Sha1Path::shaExtensionsVl512>, hash_step_general<sha1>,
     Sha1Path::shaExtensionsVl512},
};

void PrintTo(const StepPath &path, std::ostream *out) {
    *out << path.label;
}

OtpValue random_value(std::mt19937_64 &random) {
    const std::uint64_t r = random();
    OtpValue value;
    for (int b = 0; b < 8; ++b) {
        value.bytes[b] = static_cast<unsigned char>(r >> (8 * b));
    }
    return value;
}

class StepPaths : public testing::TestWithParam<StepPath> {
  protected:
    void SetUp() override {
        if (!digest_testing::sha1_path_available(GetParam().needs)) {
            GTEST_SKIP() << "the processor, or the build, has no such SHA-1 path";
        }
    }
};

TEST_P(StepPaths, OneStepMatchesTheGeneralOne) {
    const StepPath &path = GetParam();
    for (const char *start : {"0000000000000000", "ffffffffffffffff"}) {
        OtpValue fast = value_from_hex(start), general = fast;
        path.steps(fast, 1);
        path.general(general);
        EXPECT_EQ(to_hex(fast), to_hex(general)) << "from " << start;
    }

    std::mt19937_64 random(0x5EED2289);
    OtpValue value = random_value(random);
    for (int i = 0; i < 1000000; ++i) {
        const OtpValue from = value;
        OtpValue general = value;
        path.steps(value, 1);
        path.general(general);
        if (std::memcmp(value.bytes, general.bytes, 8) != 0) {
            ADD_FAILURE() << "step " << i << " from " << to_hex(from) << ": fast " << to_hex(value)
                          << ", general " << to_hex(general);
            return;
        }
    }
}

// A chain of count steps in one call is count general steps one after the
// other; count 0 leaves the value as it was.
TEST_P(StepPaths, ChainMatchesThatManyGeneralSteps) {
    const StepPath &path = GetParam();
    std::mt19937_64 random(0xC4A1);
    for (std::uint32_t count : {0u, 1u, 2u, 3u, 63u, 100000u}) {
        const OtpValue start = random_value(random);
        OtpValue chained = start, general = start;
        path.steps(chained, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            path.general(general);
        }
        EXPECT_EQ(to_hex(chained), to_hex(general)) << count << " steps from " << to_hex(start);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, StepPaths, testing::ValuesIn(stepPaths),
                         [](const testing::TestParamInfo<StepPath> &info) {
                             return std::string(info.param.label);
                         });

} // namespace
