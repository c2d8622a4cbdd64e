// The seed hash and the step of each module: the RFC 2289 values, how seed
// and secret are joined and cleaned, and the step as the folded digest of
// exactly eight bytes.
#include "digest_test_support.h"
#include "tests/engine/rfc2289_vectors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Looks the module up by its exact name. A miss records a failure but does not stop the test: the
// first module comes back so that the reference stays valid, and the comparisons that follow then
// run on the wrong digest.
const DigestModule &module_named(const std::string &name) {
    for (const DigestModule &module : digestModules) {
        if (name == module.name) {
            return module;
        }
    }
    ADD_FAILURE() << "no module " << name;
    return digestModules[0];
}

std::string hex_form(const OtpValue &v) {
    // Sixteen digits, three blanks and the terminating zero fill the 20 bytes exactly, so a longer
    // format needs a larger buffer.
    char text[20];
    std::snprintf(text, sizeof text, "%02X%02X %02X%02X %02X%02X %02X%02X", v.bytes[0], v.bytes[1],
                  v.bytes[2], v.bytes[3], v.bytes[4], v.bytes[5], v.bytes[6], v.bytes[7]);
    return text;
}

// Runs the seed hash once and then count steps in place on the same value, so a count of 0 gives
// the seed hash itself.
OtpValue passphrase(const DigestModule &module, const std::string &seed, const std::string &secret,
                    int count) {
    OtpValue value{};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(module.hash_seed(value, seed.c_str(), secret.c_str()), 0);
    for (int i = 0; i < count; ++i) {
        module.hash_step(value);
    }
    return value;
}

// The expected side of most comparisons here: it digests the bytes as given, without joining or
// cleaning. The length goes along explicitly, so zero bytes inside the string are digested too.
std::string folded_hex(const DigestModule &module, const std::string &bytes) {
    return to_hex(module.hash_folded(as_bytes(bytes), size32(bytes)), 8);
}

// ---- RFC 2289 Appendix C

TEST(Rfc2289, AppendixCWithTheSeedInLowerCase) {
    const std::vector<Rfc2289Vector> vectors = load_rfc2289_vectors();
    // Without this check an empty list would let the loop below pass without comparing anything.
    ASSERT_EQ(vectors.size(), 27u) << "reading " VORLIX_RFC2289_VECTORS;
    for (const Rfc2289Vector &v : vectors) {
        const OtpValue value =
            passphrase(module_named(v.algorithm), lower(v.seed), v.secret, v.count);
        EXPECT_EQ(hex_form(value), v.hex) << v.label();
    }
}

TEST(Rfc2289, SeedInMixedCaseIsDigestedAsTyped) {
    for (const Rfc2289Vector &v : load_rfc2289_vectors()) {
        // A seed already in lower case gives the published value, so the EXPECT_NE below would
        // fail for it.
        if (v.seed == lower(v.seed)) {
            continue;
        }
        const DigestModule &module = module_named(v.algorithm);
        const OtpValue value = passphrase(module, v.seed, v.secret, v.count);
        EXPECT_NE(hex_form(value), v.hex) << v.label();
        // With no steps the value is the bare seed hash, which shows that the seed's capitals
        // reached the digest unchanged.
        EXPECT_EQ(to_hex(passphrase(module, v.seed, v.secret, 0)),
                  folded_hex(module, v.seed + v.secret))
            << v.label();
    }
}

// ---- The seed hash

TEST(HashSeed, DigestsSeedThenSecretExactly) {
    struct Case {
        const char *label;
        std::string seed, secret;
        // What hash_seed must digest: seed and secret joined, with bit 7 of each byte cleared. For
        // example 0xD4 0xE8 becomes 0x54 0x68, "Th". The 8-bit variant is held against the plain
        // join of seed and secret instead.
        std::string digested;
    };
    const Case cases[] = {
        {"seed first, no separator", "alpha1", "AbCdEfGhIjK", "alpha1AbCdEfGhIjK"},
        {"the other order differs", "AbCdEfGhIjK", "alpha1", "AbCdEfGhIjKalpha1"},
        {"empty secret: the seed alone", "test", "", "test"},
        {"empty seed", "", "secret", "secret"},
        {"both empty", "", "", ""},
        {"bit 7 cleared in the secret", "test", "\xD4\xE8is is", "testThis is"},
        {"bit 7 cleared in the seed", "\xF4\xE5st", "x", "testx"},
        {"0x80 becomes a zero byte that does not end the text", "ab\x80z", "c\x80\x80",
         std::string("ab\0zc\0\0", 7)},
    };
    for (const DigestModule &module : digestModules) {
        for (const Case &c : cases) {
            OtpValue value{};
            ASSERT_EQ(module.hash_seed(value, c.seed.c_str(), c.secret.c_str()), 0);
            EXPECT_EQ(to_hex(value), folded_hex(module, c.digested))
                << module.name << ", " << c.label;
            // The 8-bit seed hash joins them alike and keeps every bit.
            ASSERT_EQ(module.hash_seed_8bit(value, c.seed.c_str(), c.secret.c_str()), 0);
            EXPECT_EQ(to_hex(value), folded_hex(module, c.seed + c.secret))
                << module.name << ", 8 bits, " << c.label;
        }
    }
}

TEST(HashSeed, SecretDifferingOnlyInBit7GivesTheSamePassphrase) {
    const std::string secret = "This is a test.";
    std::string high = secret;
    for (char &c : high) {
        // Sets bit 7 of each character, so 'T', 0x54, becomes 0xD4; clearing the bit gives the
        // first text back.
        c = static_cast<char>(c | 0x80);
    }
    for (const DigestModule &module : digestModules) {
        EXPECT_EQ(to_hex(passphrase(module, "test", high, 5)),
                  to_hex(passphrase(module, "test", secret, 5)))
            << module.name;
        // The counterpart: the 8-bit hash must tell the two secrets apart, or it would be dropping
        // the bit as well.
        OtpValue kept{}, cleared{};
        ASSERT_EQ(module.hash_seed_8bit(kept, "test", high.c_str()), 0);
        ASSERT_EQ(module.hash_seed_8bit(cleared, "test", secret.c_str()), 0);
        EXPECT_NE(to_hex(kept), to_hex(cleared)) << module.name << ": 8 bits";
    }
}

TEST(HashSeed, CallersTextsStayAsTheyWere) {
    const char seed[] = "\xF4\xE5st";
    const char secret[] = "se\x80\xE3ret";
    for (const DigestModule &module : digestModules) {
        OtpValue value{};
        // The results are ignored, since only the input arrays matter here. They are compared with
        // separate literals, so a write through either pointer would show.
        module.hash_seed(value, seed, secret);
        module.hash_seed_8bit(value, seed, secret);
        EXPECT_EQ(std::string(seed), "\xF4\xE5st") << module.name;
        EXPECT_EQ(std::string(secret), "se\x80\xE3ret") << module.name;
    }
}

// Every combined length, across several block edges, split both ways.
TEST(HashSeed, EveryLengthIsDigestedWhole) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        // Stays within '!' to '~': i = 1 gives 33 + 37 = 70, 'F'. There is thus no zero byte to
        // end a C string early and no bit 7 for hash_seed to clear, and the pattern repeats only
        // after 94 characters.
        text += static_cast<char>('!' + (i * 37) % 94);
    }
    for (const DigestModule &module : digestModules) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            const std::string joined = text.substr(0, n);
            const std::string expected = folded_hex(module, joined);
            // An empty seed, an even split and an empty secret. The expected digest is the same
            // for all three, since the place of the split must leave no trace.
            for (std::size_t split : {std::size_t{0}, n / 2, n}) {
                OtpValue value{};
                ASSERT_EQ(module.hash_seed(value, joined.substr(0, split).c_str(),
                                           joined.substr(split).c_str()),
                          0);
                ASSERT_EQ(to_hex(value), expected)
                    << module.name << ", length " << n << ", seed of " << split;
            }
        }
    }
}

TEST(HashSeed, NullTextIsRefusedAndValueUntouched) {
    for (const DigestModule &module : digestModules) {
        // A nonzero pattern, so that clearing the value or storing part of a result before the
        // refusal would be noticed.
        OtpValue value = value_from_hex("0123456789abcdef");
        EXPECT_EQ(module.hash_seed(value, nullptr, "x"), -1) << module.name;
        EXPECT_EQ(module.hash_seed(value, "x", nullptr), -1) << module.name;
        EXPECT_EQ(module.hash_seed_8bit(value, nullptr, "x"), -1) << module.name;
        EXPECT_EQ(module.hash_seed_8bit(value, "x", nullptr), -1) << module.name;
        EXPECT_EQ(to_hex(value), "0123456789abcdef") << module.name;
    }
}

// ---- The step

TEST(HashStep, EightZeroBytes) {
    // Matched to digestModules by position, so a change in the order of the modules must be made
    // here too.
    const char *expected[] = {"3158ea6063dee26f", "e8807f799c787a74", "7760a0a146e943ff"};
    for (int m = 0; m < 3; ++m) {
        OtpValue value{};
        digestModules[m].hash_step(value);
        EXPECT_EQ(to_hex(value), expected[m]) << digestModules[m].name;
    }
}

// The step is the folded digest of exactly the value's eight bytes, zero
// bytes included, and the next step digests the fold as stored.
TEST(HashStep, IsTheFoldedDigestOfTheEightBytes) {
    std::mt19937_64 random(2289);
    for (const DigestModule &module : digestModules) {
        // Starts with a zero byte and has more inside, so a step that treated the value as text
        // would stop too early.
        OtpValue value = value_from_hex("00ff00000000ff00");
        for (int i = 0; i < 2000; ++i) {
            // Copied before the step, which overwrites the value in place. The explicit length of
            // 8 keeps the zero bytes.
            const std::string bytes(reinterpret_cast<const char *>(value.bytes), 8);
            module.hash_step(value);
            ASSERT_EQ(to_hex(value), folded_hex(module, bytes))
                << module.name << ", step " << i << " from " << to_hex(as_bytes(bytes), 8);
            // After steps 99, 199 and so on the chain restarts from a random value, so the test
            // does not depend on a single chain. The generator's fixed seed makes a failure
            // repeatable.
            if (i % 100 == 99) {
                const std::uint64_t r = random();
                for (int b = 0; b < 8; ++b) {
                    value.bytes[b] = static_cast<unsigned char>(r >> (8 * b));
                }
            }
        }
    }
}

} // namespace
