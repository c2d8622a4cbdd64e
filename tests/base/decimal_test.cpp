// The checked decimal scan: where it stops, and the numbers it refuses.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Runs base::scan_decimal over a table of texts, each with the largest value allowed. A successful
// scan returns the place just after the last digit and stores the number; a refused one returns
// nullptr and leaves the caller's variable alone.
TEST(ScanDecimal, ReadsTheDigitsAndStopsAfterThem) {
    struct Case {
        const char *name;
        const char *text;
        std::uint64_t max;
        std::uint64_t value; // when read
        int consumed;        // -1: refused
    };
    // The limit is inclusive and applies to the value, not to the number of digits: twenty zeros
    // and "99" pass with a limit of 99. One past UINT64_MAX would wrap to 0 in unchecked
    // arithmetic and look acceptable.
    const Case cases[] = {
        {"one digit", "7", 9, 7, 1},
        {"stops at a blank", "499 ke1234", UINT32_MAX, 499, 3},
        {"stops at a letter", "499ke1234", UINT32_MAX, 499, 3},
        {"leading zeros count for nothing", "0000000000000000000099 x", 99, 99, 22},
        {"zero", "0", 0, 0, 1},
        {"exactly the largest", "2147483647", INT32_MAX, INT32_MAX, 10},
        {"one past the largest", "2147483648", INT32_MAX, 0, -1},
        {"far past the largest", "99999999999999999999999", INT32_MAX, 0, -1},
        {"the largest 64-bit number", "18446744073709551615", UINT64_MAX, UINT64_MAX, 20},
        {"past 64 bits", "18446744073709551616", UINT64_MAX, 0, -1},
        {"a digit larger than the limit", "5", 3, 0, -1},
        {"no digit", "x1", 9, 0, -1},
        {"a sign is not a digit", "-1", 9, 0, -1},
        {"blank first", " 1", 9, 0, -1},
        {"empty", "", 9, 0, -1},
    };
    for (const Case &c : cases) {
        // No case expects 12345, so a refused scan that writes to value shows up.
        std::uint64_t value = 12345;
        const char *end = base::scan_decimal(c.text, c.max, value);
        if (c.consumed < 0) {
            EXPECT_EQ(end, nullptr) << c.name;
            EXPECT_EQ(value, 12345u) << c.name << ": value changed";
        } else {
            EXPECT_EQ(end, c.text + c.consumed) << c.name;
            EXPECT_EQ(value, c.value) << c.name;
        }
    }
}

} // namespace
