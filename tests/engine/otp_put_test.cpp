// The six-word and hexadecimal forms, the bit reader under them, and the
// dictionary table they index.
#include "engine/otp_put.h"

#include "tests/engine/rfc2289_vectors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::string hex_bytes(const unsigned char *bytes, int count) {
    std::string text;
    char digits[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += digits;
    }
    return text;
}

OtpValue make_value(std::initializer_list<unsigned char> bytes) {
    OtpValue value{};
    int i = 0;
    for (unsigned char b : bytes) {
        value.bytes[i++] = b;
    }
    return value;
}

struct FormCase {
    const char *name;
    OtpValue value;
    const char *words;
    const char *hex;
};

const FormCase formCases[] = {
    // All zero: every index 0, checksum 0.
    {"zero", make_value({0, 0, 0, 0, 0, 0, 0, 0}), "A A A A A A", "0000 0000 0000 0000"},
    // 32 fields of 3 sum to 96, 0 modulo 4: the last word is index 2044.
    {"all ones", make_value({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     "YOKE YOKE YOKE YOKE YOKE YEAR", "FFFF FFFF FFFF FFFF"},
    // Checksum 1 sets bit 65: the last word is index 5.
    {"lowest bit", make_value({0, 0, 0, 0, 0, 0, 0, 1}), "A A A A A ADA", "0000 0000 0000 0001"},
    // First word index 1024; checksum 2 sets bit 64: the last word is index 2.
    {"highest bit", make_value({0x80, 0, 0, 0, 0, 0, 0, 0}), "FILE A A A A ACE",
     "8000 0000 0000 0000"},
    // Hexadecimal letters are upper case; 4-letter words are copied whole.
    {"mixed", make_value({0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89}), nullptr,
     "ABCD EF01 2345 6789"},
};

TEST(OtpPut, FormsOfTheValueTable) {
    for (const FormCase &c : formCases) {
        char out[64];
        if (c.words != nullptr) {
            EXPECT_STREQ(otp_words(out, c.value), c.words)
                << c.name << ": value " << hex_bytes(c.value.bytes, 8);
        }
        EXPECT_STREQ(otp_hex(out, c.value), c.hex)
            << c.name << ": value " << hex_bytes(c.value.bytes, 8);
    }
}

// The values of RFC 2289 Appendix C in both forms: the hex column turned
// back into bytes must give the word column, whatever digest produced it.
TEST(OtpPut, FormsOfTheRfc2289Values) {
    const std::vector<Rfc2289Vector> vectors = load_rfc2289_vectors();
    ASSERT_EQ(vectors.size(), 27u);
    for (const Rfc2289Vector &v : vectors) {
        const OtpValue value = v.value();
        char out[64];
        EXPECT_EQ(otp_words(out, value), v.words) << v.label() << ": value " << v.hex;
        EXPECT_EQ(otp_hex(out, value), v.hex) << v.label();
    }
}

// Both forms return the caller's buffer and write nothing past their
// terminator: at most 29 characters for words, exactly 19 for hex.
TEST(OtpPut, FormsStayWithinTheirLength) {
    const OtpValue longest = make_value({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    char out[64];
    std::memset(out, 0x5A, sizeof out);
    ASSERT_EQ(otp_words(out, longest), out);
    EXPECT_EQ(std::strlen(out), 29u);
    for (std::size_t i = 30; i < sizeof out; ++i) {
        ASSERT_EQ(out[i], 0x5A) << "otp_words wrote byte " << i;
    }
    std::memset(out, 0x5A, sizeof out);
    ASSERT_EQ(otp_hex(out, longest), out);
    EXPECT_EQ(std::strlen(out), 19u);
    for (std::size_t i = 20; i < sizeof out; ++i) {
        ASSERT_EQ(out[i], 0x5A) << "otp_hex wrote byte " << i;
    }
}

// otp_words empties the buffer: an earlier, longer text leaves no trace.
TEST(OtpPut, WordsReplaceEarlierText) {
    char out[64];
    std::memset(out, 'Q', sizeof out - 1);
    out[sizeof out - 1] = '\0';
    EXPECT_STREQ(otp_words(out, OtpValue{}), "A A A A A A");
}

// Reads bit by bit, the plain way, to check the windowed reader against.
unsigned reference_bits(const unsigned char *bytes, int start, int length) {
    unsigned value = 0;
    for (int bit = start; bit < start + length; ++bit) {
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return value;
}

TEST(OtpPut, ExtractBitsReadsEveryFieldOfTheArea) {
    const unsigned char patterns[][11] = {
        {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xC0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0, 0},
        {0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 0x01, 0x40, 0, 0},
        // Bytes 9 and 10 set: no field within bits 0..65 may see them.
        {0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0x80, 0xFF, 0xFF},
    };
    for (const auto &bytes : patterns) {
        for (int length = 0; length <= 11; ++length) {
            for (int start = 0; start + length <= 66; ++start) {
                ASSERT_EQ(extract_bits(bytes, start, length), reference_bits(bytes, start, length))
                    << "bytes " << hex_bytes(bytes, 11) << ", start " << start << ", length "
                    << length;
            }
        }
    }
}

struct CheckCase {
    const char *name;
    int start;
    int length;
    const char *message; // regular expression of the whole standard error line
};

const CheckCase checkCases[] = {
    // A field longer than an index.
    {"length 12", 0, 12, "Assertion failed: length <= 11, file otp_put, line 2284\n"},
    // The length is checked before the start.
    {"length 12, start -1", -1, 12, "Assertion failed: length <= 11, file otp_put, line 2284\n"},
    // A start before the first bit.
    {"start -1", -1, 5, "Assertion failed: start >= 0, file otp_put, line 2285\n"},
    // The start is checked before a negative length.
    {"start -1, length -1", -1, -1, "Assertion failed: start >= 0, file otp_put, line 2285\n"},
    // A negative length.
    {"length -1", 0, -1, "Assertion failed: length >= 0, file otp_put, line 2286\n"},
    // A negative length whose end still lies inside the string.
    {"length -1 at 60", 60, -1, "Assertion failed: length >= 0, file otp_put, line 2286\n"},
    // A field past the checksum bits.
    {"end 67", 56, 11, "Assertion failed: start \\+length <= 66, file otp_put, line 2287\n"},
    // An empty field past the end.
    {"start 67, length 0", 67, 0,
     "Assertion failed: start \\+length <= 66, file otp_put, line 2287\n"},
};

using OtpPutDeathTest = ::testing::Test;

TEST_F(OtpPutDeathTest, ExtractBitsChecksAbortWithTheirMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned char area[11] = {};
    for (const CheckCase &c : checkCases) {
        EXPECT_EXIT(extract_bits(area, c.start, c.length), ::testing::KilledBySignal(SIGABRT),
                    std::string("^") + c.message + "$")
            << c.name;
    }
}

TEST(OtpPut, ExtractBitsAcceptsTheEdgesOfItsRange) {
    const unsigned char area[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0};
    EXPECT_EQ(extract_bits(area, 66, 0), 0u);  // empty field at the very end
    EXPECT_EQ(extract_bits(area, 55, 11), 3u); // the last word's field
    EXPECT_EQ(extract_bits(area, 64, 2), 3u);  // the checksum bits
}

TEST(OtpDictionary, HoldsTheStandardWordsInIndexOrder) {
    std::set<std::string> seen;
    std::string previous;
    for (int i = 0; i < 2048; ++i) {
        const char *slot = otp_dictionary[i];
        const std::string word(slot, strnlen(slot, 4));
        const bool short_word = i < 571;
        ASSERT_EQ(word.size() <= 3, short_word) << "index " << i << ": " << word;
        for (std::size_t k = word.size(); k < 4; ++k) {
            ASSERT_EQ(slot[k], '\0') << "index " << i << ": padding byte " << k;
        }
        for (char c : word) {
            ASSERT_TRUE(c >= 'A' && c <= 'Z') << "index " << i << ": " << word;
        }
        if (i != 0 && i != 571) {
            ASSERT_LT(previous, word) << "index " << i;
        }
        seen.insert(word);
        previous = word;
    }
    EXPECT_EQ(seen.size(), 2048u);
    EXPECT_EQ(std::string(otp_dictionary[0], 1), "A");
    EXPECT_EQ(std::string(otp_dictionary[570], 3), "YOU");
    EXPECT_EQ(std::string(otp_dictionary[571], 4), "ABED");
    EXPECT_EQ(std::string(otp_dictionary[2047], 4), "YOKE");
}

// Every slot against the word list the table is generated from.
TEST(OtpDictionary, EverySlotIsTheWordOfItsLineInTheList) {
    std::ifstream list(VORLIX_DICTIONARY_LIST);
    ASSERT_TRUE(list) << VORLIX_DICTIONARY_LIST;
    std::string word;
    int index = 0;
    while (std::getline(list, word)) {
        ASSERT_LT(index, 2048) << "the list has more than 2048 words";
        const char *slot = otp_dictionary[index];
        EXPECT_EQ(std::string(slot, strnlen(slot, 4)), word) << "index " << index;
        ++index;
    }
    EXPECT_EQ(index, 2048);
}

} // namespace
