// Hostile profile files: the fuzz target's seed corpus and a fixed table of
// inputs meant to break the reader, run through the reader's invariants and
// through the whole facility. Run under the sanitizer build as well.

#include "fuzz/profile_check.h"
#include "platform/api/pmshapi.h"
#include "platform/profile/profile_format.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace profile_test;
using namespace std::string_literals;

// Puts a fixed set of difficult texts and the corpus files on disk through the check that the fuzz
// target uses, then takes the fixed set through the Prf calls as real files. The first two tests
// judge a text by check_profile_text() alone; the last compares the calls with what
// parse_profile() makes of the same bytes. Sizes are tied to this limit, the largest file that an
// open reads, so that many inputs fill it and one more key no longer fits.
constexpr std::size_t mebibyte = platform::profile::maxFileSize;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

struct Hostile {
    std::string what;
    std::string file;
};

// The fixed part of a text and its filling are counted to stay within the limit: [A], its line end
// and k=text: are 11 bytes, so mebibyte - 11 letters fill the file exactly, and a line end at the
// close takes one letter more.
std::vector<Hostile> hostile_inputs() {
    // Holds a line end at byte 10 and '=' and '[' further on, so put in as a value it does not
    // stay on one line but breaks into pieces.
    std::string every_byte;
    for (int b = 0; b < 256; ++b) {
        every_byte += static_cast<char>(b);
    }
    std::string many_keys = "[A]\n";
    std::string many_applications;
    // Many small entries in place of one large one: a reader that compared each key with all
    // before it would need about 1.8 billion steps for 60,000 keys. A key line is at most 13
    // bytes, so the text stays near 780,000 bytes.
    for (int i = 0; i < 60000; ++i) {
        many_keys += "k" + std::to_string(i) + "=data:\n";
    }
    for (int i = 0; i < 50000; ++i) {
        many_applications += "[a" + std::to_string(i) + "]\nk=data:00\n";
    }
    // Two of these would outgrow the limit if a save rewrote lines that nobody set: 0xff is two
    // digits as data but four characters as an escape in a text, and a raw 0x80 is one byte that
    // becomes four.
    return {
        {"a MiB of '['", std::string(mebibyte, '[')},
        {"a MiB of ']'", std::string(mebibyte, ']')},
        {"a MiB of line ends", std::string(mebibyte, '\n')},
        {"a MiB of CR", std::string(mebibyte, '\r')},
        {"a MiB of zero bytes", std::string(mebibyte, '\0')},
        {"one line of a MiB without a line end", "[A]\nk=text:" + std::string(mebibyte - 11, 'v')},
        {"a text of backslashes", "[A]\nk=text:" + std::string(mebibyte - 12, '\\') + "\n"},
        {"a text of escaped backslashes",
         "[A]\nk=text:" + repeat("\\\\", (mebibyte - 12) / 2) + "\n"},
        {"a text of \\x escapes", "[A]\nk=text:" + repeat("\\xff", (mebibyte - 12) / 4) + "\n"},
        {"a text of cut \\x escapes", "[A]\nk=text:" + repeat("\\x", (mebibyte - 12) / 2) + "\n"},
        {"data that is a text: written back at twice the size",
         "[A]\nk=data:" + repeat("ff", (mebibyte - 14) / 2) + "00\n"},
        {"raw high bytes, written back at four times the size",
         "[A]\nk=text:" + std::string(mebibyte - 12, '\x80') + "\n"},
        {"a key of a MiB", "[A]\n" + std::string(mebibyte - 12, 'k') + "=data:\n"},
        {"a section name of a MiB", "[" + std::string(mebibyte - 2, 'a') + "]"},
        {"60,000 keys in one application", many_keys},
        {"50,000 applications", many_applications},
        {"one key 80,000 times", "[A]\n" + repeat("k=data:0102\n", 80000)},
        {"every byte, repeated", repeat(every_byte, mebibyte / 256)},
        {"every byte in a value", "[A]\nk=text:" + every_byte + "\nd=data:" + every_byte + "\n"},
        {"section lines only", repeat("[A]\n[B]\n[]\n[\n", 50000)},
        {"'=' lines only", repeat("=\n==\n[A]\n===\n", 50000)},
        {"escape at the very end", "[A]\nk=text:\\"},
        {"hex cut at the very end", "[A]\nk=data:0"},
        {"zero in every place", "[\0A]\n[A\0]\nk\0=text:v\nk=text:\0\nk=data:\0\0\n"s},
        {"a UTF-8 byte order mark", "\xef\xbb\xbf[A]\nk=text:v\n"},
        {"UTF-16", "\xff\xfe[\0A\0]\0\n\0k\0=\0t\0e\0x\0t\0:\0v\0\n\0"s},
    };
}

TEST(ProfileHostileInput, SeedCorpusKeepsTheInvariants) {
    std::size_t files = 0;
    for (const auto &entry : fs::directory_iterator(VORLIX_PROFILE_CORPUS)) {
        ++files;
        // The check returns what failed first, so comparing it with the empty text puts the reason
        // into the test's output.
        EXPECT_EQ(profile_check::check_profile_text(read_bytes(entry.path())), "")
            << entry.path().filename();
    }
    // A folder without files would pass the loop with nothing checked.
    EXPECT_GT(files, 0u) << "no seed corpus in " << VORLIX_PROFILE_CORPUS;
}

TEST(ProfileHostileInput, ReaderKeepsTheInvariants) {
    for (const Hostile &input : hostile_inputs()) {
        EXPECT_EQ(profile_check::check_profile_text(input.file), "") << input.what;
    }
}

// Each hostile file as a profile on disk: it opens (or, over 1 MiB, does not,
// leaving it alone); a key written to it is saved next to what it held, or
// refused when the file would grow past what an open reads.
TEST_F(ProfileTest, HostileFilesOpenAndSaveSafely) {
    for (const Hostile &input : hostile_inputs()) {
        SCOPED_TRACE(input.what);
        ASSERT_LE(input.file.size(), mebibyte);
        write_bytes("hostile.ini", input.file);

        HINI profile = PrfOpenProfile(anchor, "./hostile.ini");
        ASSERT_NE(profile, NULLHANDLE);
        const platform::profile::Profile expected = platform::profile::parse_profile(input.file);
        ULONG size = 0;
        PrfQueryProfileSize(profile, "A", "k", &size);
        const auto *stored = expected.find("A", "k");
        // A missing key must leave a size of 0. The ending zero of a text counts, so text:v has a
        // size of 2.
        EXPECT_EQ(size, stored == nullptr ? 0u : stored->size());

        const BOOL written = PrfWriteProfileString(profile, "Added", "key", "value");
        EXPECT_TRUE(PrfCloseProfile(profile));
        if (!written) {
            // [Added] and its line end take 8 bytes, key=text:value and its own take 15, and a
            // last line without a line end needs one more: 24 at most.
            EXPECT_GT(expected.fileSize() + 24, mebibyte) << "refused though it fits";
            EXPECT_EQ(read_bytes("hostile.ini"), input.file) << "a refused write changed the file";
            continue;
        }
        const std::string saved = read_bytes("hostile.ini");
        EXPECT_LE(saved.size(), mebibyte);
        platform::profile::Profile with_key = expected;
        // PrfWriteProfileString stores the string's ending zero as part of the value, so the same
        // set made directly on the parsed profile has to include it.
        with_key.set("Added", "key", "value\0"s);
        EXPECT_TRUE(platform::profile::parse_profile(saved) == with_key)
            << "the saved file does not hold what was read and the key";

        profile = PrfOpenProfile(anchor, "./hostile.ini");
        EXPECT_NE(profile, NULLHANDLE) << "the saved file does not open";
        EXPECT_TRUE(PrfCloseProfile(profile));
    }
}

} // namespace
