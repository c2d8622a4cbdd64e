// Cutting UTF-8 texts to a byte limit: never inside a character, and as
// bytes when the text is not UTF-8.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8PrefixLength, CutsAtTheEndOfTheLastWholeCharacter) {
    struct Case {
        const char *name;
        std::string text;
        std::size_t limit;
        std::size_t length;
    };
    const Case cases[] = {
        {"fits", "abc", 3, 3},
        {"shorter than the limit", "ab", 5, 2},
        {"ASCII is cut at the limit", "abcdef", 4, 4},
        {"limit 0", "abc", 0, 0},
        {"inside a 2-byte character", "a\xC3\xA9", 2, 1},
        {"after a 2-byte character", "a\xC3\xA9z", 3, 3},
        {"inside a 3-byte character, 1 byte in", "a\xE2\x82\xAC", 2, 1},
        {"inside a 3-byte character, 2 bytes in", "a\xE2\x82\xAC", 3, 1},
        {"inside a 4-byte character, 3 bytes in", "a\xF0\x9F\x94\x91", 4, 1},
        {"after a 4-byte character", "\xF0\x9F\x94\x91z", 4, 4},
        {"the last character before the limit is whole", "ab\xC3\xA9\xC3\xA9", 4, 4},
        // Not UTF-8 before the limit: the text is cut as bytes.
        {"Latin-1", "caf\xE9 au lait", 4, 4},
        {"stray continuation byte", "a\x80\x80\x80", 3, 3},
        {"overlong form", "\xC0\x80zz", 1, 1},
        {"surrogate", "\xED\xA0\x80zz", 2, 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80z", 2, 2},
        {"a lead byte without its continuation", "\xC3z\xC3\xA9", 3, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::utf8_prefix_length(c.text, c.limit), c.length) << c.name;
    }
}

} // namespace
