// The three digests against their published test suites and a golden table
// around the block edges, through the table's digest and through the digest
// shape fed whole, in pieces split at every offset and at every alignment.
#include "digest_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Bytes of every value, so that sign and byte-order faults show.
std::string edge_message(std::size_t length) {
    // 167 is odd, so i * 167 + 13 takes 256 different values mod 256 before it repeats: 13, 180,
    // 91 and so on. The zero byte first comes at index 213 (213 * 167 + 13 = 139 * 256), so
    // messages of up to 213 bytes hold none, while those of 256 and 1000 bytes do.
    std::string message(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        message[i] = static_cast<char>((i * 167 + 13) & 0xFF);
    }
    return message;
}

// The message is a std::string so that its length is kept even when it holds zero bytes. The
// digests are lower-case hex, the form to_hex gives. Some tests pick rows by position (0, 1, 2, 5
// and 16), so a new row belongs after those or the indices must follow.
struct Golden {
    const char *label;
    std::string message;
    const char *md4;
    const char *md5;
    const char *sha1;
};

// The RFC 1320 / RFC 1321 suites, the FIPS 180-1 examples, and messages that
// end on each side of the block edges (computed once with OpenSSL).
const Golden golden[] = {
    // RFC suites
    {"empty", "", "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e",
     "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"a", "a", "bde52cb31de33e46245e05fbdbd6fb24", "0cc175b9c0f1b6a831c399e269772661",
     "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
    {"abc", "abc", "a448017aaf21d8525fc10ae87aa6729d", "900150983cd24fb0d6963f7d28e17f72",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"message digest", "message digest", "d9130a8164549fe818874806e1c7014b",
     "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
    {"alphabet", "abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
     "c3fcd3d76192e4007dfb496cca67e13b", "32d10c7b8cf96570ca04ce37f2a19d84240d3a89"},
    {"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "043f8582f241db351ce627e153e7f0e4", "d174ab98d277d9f5a5611c2c9f419d9f",
     "761c457bf73b14d27e9e9265c46f4b4dda11f940"},
    {"eight times 1234567890",
     "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "e33b4ddc9c38f2199c3e7b164fcc0536", "57edf4a22be3c955ac49da2e2107b67a",
     "50abf5706a150990a08b2c5ea40fa0e585554732"},
    {"FIPS two-block example", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "4691a9ec81b1a6bd1ab8557240b245c5", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    // Block edges
    {"55 bytes: pad and count fit one block", edge_message(55), "b13deb7d7e7e109105abb9ef7b66517b",
     "63f2b43e0234f014ba086687f7ec7e4d", "f223d32a2821747cda0c953869fd4e80cca94476"},
    {"56 bytes: count spills into a second block", edge_message(56),
     "4183edf5b50e967762e74fa34d374e64", "129a7df2069f6dcc689cbeed82142a42",
     "a4e4673ac7e9635f02f2290c408782276f2b74f3"},
    {"63 bytes: pad byte is the last of the block", edge_message(63),
     "d0c4205bfaecfb93deb2362395ab0bcd", "95ae047ff945b6702ed7bd87e7ccd08d",
     "a2659af75500214170228bc208373a7fa71187db"},
    {"64 bytes: one whole block, then a padding block", edge_message(64),
     "ade27d67c4632a10122b9c39acffa697", "0741d4196478884c19bf239ab5442e2f",
     "03876d2bfc87786e413d3db303deb59e5eb0e44a"},
    {"65 bytes", edge_message(65), "bfa7f16468a815529b6ebd158d3dbff7",
     "913e0b1e4763382ffb6125227bb42e56", "cc2db95e81ddadc0da1832c505d12f06b2a81582"},
    {"119 bytes: second block holds pad and count", edge_message(119),
     "8705a00565ffb3a08f2e5997f5b00c07", "47919582a0bb945ea9e8807971ec0bbc",
     "8aec39954938bf6253cf65927542e1018e4b53e7"},
    {"120 bytes: count spills into a third block", edge_message(120),
     "b2141419e1fe7df1d7984f4d13ee9ee1", "75084d12b3187adcd38eea577ba05cdd",
     "04e6fb9a58832afb30aaa51a8e30ee17316de414"},
    {"128 bytes: two whole blocks", edge_message(128), "78948d7de45822f17baa0061ba18e563",
     "4506929ce5cac6afcee12bd44aaf184f", "947f065ae440d3b4d479a77442e8841b94f9a22d"},
    {"200 bytes", edge_message(200), "f91d4a2e4b5cf5628c77074fb31b7622",
     "f68674f3c396bf12dbb87682c1cd9a07", "5226efcec2c9809bbd4e422a1a0e940306246169"},
    {"256 bytes: four whole blocks", edge_message(256), "342798f4d40a13c211058065347c761e",
     "2d7ad78641e679ff6966fde0127d3b4c", "e016b32af332166109073de6867c25e9b2d9f1d1"},
    {"1000 bytes", edge_message(1000), "cc2a6b619adb1c3efbc9596d7073d0d4",
     "ab2d9e9f4a241f8274c3132a64ab8abc", "f8e264c802c3142d9ab4071f469b2b16ac655aaf"},
    // FIPS 180-1 long example
    {"a million times a", std::string(1000000, 'a'), "bbce80cc6bb65e5c6745e30d4eeca9a4",
     "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

// The golden digest of each module, in the order of digestModules.
const char *Golden::*const goldenDigest[] = {&Golden::md4, &Golden::md5, &Golden::sha1};

const char *expected_digest(const Golden &row, const DigestModule &module) {
    // The row number comes from the address, so the module must be a reference to an element of
    // digestModules; a copy would give a meaningless difference. For the MD5 row the difference is
    // 1, which picks Golden::md5.
    return row.*goldenDigest[&module - digestModules];
}

TEST(Digest, GoldenTableWholeBuffer) {
    for (const DigestModule &module : digestModules) {
        for (const Golden &row : golden) {
            // The result points to an area that the module's next hash_digest call writes again,
            // so it is turned into hex before the loop goes on.
            const unsigned char *d = module.hash_digest(as_bytes(row.message), size32(row.message));
            EXPECT_EQ(to_hex(d, module.digestSize), expected_digest(row, module))
                << module.name << ", " << row.label;
        }
    }
}

TEST(Digest, EmptyBufferMayBeNull) {
    for (const DigestModule &module : digestModules) {
        // A null pointer is allowed here because the length is zero; the result must be that of
        // golden[0], the empty message.
        const unsigned char *d = module.hash_digest(nullptr, 0);
        EXPECT_EQ(to_hex(d, module.digestSize), expected_digest(golden[0], module)) << module.name;
    }
}

// The five words are the digest read most significant byte first.
TEST(Sha1Buffer, WordsAreTheDigestAsNumbers) {
    for (const Golden &row : golden) {
        std::uint32_t words[5];
        sha1_buffer(as_bytes(row.message), size32(row.message), words);
        const std::vector<unsigned char> d = from_hex(row.sha1);
        for (int k = 0; k < 5; ++k) {
            // The cast comes before the shift because an unsigned char would be promoted to int,
            // and a byte of 0x80 or more shifted by 24 does not fit there. For "abc" the bytes a9
            // 99 3e 36 give word 0 as 0xa9993e36.
            const std::uint32_t expected = std::uint32_t{d[4 * k]} << 24 |
                                           std::uint32_t{d[4 * k + 1]} << 16 |
                                           std::uint32_t{d[4 * k + 2]} << 8 | d[4 * k + 3];
            EXPECT_EQ(words[k], expected) << row.label << ", word " << k;
        }
    }
}

// ---- The digest shape of each digest

// Each digest's shape by the names its callers use: the stream's own for
// MD4 and SHA-1, MD5's own names for MD5.
template <class Digest, const char *Golden::*golden_digest> struct StreamShape {
    using Stream = DigestStream<Digest>;
    // Four bytes for each state word: five words make a digest of 20 bytes.
    static constexpr std::size_t digestSize = 4 * Digest::wordCount;
    static const char *expected(const Golden &row) { return row.*golden_digest; }
    static void begin(Stream &s) { s.begin(); }
    static void absorb(Stream &s, const unsigned char *bytes, std::uint32_t length) {
        s.absorb(bytes, length);
    }
    // The digest comes first, as in md5_finish, so that the typed tests can call either shape in
    // the same way.
    static void finish(unsigned char *digest, Stream &s) { s.finish(digest); }
};

using Md4Shape = StreamShape<md4, &Golden::md4>;
using Sha1Shape = StreamShape<sha1, &Golden::sha1>;

// Offers the same static members as StreamShape but goes through the md5_ functions, so the typed
// tests cover those functions and not just the stream's own methods. Both structs must keep
// matching signatures.
struct Md5Shape {
    using Stream = Md5Accumulator;
    static constexpr std::size_t digestSize = 16;
    static const char *expected(const Golden &row) { return row.md5; }
    static void begin(Stream &s) { md5_begin(s); }
    static void absorb(Stream &s, const unsigned char *bytes, std::uint32_t length) {
        md5_absorb(s, bytes, length);
    }
    static void finish(unsigned char *digest, Stream &s) { md5_finish(digest, s); }
};

// Ends the stream, which finish also wipes, so it can be called once after each begin. The array
// is sized by the shape, and sizeof therefore gives the digest length to print.
template <class Shape> std::string finished_hex(typename Shape::Stream &stream) {
    unsigned char digest[Shape::digestSize];
    Shape::finish(digest, stream);
    return to_hex(digest, sizeof digest);
}

// The message in three pieces (first, second, the rest), with empty pieces
// between them.
template <class Shape>
std::string digest_in_pieces(const unsigned char *message, std::size_t length, std::size_t first,
                             std::size_t second) {
    // Needs first + second <= length, since the last length is an unsigned difference and would
    // wrap. With length 200, first 60 and second 10 the pieces are 60, 0, 10, 0 and 130 bytes: the
    // 10 bytes complete the first block with 4 and leave 6 buffered.
    typename Shape::Stream stream;
    Shape::begin(stream);
    Shape::absorb(stream, message, static_cast<std::uint32_t>(first));
    Shape::absorb(stream, message + first, 0);
    Shape::absorb(stream, message + first, static_cast<std::uint32_t>(second));
    // An empty piece may also come with a null pointer; it must leave the bytes already buffered
    // as they are.
    Shape::absorb(stream, nullptr, 0);
    Shape::absorb(stream, message + first + second,
                  static_cast<std::uint32_t>(length - first - second));
    return finished_hex<Shape>(stream);
}

// The fixture holds nothing; it is there to carry the shape as TypeParam, so each test creates its
// own stream.
template <class Shape> class DigestShape : public testing::Test {};

struct ShapeNames {
    // GoogleTest passes the position of the type, which is not needed here. Whatever is neither
    // Md4Shape nor Md5Shape is called "Sha1", so a further shape needs a branch of its own.
    template <class Shape> static std::string GetName(int) {
        if (std::is_same_v<Shape, Md4Shape>) {
            return "Md4";
        }
        return std::is_same_v<Shape, Md5Shape> ? "Md5" : "Sha1";
    }
};

using Shapes = testing::Types<Md4Shape, Md5Shape, Sha1Shape>;
TYPED_TEST_SUITE(DigestShape, Shapes, ShapeNames);

TYPED_TEST(DigestShape, GoldenTableFedWhole) {
    using Shape = TypeParam;
    for (const Golden &row : golden) {
        typename Shape::Stream stream;
        Shape::begin(stream);
        // The million-byte row is included here, as one call; the tests that split messages leave
        // it out for its cost.
        Shape::absorb(stream, as_bytes(row.message), size32(row.message));
        EXPECT_EQ(finished_hex<Shape>(stream), Shape::expected(row)) << row.label;
    }
}

// Split at every offset, the message starting at each of the eight
// alignments of a word, so that a block is compressed both from the buffer
// and straight from the caller's bytes wherever they lie.
TYPED_TEST(DigestShape, EverySplitPointAtEveryAlignment) {
    using Shape = TypeParam;
    for (const Golden &row : golden) {
        // The cost grows with the square of the length: 1000 bytes already take 8 * 1001 = 8008
        // digests, and a million bytes would take eight million digests of a million bytes each.
        if (row.message.size() > 1000) {
            continue;
        }
        for (std::size_t offset = 0; offset < 8; ++offset) {
            // The buffer is exactly offset + size bytes long, so the message ends where the buffer
            // ends. Storage from the default allocator is aligned for a word of eight bytes, so
            // offsets 0 to 7 give the eight different alignments.
            std::vector<unsigned char> buffer(offset + row.message.size());
            std::copy(row.message.begin(), row.message.end(), buffer.begin() + offset);
            const unsigned char *message = buffer.data() + offset;
            // The upper bound is included, so the first piece can be empty (split 0) and so can
            // the rest (split at the size).
            for (std::size_t split = 0; split <= row.message.size(); ++split) {
                // ASSERT stops at the first mismatch; a broken absorb would otherwise print
                // thousands of failures.
                ASSERT_EQ(digest_in_pieces<Shape>(message, row.message.size(), split, 0),
                          Shape::expected(row))
                    << row.label << ", offset " << offset << ", split at " << split;
            }
        }
    }
}

TYPED_TEST(DigestShape, EveryPairOfSplitPoints) {
    using Shape = TypeParam;
    const Golden &row = golden[16];
    // Guards the index above: if a row is put in front, this fails at once instead of testing
    // another length unnoticed. At 200 bytes the message is three whole blocks and 8 bytes, so
    // both cuts can fall in the same block or in different ones.
    ASSERT_EQ(row.message.size(), 200u) << row.label;
    for (std::size_t first = 0; first <= row.message.size(); ++first) {
        // The rest may be empty too. For 200 bytes this makes 201 + 200 + ... + 1 = 20301 pairs.
        for (std::size_t second = 0; first + second <= row.message.size(); ++second) {
            ASSERT_EQ(
                digest_in_pieces<Shape>(as_bytes(row.message), row.message.size(), first, second),
                Shape::expected(row))
                << "pieces of " << first << ", " << second << " and the rest";
        }
    }
}

TYPED_TEST(DigestShape, ByteByByte) {
    using Shape = TypeParam;
    for (const Golden &row : golden) {
        if (row.message.size() > 1000) {
            continue;
        }
        typename Shape::Stream stream;
        Shape::begin(stream);
        for (std::size_t i = 0; i < row.message.size(); ++i) {
            // A single byte cannot hold a whole block, so here each block has to be gathered in
            // the stream's buffer. The empty row makes no absorb call and so tests finish straight
            // after begin.
            Shape::absorb(stream, as_bytes(row.message) + i, 1);
        }
        EXPECT_EQ(finished_hex<Shape>(stream), Shape::expected(row)) << row.label;
    }
}

TYPED_TEST(DigestShape, FinishLeavesItAllZero) {
    using Shape = TypeParam;
    typename Shape::Stream stream;
    Shape::begin(stream);
    // This message is 62 bytes long, less than a block, so its text is still buffered when finish
    // is called. Padding then needs a second block, because the pad byte and the 8-byte count no
    // longer fit behind it.
    Shape::absorb(stream, as_bytes(golden[5].message), size32(golden[5].message));
    finished_hex<Shape>(stream);
    const typename Shape::Stream zero{};
    // Compares the object's whole memory, so message bytes left in the buffer, chaining words or a
    // count would show. The hex digest returned above is dropped on purpose: the call is made for
    // its effect on the stream.
    EXPECT_EQ(std::memcmp(&stream, &zero, sizeof stream), 0)
        << to_hex(reinterpret_cast<const unsigned char *>(&stream), sizeof stream);
}

// A piece of the largest length, 2^32 - 1 bytes, after one buffered byte:
// its last whole block ends at its last byte, and nothing past it is read.
// The piece is 4 GiB of zero pages that are never written (they take no
// memory), followed by a page that cannot be read; the message is 2^32
// zero bytes (its digest computed once with OpenSSL). The shape is the
// same for every digest: MD4, the fastest.
TEST(DigestStream, APieceOfTheLargestLengthIsReadWithinItsBounds) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t four_gib = std::size_t{1} << 32;
    void *area = mmap(nullptr, four_gib + page, PROT_READ,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Failing to reserve that much address space says nothing about the digest, so the test is
    // skipped rather than failed.
    if (area == MAP_FAILED) {
        GTEST_SKIP() << "no 4 GiB of address space to map";
    }
    unsigned char *const bytes = static_cast<unsigned char *>(area);
    // With the guard page in place, a read past the piece faults instead of quietly picking up
    // more zeros.
    ASSERT_EQ(mprotect(bytes + four_gib, page, PROT_NONE), 0);

    const unsigned char zero = 0;
    DigestStream<md4> stream;
    stream.begin();
    // The buffered byte makes the total 1 + (2^32 - 1) = 2^32, which is 0 in 32 bits, so a length
    // sum kept in that width would go wrong. The next piece gives 63 bytes to complete this block,
    // then 67108863 whole blocks.
    stream.absorb(&zero, 1);
    stream.absorb(bytes + 1, 0xFFFFFFFF); // ends where the unreadable page begins
    unsigned char digest[16];
    stream.finish(digest);
    munmap(area, four_gib + page);
    EXPECT_EQ(to_hex(digest, sizeof digest), "48e7943b886abe52e70b6ddc4a345667");
}

// ---- Folds, index, static areas

// The folds written in terms of the digest bytes.
std::string fold_of_digest(const DigestModule &module, const std::vector<unsigned char> &d) {
    unsigned char value[8];
    for (int j = 0; j < 8; ++j) {
        if (module.digestSize == 16) {
            // For 16 bytes the two halves are combined: byte 0 of the MD4 fold of "abc" is a4 ^ 5f
            // = fb.
            value[j] = d[j] ^ d[j + 8];
        } else if (j < 4) {
            // For 20 bytes the first half combines digest words 0, 2 and 4, each with its bytes
            // reversed. Byte 0 for "abc" is d[3] ^ d[11] ^ d[19] = 36 ^ 71 ^ 9d = da.
            value[j] = d[3 - j] ^ d[11 - j] ^ d[19 - j];
        } else {
            // The second half combines words 1 and 3, again reversed: byte 4 for "abc" is d[7] ^
            // d[15] = 6a ^ 6c = 06.
            value[j] = d[7 - (j - 4)] ^ d[15 - (j - 4)];
        }
    }
    return to_hex(value, 8);
}

TEST(Fold, OfAbc) {
    // Literal results in the order of digestModules. They do not pass through fold_of_digest, so a
    // mistake in that helper cannot hide one in hash_folded.
    const char *expected[] = {"fb890b92d587aacf", "46976fe5143330c2", "dac3778f0643563f"};
    for (int m = 0; m < 3; ++m) {
        const unsigned char *f = digestModules[m].hash_folded(as_bytes("abc"), 3);
        EXPECT_EQ(to_hex(f, 8), expected[m]) << digestModules[m].name;
    }
}

TEST(Fold, OfEveryGoldenDigest) {
    for (const DigestModule &module : digestModules) {
        for (const Golden &row : golden) {
            const unsigned char *f = module.hash_folded(as_bytes(row.message), size32(row.message));
            EXPECT_EQ(to_hex(f, 8), fold_of_digest(module, from_hex(expected_digest(row, module))))
                << module.name << ", " << row.label;
        }
    }
}

TEST(HashIndex, LastElevenBitsOfTheDigest) {
    // Worked from the last two digest bytes of "abc": MD4 ends in 72 9d, and 0x729d = 29341 = 14 *
    // 2048 + 669.
    const int abc[] = {669, 1906, 157};
    for (int m = 0; m < 3; ++m) {
        const DigestModule &module = digestModules[m];
        EXPECT_EQ(module.hash_index("abc"), abc[m]) << module.name;
        for (const Golden &row : golden) {
            // hash_index gets no length, so a text ends at its first zero byte. This leaves out
            // the 256- and 1000-byte rows, while the 200-byte one stays.
            if (std::strlen(row.message.c_str()) != row.message.size()) {
                continue; // holds a zero byte: not a text
            }
            const std::vector<unsigned char> d = from_hex(expected_digest(row, module));
            const std::size_t n = d.size();
            const int index = module.hash_index(row.message.c_str());
            EXPECT_EQ(index, (d[n - 2] * 256 + d[n - 1]) % 2048)
                << module.name << ", " << row.label;
            EXPECT_GE(index, 0);
            EXPECT_LT(index, 2048);
        }
    }
}

// hash_index writes the digest area and hash_folded a separate one.
TEST(StaticAreas, WhichCallWritesWhich) {
    for (const DigestModule &module : digestModules) {
        const unsigned char *digest_area = module.hash_digest(as_bytes("a"), 1);
        const unsigned char *folded_area = module.hash_folded(as_bytes("a"), 1);
        // Copied into a string now, because the area itself is written again below.
        const std::string folded_a = to_hex(folded_area, 8);

        // A different text is needed: folding "a" again would leave the same digest and prove
        // nothing. The digest area must still hold the digest of "a", golden[1].
        module.hash_folded(as_bytes("abc"), 3);
        EXPECT_EQ(to_hex(digest_area, module.digestSize), expected_digest(golden[1], module))
            << module.name << ": hash_folded touched the digest area";

        module.hash_index("abc");
        EXPECT_EQ(to_hex(digest_area, module.digestSize), expected_digest(golden[2], module))
            << module.name << ": hash_index left another digest";

        // The same address must come back at each call. The hash_folded call on the next line also
        // writes the fold of "a" over that of "abc", which the last check relies on.
        EXPECT_EQ(module.hash_digest(as_bytes("a"), 1), digest_area) << module.name;
        EXPECT_EQ(module.hash_folded(as_bytes("a"), 1), folded_area) << module.name;
        EXPECT_EQ(to_hex(folded_area, 8), folded_a) << module.name;
    }
}

} // namespace
