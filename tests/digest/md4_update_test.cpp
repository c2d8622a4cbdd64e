// MDupdate driven directly: block and final calls, bit-level final calls,
// the 64-bit bit count, and misuse with its messages on standard output.
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string state_hex(const Md4Accumulator &acc) {
    return to_hex(reinterpret_cast<const unsigned char *>(acc.state), sizeof acc.state);
}

// The digest as state words, least significant byte first.
std::string digest_hex(const Md4Accumulator &acc) {
    unsigned char d[16];
    for (int k = 0; k < 4; ++k) {
        for (int b = 0; b < 4; ++b) {
            d[4 * k + b] = static_cast<unsigned char>(acc.state[k] >> (8 * b));
        }
    }
    return to_hex(d, 16);
}

// Runs one MDupdate and gives what it wrote to standard output.
std::string update_output(Md4Accumulator &acc, const unsigned char *bytes, std::uint32_t count) {
    testing::internal::CaptureStdout();
    MDupdate(acc, bytes, count);
    return testing::internal::GetCapturedStdout();
}

TEST(MDupdate, CountZeroOnFreshAccumulatorGivesEmptyDigest) {
    Md4Accumulator acc;
    md4_begin(acc);
    EXPECT_EQ(update_output(acc, nullptr, 0), "");
    EXPECT_EQ(acc.finished, 1);
    EXPECT_EQ(digest_hex(acc), "31d6cfe0d16ae931b73c59d7e0c089c0");
}

TEST(MDupdate, BlocksThenFinalCall) {
    // RFC 1320: "1234567890" eight times, 80 bytes: one block and 16 bytes.
    const std::string message =
        "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    Md4Accumulator acc;
    md4_begin(acc);
    MDupdate(acc, as_bytes(message), 512);
    EXPECT_EQ(acc.finished, 0) << "a count of 512 keeps the digest open";
    MDupdate(acc, as_bytes(message) + 64, 16 * 8);
    EXPECT_EQ(acc.finished, 1);
    EXPECT_EQ(digest_hex(acc), "e33b4ddc9c38f2199c3e7b164fcc0536");
    const unsigned char count[8] = {0x80, 0x02}; // 640 bits
    EXPECT_EQ(to_hex(acc.bitCount, 8), to_hex(count, 8));
}

// The count is 64 bits wide and carries from byte to byte.
TEST(MDupdate, BitCountCarriesThroughAllEightBytes) {
    const unsigned char block[64] = {};
    Md4Accumulator acc;
    md4_begin(acc);
    const unsigned char before[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    std::memcpy(acc.bitCount, before, 8);
    MDupdate(acc, block, 512);
    const unsigned char after[8] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(to_hex(acc.bitCount, 8), to_hex(after, 8));
}

// Illegal counts compress nothing but are counted, so they are the way to
// add large counts; their sum carries past 2^32.
TEST(MDupdate, BitCountAddsPast32Bits) {
    struct Case {
        const char *label;
        std::vector<std::uint32_t> counts;
        const char *bitCount; // least significant byte first
    };
    const Case cases[] = {
        {"513, then 2^32 - 1", {513, 0xFFFFFFFF}, "0002000001000000"},
        {"the same two in the other order", {0xFFFFFFFF, 513}, "0002000001000000"},
        {"2^32 - 1 twice", {0xFFFFFFFF, 0xFFFFFFFF}, "feffffff01000000"},
        {"2^32 - 1 three times", {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, "fdffffff02000000"},
        {"exactly 2^32, carried through bytes 1 to 3", {1023, 0xFFFFFC01}, "0000000001000000"},
        {"exactly 2^32, carried out of byte 3", {0x80000000, 0x80000000}, "0000000001000000"},
        {"513 and 2^32 - 1, then a block", {513, 0xFFFFFFFF, 512}, "0004000001000000"},
        {"2^32 - 1 twice, then a final call", {0xFFFFFFFF, 0xFFFFFFFF, 8}, "0600000002000000"},
    };
    const unsigned char block[64] = {};
    for (const Case &c : cases) {
        Md4Accumulator acc;
        md4_begin(acc);
        for (std::uint32_t count : c.counts) {
            update_output(acc, block, count);
        }
        EXPECT_EQ(to_hex(acc.bitCount, 8), c.bitCount) << c.label;
    }
}

class FinishedMd4 : public testing::Test {
  protected:
    void SetUp() override {
        md4_begin(acc);
        MDupdate(acc, as_bytes("abc"), 24);
        std::memcpy(&before, &acc, sizeof acc);
    }
    bool unchanged() const { return std::memcmp(&acc, &before, sizeof acc) == 0; }

    Md4Accumulator acc;
    Md4Accumulator before;
};

TEST_F(FinishedMd4, NonZeroCountAfterTheEndIsReportedAndIgnored) {
    const std::uint32_t counts[] = {
        64,  // a whole-byte final call
        512, // a block
        513, // an illegal count: the finished check comes first
        3,   // a bit-level final call
    };
    for (std::uint32_t count : counts) {
        EXPECT_EQ(update_output(acc, as_bytes("12345678"), count),
                  "\nError: MDupdate MD already done.")
            << "count " << count;
        EXPECT_TRUE(unchanged()) << "count " << count << ": " << state_hex(acc) << " vs "
                                 << state_hex(before);
    }
    EXPECT_EQ(digest_hex(acc), "a448017aaf21d8525fc10ae87aa6729d");
}

TEST_F(FinishedMd4, CountZeroAfterTheEndIsSilent) {
    EXPECT_EQ(update_output(acc, nullptr, 0), "");
    EXPECT_TRUE(unchanged());
}

TEST(MDupdate, IllegalCountIsReportedCountedAndNotCompressed) {
    const unsigned char block[128] = {1, 2, 3};
    const std::uint32_t counts[] = {513, 1024, 0xFFFFFFFF};
    for (std::uint32_t count : counts) {
        Md4Accumulator acc;
        md4_begin(acc);
        const std::string initial = state_hex(acc);
        EXPECT_EQ(update_output(acc, block, count),
                  "\nError: MDupdate called with illegal count value " + std::to_string(count) +
                      ".");
        EXPECT_EQ(state_hex(acc), initial) << "count " << count << ": compressed";
        EXPECT_EQ(acc.finished, 0) << "count " << count;
        const unsigned char counted[8] = {
            static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
            static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
        EXPECT_EQ(to_hex(acc.bitCount, 8), to_hex(counted, 8)) << "count " << count;
    }
}

// A final call of b whole bytes and r more bits compresses a block of those
// bytes, then the r high-order bits of the next byte followed by a one bit
// and zeros, then the bit count (in a block of its own when the pad byte lies
// in the last eight bytes).
std::string digest_of_bit_message(const unsigned char *bytes, std::uint32_t count) {
    const std::uint32_t whole = count / 8, bits = count % 8;
    unsigned char block[128] = {};
    std::memcpy(block, bytes, whole);
    const unsigned char kept = static_cast<unsigned char>(0xFF00 >> bits);
    block[whole] = static_cast<unsigned char>((bytes[whole] & kept) | (0x80 >> bits));
    const std::uint32_t blocks = whole >= 56 ? 2 : 1;
    for (int b = 0; b < 8; ++b) {
        block[64 * blocks - 8 + b] = static_cast<unsigned char>(std::uint64_t{count} >> (8 * b));
    }
    Md4Accumulator acc;
    md4_begin(acc);
    for (std::uint32_t k = 0; k < blocks; ++k) {
        md4_compress(acc, block + 64 * k);
    }
    return digest_hex(acc);
}

TEST(MDupdate, FinalCallWithBitsDigestsOnlyTheHighBits) {
    unsigned char message[64];
    for (int i = 0; i < 64; ++i) {
        message[i] = static_cast<unsigned char>(0xA5 ^ (i * 29));
    }
    const std::uint32_t counts[] = {
        3,          // three bits of byte 0
        1,          // one bit
        7,          // seven bits: the pad bit is bit 0
        8 * 5 + 4,  // whole bytes and a nibble
        8 * 55 + 7, // pad byte is byte 55: bit count still fits
        8 * 56 + 1, // pad byte is byte 56: bit count in a second block
        8 * 63 + 7, // the longest final call
    };
    for (std::uint32_t count : counts) {
        Md4Accumulator acc;
        md4_begin(acc);
        MDupdate(acc, message, count);
        EXPECT_EQ(digest_hex(acc), digest_of_bit_message(message, count)) << "count " << count;
    }
    // Bits below the ones handed over do not count.
    const unsigned char top3[] = {0xE0}, top3_and_more[] = {0xFF};
    Md4Accumulator a, b;
    md4_begin(a);
    md4_begin(b);
    MDupdate(a, top3, 3);
    MDupdate(b, top3_and_more, 3);
    EXPECT_EQ(digest_hex(a), digest_hex(b));
}

} // namespace
