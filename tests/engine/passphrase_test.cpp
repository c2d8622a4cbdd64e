// The one computation of a passphrase: the chain run in slices against
// RFC 2289's values and against the table's one-step operation, the
// choice of the algorithm and the reasons for no passphrase, and the list
// of values from one chain.
#include "engine/passphrase.h"

#include "engine/algorithm_table_testing.h"
#include "engine/otp_put.h"
#include "tests/engine/rfc2289_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

Algorithm algorithm_of(const std::string &name) {
    for (const AlgorithmRow &row : algorithmRows) {
        if (name == row.name) {
            return row.choice;
        }
    }
    ADD_FAILURE() << "no algorithm " << name;
    return Algorithm::md4;
}

std::string hex(const OtpValue &value) {
    char text[32];
    return otp_hex(text, value);
}

// Slices of 1, 2, 3, ... steps, and a last request past the end: however
// the chain is cut, it ends at the value of its sequence number.
TEST(OtpChain, SlicesGiveTheRfc2289Values) {
    const std::vector<Rfc2289Vector> vectors = load_rfc2289_vectors();
    ASSERT_EQ(vectors.size(), 27u);
    for (const Rfc2289Vector &v : vectors) {
        SCOPED_TRACE(v.label());
        const std::uint32_t sequence = static_cast<std::uint32_t>(v.count);
        OtpChain chain;
        ASSERT_EQ(chain.begin(algorithm_of(v.algorithm), lower(v.seed).c_str(), v.secret.c_str(),
                              sequence),
                  PassphraseError::none);
        for (std::uint32_t slice = 1; chain.stepsLeft() > 0; ++slice) {
            const std::uint32_t left = chain.stepsLeft();
            const std::uint32_t ran = chain.advance(slice);
            EXPECT_EQ(ran, std::min(slice, left));
            EXPECT_EQ(chain.stepsLeft(), left - ran);
            ASSERT_EQ(chain.stepsDone() + chain.stepsLeft(), sequence);
        }
        EXPECT_EQ(chain.advance(5), 0u) << "a chain at its end runs no step";
        char text[32];
        EXPECT_STREQ(chain.finish(Form::words, text), v.words.c_str());
        EXPECT_STREQ(chain.finish(Form::hex, text), v.hex.c_str());
    }
}

// Each value along the chain is the seed hash under that many calls of
// the table's one-step operation.
TEST(OtpChain, EachValueIsThatManyOneSteps) {
    for (const AlgorithmRow &row : algorithmRows) {
        SCOPED_TRACE(row.name);
        OtpValue expected{};
        ASSERT_EQ(lookup_hash_seed(row.name)(expected, "alpha1", "AbCdEfGhIjK"), 0);
        OtpChain chain;
        ASSERT_EQ(chain.begin(row.choice, "alpha1", "AbCdEfGhIjK", 40), PassphraseError::none);
        EXPECT_EQ(hex(chain.value()), hex(expected)) << "the seed hash";
        for (std::uint32_t done = 1; done <= 40; ++done) {
            lookup_hash_step(row.name)(expected);
            ASSERT_EQ(chain.advance(1), 1u);
            ASSERT_EQ(hex(chain.value()), hex(expected)) << "after step " << done;
        }
    }
}

// A secret beyond ASCII: the eighth bit cleared by default, kept when
// asked; the values are those of the independent computation of
// tests/cli/otp_reference.py over the bytes cleared and as given.
TEST(OtpChain, TheEighthBitIsClearedUnlessKept) {
    const char secret[] = "caf\xC3\xA9 \xE6\xBC\xA2\xE5\xAD\x97 secret"; // café 漢字 secret
    const struct {
        Algorithm algorithm;
        const char *cleared, *kept;
    } cases[] = {
        {Algorithm::md4, "8035 C00C BF8E 8DA2", "3020 EFFF 9031 6E02"},
        {Algorithm::md5, "3847 CBD2 BDCA CFE4", "FC27 010E CA9E 1D89"},
        {Algorithm::sha1, "BD28 5906 B23A 88D0", "1A91 A714 971B 1D6A"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(algorithm_name(c.algorithm));
        char text[32];
        OtpChain chain;
        ASSERT_EQ(chain.begin(c.algorithm, "ke1234", secret, 5), PassphraseError::none);
        chain.advance(5);
        EXPECT_STREQ(chain.finish(Form::hex, text), c.cleared) << "the default";
        ASSERT_EQ(chain.begin(c.algorithm, "ke1234", secret, 5, EighthBit::cleared),
                  PassphraseError::none);
        chain.advance(5);
        EXPECT_STREQ(chain.finish(Form::hex, text), c.cleared);
        ASSERT_EQ(chain.begin(c.algorithm, "ke1234", secret, 5, EighthBit::kept),
                  PassphraseError::none);
        chain.advance(5);
        EXPECT_STREQ(chain.finish(Form::hex, text), c.kept);
    }
}

TEST(OtpChain, AChainThatCannotBeginStaysAsItWas) {
    OtpChain chain;
    EXPECT_EQ(chain.advance(3), 0u) << "nothing to run before a begin";
    ASSERT_EQ(chain.begin(Algorithm::md5, "alpha1", "secret", 9), PassphraseError::none);
    chain.advance(4);
    const std::string before = hex(chain.value());
    // A null text is what the seed hash refuses besides a lack of memory.
    EXPECT_EQ(chain.begin(Algorithm::sha1, "alpha1", nullptr, 100), PassphraseError::memory);
    EXPECT_EQ(hex(chain.value()), before);
    EXPECT_EQ(chain.stepsDone(), 4u);
    EXPECT_EQ(chain.stepsLeft(), 5u);
    EXPECT_EQ(chain.advance(100), 5u) << "still the MD5 chain of 9 steps";
}

Challenge challenge_of(std::optional<Algorithm> algorithm, std::int32_t sequence,
                       const char *seed) {
    Challenge challenge;
    challenge.algorithm = algorithm;
    challenge.sequence = sequence;
    std::strcpy(challenge.seed, seed);
    return challenge;
}

// The algorithm is the challenge's when it names one, else the chosen one;
// a refusal names its reason and leaves the output as it was. The
// passphrases are RFC 2289's.
TEST(ComputePassphrase, TakesTheChallengesAlgorithmFirstAndNamesEachRefusal) {
    const std::optional<Algorithm> none;
    const char *const test = "This is a test.";
    const struct {
        const char *name;
        Challenge challenge;
        std::optional<Algorithm> chosen;
        Form form;
        const char *secret;
        PassphraseError error;
        const char *passphrase; // on success
    } cases[] = {
        {"the chosen algorithm", challenge_of(none, 99, "test"), Algorithm::md4, Form::words, test,
         PassphraseError::none, "NOTE OUT IBIS SINK NAVE MODE"},
        {"the challenge's over the chosen", challenge_of(Algorithm::md5, 99, "test"),
         Algorithm::md4, Form::hex, test, PassphraseError::none, "50FE 1962 C496 5880"},
        {"the challenge's with none chosen", challenge_of(Algorithm::sha1, 0, "alpha1"), none,
         Form::words, "AbCdEfGhIjK", PassphraseError::none, "LEST OR HEEL SCOT ROB SUIT"},
        {"no algorithm anywhere", challenge_of(none, 99, "test"), none, Form::words, test,
         PassphraseError::algorithm, nullptr},
        {"a negative sequence", challenge_of(Algorithm::md5, -1, "test"), none, Form::words, test,
         PassphraseError::sequence, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char output[64] = "untouched";
        ASSERT_EQ(compute_passphrase(c.challenge, c.chosen, c.form, c.secret, output), c.error);
        EXPECT_STREQ(output, c.passphrase != nullptr ? c.passphrase : "untouched");
        if (c.error == PassphraseError::none) {
            EXPECT_STREQ(passphrase_error_text(c.error), "");
        } else {
            EXPECT_STRNE(passphrase_error_text(c.error), "") << "a refusal has a reason to show";
        }
    }
}

// A list comes from one chain: each value equals the one computed for its
// sequence number alone, and the list stops at sequence 0.
TEST(OtpValues, AListIsTheValuesOfEachSequenceDownwards) {
    for (const AlgorithmRow &row : algorithmRows) {
        const struct {
            std::int32_t sequence, count, written;
        } cases[] = {
            {0, 1, 1},  // the folded seed hash alone
            {5, 1, 1},  // one value
            {5, 3, 3},  // 5, 4, 3
            {5, 6, 6},  // down to 0
            {5, 50, 6}, // never below 0
            {2, 2147483647, 3},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(row.name) + " sequence " + std::to_string(c.sequence) +
                         " count " + std::to_string(c.count));
            OtpValue list[8];
            ASSERT_EQ(otp_values(row.choice, "alpha1", "secret", c.sequence, list, c.count),
                      c.written);
            for (std::int32_t i = 0; i < c.written; ++i) {
                OtpValue alone;
                ASSERT_EQ(otp_values(row.choice, "alpha1", "secret", c.sequence - i, &alone, 1), 1);
                EXPECT_EQ(hex(list[i]), hex(alone)) << "entry " << i;
            }
        }
    }
}

TEST(OtpValues, RefusalsWriteNothing) {
    const struct {
        const char *name;
        std::int32_t sequence, count;
    } cases[] = {
        {"negative sequence", -1, 1},
        {"no values asked for", 5, 0},
        {"negative count", 5, -3},
    };
    for (const auto &c : cases) {
        OtpValue value{{1, 2, 3, 4, 5, 6, 7, 8}};
        EXPECT_EQ(otp_values(Algorithm::md5, "alpha1", "secret", c.sequence, &value, c.count), -1)
            << c.name;
        EXPECT_EQ(value.bytes[0], 1) << c.name;
        EXPECT_EQ(value.bytes[7], 8) << c.name;
    }
    OtpValue value;
    EXPECT_EQ(otp_values(Algorithm::md5, nullptr, "secret", 1, &value, 1), -1);
    EXPECT_EQ(otp_values(Algorithm::md5, "alpha1", nullptr, 1, &value, 1), -1);
    EXPECT_EQ(otp_values(Algorithm::md5, "alpha1", "secret", 1, nullptr, 1), -1);
}

// What the window and the terminal warn of: the length in characters, not
// bytes, at RFC 2289's least of 10, and any byte above 127.
TEST(SecretChecks, ShortCountsCharactersAndTheEighthBitAnyHighByte) {
    const struct {
        const char *name;
        std::string text;
        bool shortSecret;
        bool eighthBit;
    } cases[] = {
        {"empty", "", true, false},
        {"9 characters", "123456789", true, false},
        {"10 characters", "1234567890", false, false},
        {"9 characters in 18 bytes",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "\xC3\xA9\xC3\xA9",
         true, true},
        {"10 characters, one of them 2 bytes", "caf\xC3\xA9 au la", false, true},
        {"a high byte that is no UTF-8, last", std::string("123456789\xFF"), false, true},
        {"a NUL byte counts as a character", std::string("12345678\0009", 10), false, false},
        {"byte 127 is ASCII", "1234567890\x7F", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_short_secret(c.text), c.shortSecret);
        EXPECT_EQ(has_eighth_bit(c.text), c.eighthBit);
    }
}

} // namespace
