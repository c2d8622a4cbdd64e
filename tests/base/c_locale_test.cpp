// Letters compared without regard to case: only 'A' to 'Z' fold, and
// lengths count.
#include "base/c_locale.h"

#include <gtest/gtest.h>

namespace {

TEST(SameLetters, FoldsOnlyTheLettersOfTheCLocale) {
    struct Case {
        const char *one;
        const char *other;
        bool same;
        bool starts; // one begins with other
    };
    const Case cases[] = {
        {"MD5", "md5", true, true},
        {"Ke1234", "kE1234", true, true},
        {"", "", true, true},
        {"otp-md5 99 x", "OTP-", false, true},
        {"md5", "md55", false, false},
        {"ot", "otp-", false, false},
        {"[", "{", false, false},       // a byte 32 apart, but no letter
        {"\xC9", "\xE9", false, false}, // É and é of Latin-1 stay apart
        {"hex:", "word:", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::same_letters(c.one, c.other), c.same) << c.one << " / " << c.other;
        EXPECT_EQ(base::same_letters(c.other, c.one), c.same) << c.other << " / " << c.one;
        EXPECT_EQ(base::starts_with_letters(c.one, c.other), c.starts) << c.one << " / " << c.other;
    }
}

} // namespace
