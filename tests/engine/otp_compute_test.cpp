// The passphrase computation: the algorithm table and its lookups, the
// scan of the challenge parameters, and the whole path from parameters and
// secret to the text.
#include "engine/otp_compute.h"

#include "engine/algorithm_table.h"
#include "engine/algorithm_table_testing.h"
#include "engine/otp_put.h"
#include "globals/globals.h"
#include "settings/otp_settings.h"
#include "tests/digest/digest_test_support.h"
#include "tests/engine/rfc2289_vectors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::uint32_t algorithm_index(const std::string &name) {
    return name == "MD4" ? 0 : name == "MD5" ? 1 : 2;
}

// Installs a settings object as appSettings. The anchor block stays null,
// so the object cannot open its profile: it takes its defaults and writes
// nothing back.
class OtpComputeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(appAnchor, NULLHANDLE);
        appSettings = &settings;
    }
    void TearDown() override { appSettings = nullptr; }

    // The passphrase, or "(null)" when otp_compute gives null; a null
    // result must leave the buffer as it was.
    std::string compute(const std::string &parameters, const std::string &secret) {
        char out[256];
        std::memset(out, 0x5A, sizeof out);
        const char *result = otp_compute(parameters.c_str(), secret.c_str(), out);
        if (result == nullptr) {
            for (std::size_t i = 0; i < sizeof out; ++i) {
                if (static_cast<unsigned char>(out[i]) != 0x5A) {
                    ADD_FAILURE() << "\"" << parameters << "\": null result, but byte " << i
                                  << " of the buffer was written";
                    break;
                }
            }
            return "(null)";
        }
        EXPECT_EQ(result, out) << "\"" << parameters << "\": result is not the buffer";
        return result;
    }

    OtpSettings settings;
};

TEST_F(OtpComputeTest, GivesTheRfc2289Values) {
    const std::vector<Rfc2289Vector> vectors = load_rfc2289_vectors();
    ASSERT_EQ(vectors.size(), 27u);
    for (const Rfc2289Vector &v : vectors) {
        settings.setHashAlg(algorithm_index(v.algorithm));
        const std::string parameters = std::to_string(v.count) + " " + lower(v.seed);
        settings.setDispWord(1);
        EXPECT_EQ(compute(parameters, v.secret), v.words) << v.label();
        settings.setDispWord(0);
        EXPECT_EQ(compute(parameters, v.secret), v.hex) << v.label();
    }
}

// A server prints the challenge with its algorithm and the seed in any
// case; the computation takes the algorithm from the line, whatever the
// settings say, and digests the seed in lower case.
TEST_F(OtpComputeTest, GivesTheRfc2289ValuesFromServerLines) {
    const std::vector<Rfc2289Vector> vectors = load_rfc2289_vectors();
    ASSERT_EQ(vectors.size(), 27u);
    for (const Rfc2289Vector &v : vectors) {
        // Another algorithm in the settings than the line names.
        settings.setHashAlg((algorithm_index(v.algorithm) + 1) % 3);
        const std::string count = std::to_string(v.count);
        const std::string lines[] = {
            "otp-" + lower(v.algorithm) + " " + count + " " + v.seed + " ext",
            "OTP-" + v.algorithm + " " + count + " " + v.seed + ", Response: ",
        };
        for (const std::string &line : lines) {
            settings.setDispWord(1);
            EXPECT_EQ(compute(line, v.secret), v.words) << v.label() << " from \"" << line << "\"";
            settings.setDispWord(0);
            EXPECT_EQ(compute(line, v.secret), v.hex) << v.label() << " from \"" << line << "\"";
        }
    }
}

TEST_F(OtpComputeTest, TheAlgorithmOfTheLineNeedsNoneInTheSettings) {
    settings.setHashAlg(7); // names no algorithm
    EXPECT_EQ(compute("1 alpha1", "AbCdEfGhIjK"), "(null)");
    EXPECT_EQ(compute("otp-md5 1 alpha1", "AbCdEfGhIjK"), "FACT HOOF AT FIST SITE KENT");
    settings.setHashAlg(1);
    EXPECT_EQ(compute("otp-sha256 1 alpha1", "AbCdEfGhIjK"), "(null)");
    EXPECT_EQ(compute("otp-md5 -1 alpha1", "AbCdEfGhIjK"), "(null)");
    EXPECT_EQ(compute("otp-md5 1", "AbCdEfGhIjK"), "(null)");
}

struct ParseCase {
    const char *name;
    const char *parameters;
    const char *sameAs; // parameters that give the same passphrase; null: none
};

const ParseCase parseCases[] = {
    {"blanks before the number", "   1 alpha1", "1 alpha1"},
    {"tabs and line ends as white space", "\t1\t\r\nalpha1\n", "1 alpha1"},
    {"words after the seed", "1 alpha1 ext more words", "1 alpha1"},
    {"several blanks between", "1      alpha1", "1 alpha1"},
    {"plus sign", "+1 alpha1", "1 alpha1"},
    {"leading zeros", "00000000000000000001 alpha1", "1 alpha1"},
    {"seed right behind the number, as %d %s scans", "1alpha1", "1 alpha1"},
    {"minus zero is zero", "-0 alpha1", "0 alpha1"},
    {"hexadecimal prefix: 0, then the seed x1", "0x1 alpha1", "0 x1"},
    {"empty text", "", nullptr},
    {"blanks only", "   \t ", nullptr},
    {"seed first, number behind it", "alpha1 1", nullptr},
    {"number only", "1", nullptr},
    {"number and blanks only", "1   ", nullptr},
    {"plus sign, number only", "+5", nullptr},
    {"sign without digits", "+ 1 alpha1", nullptr},
    {"minus sign alone", "- alpha1", nullptr},
    {"negative", "-1 alpha1", nullptr},
    {"most negative 32-bit number", "-2147483648 alpha1", nullptr},
    {"one past the largest 32-bit number", "2147483648 alpha1", nullptr},
    {"wraps to 1 in 32 bits", "4294967297 alpha1", nullptr},
    {"wraps to 1 in 64 bits", "18446744073709551617 alpha1", nullptr},
    {"huge digit string", "99999999999999999999999999999999999999 alpha1", nullptr},
};

TEST_F(OtpComputeTest, ScansParametersAsSequenceAndSeed) {
    settings.setHashAlg(1);
    settings.setDispWord(1);
    ASSERT_EQ(compute("1 alpha1", "AbCdEfGhIjK"), "FACT HOOF AT FIST SITE KENT");
    for (const ParseCase &c : parseCases) {
        const std::string expected =
            c.sameAs != nullptr ? compute(c.sameAs, "AbCdEfGhIjK") : "(null)";
        EXPECT_EQ(compute(c.parameters, "AbCdEfGhIjK"), expected) << c.name;
    }
}

// The seed field holds 127 characters: a longer seed is cut there, and its
// 128th and later characters change nothing.
TEST_F(OtpComputeTest, LongSeedIsCutAt127Characters) {
    settings.setHashAlg(1);
    const std::string seed126(126, 's');
    const std::string seed127(127, 's');
    const std::string cut = compute("3 " + seed127, "secret");
    ASSERT_NE(cut, "(null)");
    EXPECT_NE(compute("3 " + seed126, "secret"), cut) << "126 characters";
    EXPECT_EQ(compute("3 " + seed127 + "t", "secret"), cut) << "128 characters";
    EXPECT_EQ(compute("3 " + std::string(200, 's') + " tail", "secret"), cut) << "200 characters";
    EXPECT_EQ(compute("3 " + seed127 + std::string(73, 'x'), "secret"), cut) << "200, mixed";
}

struct SameCase {
    const char *name;
    const char *parametersA;
    const char *secretA;
    const char *parametersB;
    const char *secretB;
    bool same;
};

const SameCase sameCases[] = {
    // The seed is digested exactly as typed.
    {"seed case counts", "5 alpha1", "AbCdEfGhIjK", "5 Alpha1", "AbCdEfGhIjK", false},
    // Bit 7 of every byte is cleared before digesting.
    {"bit 7 of the secret", "5 alpha1", "AbCdEfGhIjK", "5 alpha1", "A\xE2\xC3\xE4\xC5\xE6GhIjK",
     true},
    {"bit 7 of the seed", "5 alpha1", "secret", "5 \xE1lpha1", "secret", true},
    // A 0x80 byte becomes a zero byte that is digested, not a terminator.
    {"0x80 is not an end", "5 alpha1", "abc\x80xyz", "5 alpha1", "abc", false},
    // The seed and secret are joined with no separator.
    {"seed and secret joined", "5 alpha1", "secret", "5 alpha", "1secret", true},
    // An empty secret digests the seed alone.
    {"empty secret", "5 alpha1", "", "5 alpha", "1", true},
    // Sequence N is N steps: 1 step of the seed hash differs from 0 steps.
    {"sequence counts", "0 alpha1", "secret", "1 alpha1", "secret", false},
};

TEST_F(OtpComputeTest, DigestsSeedAndSecretAsTyped) {
    for (std::uint32_t algorithm = 0; algorithm < 3; ++algorithm) {
        settings.setHashAlg(algorithm);
        for (const SameCase &c : sameCases) {
            const std::string a = compute(c.parametersA, c.secretA);
            const std::string b = compute(c.parametersB, c.secretB);
            ASSERT_NE(a, "(null)") << c.name;
            if (c.same) {
                EXPECT_EQ(a, b) << c.name << ", algorithm " << algorithm;
            } else {
                EXPECT_NE(a, b) << c.name << ", algorithm " << algorithm;
            }
        }
    }
}

// Sequence 0 is the folded seed hash, and each further unit one step on it.
TEST_F(OtpComputeTest, SequenceRunsThatManySteps) {
    settings.setDispWord(0);
    for (std::uint32_t algorithm = 0; algorithm < 3; ++algorithm) {
        settings.setHashAlg(algorithm);
        const char *name = settings.algorithmName();
        OtpValue value{};
        ASSERT_EQ(lookup_hash_seed(name)(value, "alpha1", "secret"), 0);
        char expected[32];
        for (int sequence = 0; sequence <= 3; ++sequence) {
            EXPECT_EQ(compute(std::to_string(sequence) + " alpha1", "secret"),
                      otp_hex(expected, value))
                << name << " sequence " << sequence;
            lookup_hash_step(name)(value);
        }
    }
}

TEST_F(OtpComputeTest, NoAlgorithmGivesNull) {
    for (std::uint32_t algorithm : {3u, 0x80000000u, 0xFFFFFFFFu}) {
        settings.setHashAlg(algorithm);
        EXPECT_EQ(compute("1 alpha1", "secret"), "(null)") << "hashAlg " << algorithm;
    }
}

TEST_F(OtpComputeTest, NullArgumentsGiveNull) {
    char out[32] = "untouched";
    EXPECT_EQ(otp_compute(nullptr, "secret", out), nullptr);
    EXPECT_EQ(otp_compute("1 alpha1", nullptr, out), nullptr);
    EXPECT_EQ(otp_compute("1 alpha1", "secret", nullptr), nullptr);
    appSettings = nullptr;
    EXPECT_EQ(otp_compute("1 alpha1", "secret", out), nullptr);
    EXPECT_STREQ(out, "untouched");
}

// What an algorithm's operations give: the step of the eight zero bytes, and
// the digest, fold and index of "abc", whose fold is also the seed hash of
// seed "ab" and secret "c".
struct KnownResults {
    const char *stepOfZero;
    const char *digestOfAbc;
    const char *foldedOfAbc;
    int indexOfAbc;
};

const KnownResults md4Results = {"3158ea6063dee26f", "a448017aaf21d8525fc10ae87aa6729d",
                                 "fb890b92d587aacf", 669};
const KnownResults md5Results = {"e8807f799c787a74", "900150983cd24fb0d6963f7d28e17f72",
                                 "46976fe5143330c2", 1906};
const KnownResults sha1Results = {"7760a0a146e943ff", "a9993e364706816aba3e25717850c26c9cd0d89d",
                                  "dac3778f0643563f", 157};

void expect_known_results(const std::string &label, const AlgorithmEntry &operations,
                          const KnownResults &known) {
    ASSERT_NE(operations.hash_seed, nullptr) << label;
    ASSERT_NE(operations.hash_step, nullptr) << label;
    ASSERT_NE(operations.hash_index, nullptr) << label;
    ASSERT_NE(operations.hash_digest, nullptr) << label;
    ASSERT_NE(operations.hash_folded, nullptr) << label;

    OtpValue value{};
    operations.hash_step(value);
    EXPECT_EQ(to_hex(value), known.stepOfZero) << label << ": hash_step";
    ASSERT_EQ(operations.hash_seed(value, "ab", "c"), 0) << label;
    EXPECT_EQ(to_hex(value), known.foldedOfAbc) << label << ": hash_seed";

    const unsigned char abc[] = {'a', 'b', 'c'};
    const std::size_t digest_size = std::strlen(known.digestOfAbc) / 2;
    EXPECT_EQ(to_hex(operations.hash_digest(abc, 3), digest_size), known.digestOfAbc)
        << label << ": hash_digest";
    EXPECT_EQ(to_hex(operations.hash_folded(abc, 3), 8), known.foldedOfAbc)
        << label << ": hash_folded";
    EXPECT_EQ(operations.hash_index("abc"), known.indexOfAbc) << label << ": hash_index";
}

bool same_operations(const AlgorithmEntry &a, const AlgorithmEntry &b) {
    return a.hash_seed == b.hash_seed && a.hash_step == b.hash_step &&
           a.hash_index == b.hash_index && a.hash_digest == b.hash_digest &&
           a.hash_folded == b.hash_folded;
}

// Each row, and each lookup of its name, gives the operations of its
// algorithm; the lower-case rows give those of the upper-case row above them.
TEST(AlgorithmTable, EachNameGivesTheOperationsOfItsAlgorithm) {
    struct Row {
        const char *name;
        const KnownResults &known;
    };
    const Row rows[] = {
        {"MD4", md4Results}, {"md4", md4Results},   {"MD5", md5Results},
        {"md5", md5Results}, {"SHA1", sha1Results}, {"sha1", sha1Results},
    };
    std::size_t i = 0;
    for (const Row &row : rows) {
        const AlgorithmEntry &entry = algorithm_table[i];
        ASSERT_NE(entry.name, nullptr) << "row " << i << " ends the table";
        ASSERT_STREQ(entry.name, row.name) << "row " << i;
        expect_known_results(std::string(row.name) + " row", entry, row.known);

        // A copy of the name, so that the lookups compare texts, not addresses.
        const std::string name = row.name;
        const AlgorithmEntry looked_up = {
            row.name,
            lookup_hash_seed(name.c_str()),
            lookup_hash_step(name.c_str()),
            lookup_hash_index(name.c_str()),
            lookup_hash_digest(name.c_str()),
            lookup_hash_folded(name.c_str()),
        };
        expect_known_results(name + " looked up", looked_up, row.known);
        EXPECT_TRUE(same_operations(looked_up, entry)) << name << ": lookups give another row's";
        if (i % 2 == 1) {
            EXPECT_TRUE(same_operations(entry, algorithm_table[i - 1]))
                << name << ": not those of " << algorithm_table[i - 1].name;
        }
        ++i;
    }
    const AlgorithmEntry &end = algorithm_table[i];
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.hash_seed, nullptr);
    EXPECT_EQ(end.hash_step, nullptr);
    EXPECT_EQ(end.hash_index, nullptr);
    EXPECT_EQ(end.hash_digest, nullptr);
    EXPECT_EQ(end.hash_folded, nullptr);
}

TEST(AlgorithmTable, LookupsMatchExactNamesOnly) {
    const char *const misses[] = {
        "Md5",   // mixed case
        "mD5",   // mixed case
        "Md4",   // mixed case
        "Sha1",  // mixed case
        "MD5 ",  // trailing blank
        " md4",  // leading blank
        "MD",    // prefix of a name
        "SHA",   // prefix of a name
        "MD55",  // a name with more behind it
        "SHA-1", // another spelling
        "MD2",   // an algorithm the table does not have
        "",      // empty
        nullptr, // what algorithmName() gives for an unknown index
    };
    for (const char *name : misses) {
        const char *shown = name != nullptr ? name : "(null)";
        EXPECT_EQ(lookup_hash_seed(name), nullptr) << shown;
        EXPECT_EQ(lookup_hash_step(name), nullptr) << shown;
        EXPECT_EQ(lookup_hash_index(name), nullptr) << shown;
        EXPECT_EQ(lookup_hash_digest(name), nullptr) << shown;
        EXPECT_EQ(lookup_hash_folded(name), nullptr) << shown;
    }
}

} // namespace
