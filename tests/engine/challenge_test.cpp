// The challenge parser: both forms, what it reads from each, and every
// way a text fails to be a challenge.
#include "engine/challenge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One text and what parsing it must give. When error is not none, only the error is compared, and
// the remaining fields are placeholders that the test never reads.
struct ParseCase {
    const char *name;
    std::string text;
    ChallengeError error;
    const char *algorithm; // the name of the algorithm the text names; null: none
    std::int32_t sequence;
    std::string seed;
    // Compared with the part of the text that numberOffset and numberLength mark, so sign and
    // leading zeros belong to it: "0099" here goes with a sequence of 99.
    std::string number; // the text's number as it stands there
};

constexpr ChallengeError none = ChallengeError::none;
constexpr ChallengeError form = ChallengeError::form;
constexpr ChallengeError range = ChallengeError::range;
// Kept apart from form: the text does begin with otp-, but the word behind it is no known name. A
// word without that prefix, such as "md5", is a form error.
constexpr ChallengeError unknown = ChallengeError::algorithm;

// Some rows also fix which error wins when several apply. "otp-xyz" lacks number and seed yet
// reports the algorithm, and the huge number without a seed reports the range, so the parts are
// judged from left to right. 4294967297 is 2^32 + 1 and would pass as 1 if the number were cut to
// 32 bits before the range check.
const ParseCase parseCases[] = {
    // The plain form: the seed as typed.
    {"plain", "499 ke1234", none, nullptr, 499, "ke1234", "499"},
    {"plain keeps the seed's case", "99 TeSt", none, nullptr, 99, "TeSt", "99"},
    {"plain keeps a comma", "99 test, Response:", none, nullptr, 99, "test,", "99"},
    {"plain, white space around", " \t 7\n\nseed  tail", none, nullptr, 7, "seed", "7"},
    {"plain, seed right behind the number", "7seed", none, nullptr, 7, "seed", "7"},
    // The otp- form: the algorithm named, the seed lower-cased.
    {"server line", "otp-md5 497 lo2763 ext", none, "MD5", 497, "lo2763", "497"},
    {"md4", "otp-md4 0 x", none, "MD4", 0, "x", "0"},
    {"sha1", "otp-sha1 1 x", none, "SHA1", 1, "x", "1"},
    {"upper case", "OTP-SHA1 99 TeSt", none, "SHA1", 99, "test", "99"},
    {"mixed case", "oTp-Md5 99 TeSt", none, "MD5", 99, "test", "99"},
    {"prompt after ext", "otp-md5 497 lo2763 ext, Response: ", none, "MD5", 497, "lo2763", "497"},
    {"prompt right after the seed", "otp-md5 497 lo2763, Response:", none, "MD5", 497, "lo2763",
     "497"},
    {"line end after the seed", "otp-md5 497 LO2763\r\n", none, "MD5", 497, "lo2763", "497"},
    {"white space first and between", "\n  otp-md4\t\t12  AB ext", none, "MD4", 12, "ab", "12"},
    {"only ASCII letters lower-cased", "otp-md5 3 \xC4Z9_-", none, "MD5", 3, "\xC4z9_-", "3"},
    {"seed right behind the number", "otp-md5 7Seed", none, "MD5", 7, "seed", "7"},
    // Signs and zeros, alike in both forms.
    {"plus sign", "+7 x", none, nullptr, 7, "x", "+7"},
    {"plus sign, named", "otp-md5 +7 x", none, "MD5", 7, "x", "+7"},
    {"minus zero is zero", "otp-md5 -0 x", none, "MD5", 0, "x", "-0"},
    {"leading zeros", "otp-md5 0099 x", none, "MD5", 99, "x", "0099"},
    {"largest", "otp-sha1 2147483647 x", none, "SHA1", 2147483647, "x", "2147483647"},
    {"negative", "otp-md5 -1 x", range, nullptr, 0, "", ""},
    {"negative, plain", "-1 x", range, nullptr, 0, "", ""},
    {"one past the largest", "otp-md5 2147483648 x", range, nullptr, 0, "", ""},
    {"one past the largest, plain", "2147483648 x", range, nullptr, 0, "", ""},
    {"wraps to 1 in 32 bits", "otp-md5 4294967297 x", range, nullptr, 0, "", ""},
    {"huge, no seed", "99999999999999999999999", range, nullptr, 0, "", ""},
    {"sign without digits", "otp-md5 + 7 x", form, nullptr, 0, "", ""},
    {"two signs", "otp-md5 +-7 x", form, nullptr, 0, "", ""},
    // Missing parts.
    {"empty", "", form, nullptr, 0, "", ""},
    {"blanks", " \t\n", form, nullptr, 0, "", ""},
    {"seed first", "ke1234 499", form, nullptr, 0, "", ""},
    {"number only", "499", form, nullptr, 0, "", ""},
    {"algorithm only", "otp-md5", form, nullptr, 0, "", ""},
    {"algorithm and blanks", "otp-md5   ", form, nullptr, 0, "", ""},
    {"no number", "otp-md5 lo2763 ext", form, nullptr, 0, "", ""},
    {"no seed", "otp-md5 497", form, nullptr, 0, "", ""},
    {"comma for a seed", "otp-md5 497 , Response:", form, nullptr, 0, "", ""},
    {"no prefix", "md5 497 lo2763", form, nullptr, 0, "", ""},
    {"prefix without its hyphen", "otpmd5 497 lo2763", form, nullptr, 0, "", ""},
    // An otp- word that names no algorithm of the table.
    {"sha256", "otp-sha256 497 lo2763", unknown, nullptr, 0, "", ""},
    {"md6", "otp-md6 497 lo2763", unknown, nullptr, 0, "", ""},
    {"sha-1 spelled with a hyphen", "otp-sha-1 497 lo2763", unknown, nullptr, 0, "", ""},
    {"nothing after the hyphen", "otp- 497 lo2763", unknown, nullptr, 0, "", ""},
    {"number right behind the name", "otp-md5497 lo2763", unknown, nullptr, 0, "", ""},
    {"a prefix of a name", "otp-md 497 lo2763", unknown, nullptr, 0, "", ""},
    {"a name with more behind it", "otp-md55 497 lo2763", unknown, nullptr, 0, "", ""},
    {"unknown, nothing else", "otp-xyz", unknown, nullptr, 0, "", ""},
};

TEST(ParseChallenge, ReadsBothFormsAndNamesWhatIsWrong) {
    for (const ParseCase &c : parseCases) {
        SCOPED_TRACE(c.name);
        Challenge challenge;
        // Marks both fields before the call, so that a refusal that wrote to either can be seen.
        // No parse can yield -5, because negative numbers are refused.
        std::strcpy(challenge.seed, "untouched");
        challenge.sequence = -5;
        // A wrong error code ends the whole test here, so later rows are not run; the trace above
        // names the row that failed.
        ASSERT_EQ(parse_challenge(c.text.c_str(), challenge), c.error);
        if (c.error != ChallengeError::none) {
            EXPECT_STREQ(challenge.seed, "untouched") << "a refusal changes nothing";
            EXPECT_EQ(challenge.sequence, -5) << "a refusal changes nothing";
            continue;
        }
        // The plain form names no algorithm, and the parser must say so by leaving the optional
        // empty instead of filling in a default.
        if (c.algorithm == nullptr) {
            EXPECT_FALSE(challenge.algorithm.has_value());
        } else {
            // Must be fatal, because the next line dereferences the optional.
            ASSERT_TRUE(challenge.algorithm.has_value());
            EXPECT_STREQ(algorithm_name(*challenge.algorithm), c.algorithm);
        }
        EXPECT_EQ(challenge.sequence, c.sequence);
        // The std::string on the right makes this a comparison of text, not of addresses. For the
        // otp- rows the expected seed is in lower case, for the plain rows it is as typed.
        EXPECT_EQ(challenge.seed, c.seed);
        // The offset counts from the start of the whole text, leading white space included: in "
        // \t 7\n\nseed  tail" the number is at offset 3 with length 1.
        EXPECT_EQ(c.text.substr(challenge.numberOffset, challenge.numberLength), c.number);
    }
}

// The seed holds 127 characters; the rest of a longer one is skipped, not
// read as the text after it.
TEST(ParseChallenge, ALongSeedIsCutAt127Characters) {
    // The limit is checked for both forms, since the otp- form also lower-cases its seed.
    for (const std::string prefix : {"5 ", "otp-md5 5 "}) {
        SCOPED_TRACE(prefix);
        Challenge challenge;
        // Of the 200 characters the last 73 are dropped, and the parse still succeeds: an overlong
        // seed is no error.
        ASSERT_EQ(parse_challenge((prefix + std::string(200, 's') + " tail").c_str(), challenge),
                  ChallengeError::none);
        // Equality with exactly 127 characters also shows that the stored seed is terminated and
        // that nothing of "tail" was added to it.
        EXPECT_EQ(challenge.seed, std::string(127, 's'));
    }
}

// RFC 2289's seed: 1 to 16 ASCII letters and digits; the edges of each.
TEST(SeedFollowsRfc2289, OneToSixteenLettersAndDigits) {
    // The single-character rows are the direct neighbours of the allowed ranges in ASCII: '@' and
    // '[' enclose A to Z, '`' and '{' enclose a to z, '/' and ':' enclose 0 to 9. A range check
    // that is off by one at either end accepts one of them.
    const struct {
        const char *seed;
        bool follows;
    } cases[] = {
        {"ke1234", true},
        {"a", true},                  // the shortest
        {"AbCdEfGh12345678", true},   // 16, any case
        {"", false},                  // none
        {"abcdefgh123456789", false}, // 17
        {"ke-1234", false},           // punctuation
        {"ke_1234", false},
        {"caf\xC3\xA9", false}, // a letter beyond ASCII
        {"@", false},           // the characters around the letters' ranges
        {"[", false},
        {"`", false},
        {"{", false},
        {"/", false},
        {":", false},
    };
    for (const auto &c : cases) {
        // The quotes in the message keep the empty seed visible when its row fails.
        EXPECT_EQ(seed_follows_rfc2289(c.seed), c.follows) << "'" << c.seed << "'";
    }
}

} // namespace
