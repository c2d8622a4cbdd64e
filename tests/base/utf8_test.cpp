// Character boundaries in UTF-8: where a field cuts, where its caret
// steps, how many placeholders it shows, and a character encoded.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// "aé€😀": characters of 1, 2, 3 and 4 bytes starting at 0, 1, 3 and 6.
const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

// Passes texts with a byte limit to utf8_fit, which returns how many bytes to keep: the limit
// itself, or less if a character would be split there.
TEST(Utf8, FitCutsOnlyBetweenCharacters) {
    struct Case {
        const char *name;
        std::string text;
        std::size_t limit;
        std::size_t kept;
    };
    // The characters of mixed start at 0, 1, 3 and 6, so limit 5 falls inside the third and gives
    // 3, and limit 9 falls inside the fourth and gives 6. A lone lead byte that ends the text is
    // kept, as nothing needs cutting. Where the bytes before the limit are not UTF-8, the limit
    // stands as it is.
    const Case cases[] = {
        {"shorter than the limit", "abc", 5, 3},
        {"exactly the limit", "abc", 3, 3},
        {"ASCII cut", "abcdef", 4, 4},
        {"limit zero", "abc", 0, 0},
        {"after the 2-byte character", mixed, 3, 3},
        {"inside the 2-byte character", mixed, 2, 1},
        {"inside the 3-byte character, 1 of 3", mixed, 4, 3},
        {"inside the 3-byte character, 2 of 3", mixed, 5, 3},
        {"after the 3-byte character", mixed, 6, 6},
        {"inside the 4-byte character, 3 of 4", mixed, 9, 6},
        {"a lone lead byte at the limit", "ab\xC3", 3, 3},
        {"a lead byte whose sequence runs past the limit", "ab\xC3\xA9", 3, 2},
        // Not UTF-8 before the limit: the text is cut as bytes.
        {"continuation bytes only", "\x80\x80\x80\x80\x80", 4, 4},
        {"Latin-1", "caf\xE9 noir", 4, 4},
        {"overlong form", "\xC0\x80zz", 1, 1},
        {"surrogate", "\xED\xA0\x80zz", 2, 2},
        {"past U+10FFFF", "\xF4\x90\x80\x80z", 2, 2},
        {"a lead byte without its continuation", "\xC3z\xC3\xA9", 3, 3},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::utf8_fit(c.text, c.limit), c.kept) << c.name;
    }
}

TEST(Utf8, WellFormedIsUtf8AsRfc3629HasIt) {
    struct Case {
        const char *name;
        std::string text;
        bool wellFormed;
    };
    // The refused forms follow the lead and continuation pattern but encode what they may not: E0
    // 9F BF is U+07FF, which fits in two bytes, ED A0 80 is the surrogate U+D800, and F4 90 80 80
    // is U+110000, one past the last code point.
    const Case cases[] = {
        {"empty", "", true},
        {"1, 2, 3 and 4 bytes", mixed, true},
        {"the last character of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},
        {"a continuation byte first", "\xA9z", false},
        {"a character cut short at the end", "ab\xE2\x82", false},
        {"a lead byte without its continuation", "\xC3z", false},
        {"Latin-1", "caf\xE9", false},
        {"overlong form", "\xC0\x80", false},
        {"overlong 3-byte form", "\xE0\x9F\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a byte that never occurs", "a\xFF", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::utf8_well_formed(c.text), c.wellFormed) << c.name;
    }
}

TEST(Utf8, CaretStepsOverWholeCharactersBothWays) {
    struct Case {
        const char *name;
        std::string text;
        std::vector<std::size_t> starts; // every boundary, the end included
    };
    // Text that is not UTF-8 must still let the caret move: a run of stray continuation bytes
    // counts as one character, while each lone lead byte is one of its own.
    const Case cases[] = {
        {"ASCII", "abc", {0, 1, 2, 3}},
        {"1, 2, 3 and 4 bytes", mixed, {0, 1, 3, 6, 10}},
        {"continuation bytes first: one character", "\xA9\xA9x", {0, 2, 3}},
        {"lone lead bytes", "\xC3\xC3", {0, 1, 2}},
    };
    for (const Case &c : cases) {
        // The end is listed as a boundary too, so there is one character fewer than there are
        // entries.
        EXPECT_EQ(base::utf8_count(c.text), c.starts.size() - 1) << c.name;
        for (std::size_t i = 0; i + 1 < c.starts.size(); ++i) {
            // Each pair of neighbouring boundaries is crossed forwards and then back, so the two
            // functions must be inverses here.
            EXPECT_EQ(base::utf8_next(c.text, c.starts[i]), c.starts[i + 1]) << c.name << " " << i;
            EXPECT_EQ(base::utf8_previous(c.text, c.starts[i + 1]), c.starts[i])
                << c.name << " " << i;
        }
    }
    EXPECT_EQ(base::utf8_count(""), 0u);
}

// Each length's first and last code point, as RFC 3629 writes them.
TEST(Utf8, EncodeGivesEachLengthsBytes) {
    // U+0080 shows the step to two bytes: its upper bits, 2, go into C2 and its lower six, 0, into
    // 80. The null character needs the counted string constructor, since a plain literal would end
    // at once and give an empty string.
    const std::pair<char32_t, std::string> cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &[code, bytes] : cases) {
        const base::Utf8Character character = base::utf8_encode(code);
        // The cast makes a failure print the code point as a hexadecimal number.
        EXPECT_EQ(character.view(), bytes) << std::hex << static_cast<unsigned>(code);
        EXPECT_TRUE(base::utf8_well_formed(character.view()));
    }
}

} // namespace
