// A text, plain or secret: both kinds read, cut and refuse alike, and a
// secret text stays in its one buffer when it is moved.
#include "base/field_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// Runs the same edits on a plain and a secret FieldText and expects the same text from both. Each
// Kind pairs a name for failure messages with a function that makes an empty text, so the loops
// get a fresh object for each kind. The kinds differ in two ways here: a secret refuses what
// exceeds SecretBuffer::capacity, and its bytes keep their address when it is moved.
struct Kind {
    const char *name;
    base::FieldText (*make)();
};

const Kind kinds[] = {
    {"plain", [] { return base::FieldText(); }},
    {"secret", base::FieldText::secret},
};

TEST(FieldText, CutsKeepWholeCharactersInEitherKind) {
    struct Case {
        const char *what;
        std::string text;
        std::size_t limit;
        std::string kept;
    };
    // With limit 3, "ab" and a two-byte character would be split after the first of its bytes, so
    // the cut falls back to 2. Bytes that are not UTF-8 have no such boundaries and are cut
    // exactly at the limit.
    const Case cases[] = {
        {"shorter than the limit", "abc", 5, "abc"},
        {"exactly the limit", "abc", 3, "abc"},
        {"one over", "abcd", 3, "abc"},
        {"to nothing", "abc", 0, ""},
        {"the limit inside a two-byte character", "ab\xC3\xA4", 3, "ab"},
        {"the limit after it", "ab\xC3\xA4x", 4, "ab\xC3\xA4"},
        {"inside a four-byte character", "\xF0\x9F\x94\x91k", 3, ""},
        {"bytes that are not UTF-8: cut as bytes", "a\xFF\xFE\xFD", 2, "a\xFF"},
    };
    for (const Kind &kind : kinds) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            base::FieldText text = kind.make();
            ASSERT_TRUE(text.assign(c.text));
            // cutTo reports whether the text got shorter, so a text exactly at the limit gives
            // false.
            EXPECT_EQ(text.cutTo(c.limit), c.kept.size() < c.text.size()) << "whether it cut";
            EXPECT_EQ(text.view(), c.kept);
            EXPECT_EQ(std::strlen(text.c_str()), c.kept.size()) << "terminated where it ends";
        }
    }
}

TEST(FieldText, EditsReadAlikeInEitherKindAndOnlyASecretHasALimit) {
    // As long as a secret can be, so a single further byte must be refused.
    const std::string full(base::SecretBuffer::capacity, 's');
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        base::FieldText text = kind.make();
        EXPECT_EQ(text.isSecret(), std::string(kind.name) == "secret");
        EXPECT_STREQ(text.c_str(), "");
        ASSERT_TRUE(text.assign("6 seed"));
        ASSERT_TRUE(text.append(" and more"));
        EXPECT_EQ(text.view(), "6 seed and more");
        EXPECT_STREQ(text.c_str(), "6 seed and more");
        ASSERT_TRUE(text.assign("short"));
        EXPECT_STREQ(text.c_str(), "short") << "nothing of the longer text left behind";
        text.clear();
        EXPECT_EQ(text.view(), "");

        ASSERT_TRUE(text.assign(full));
        EXPECT_EQ(text.append("x"), !text.isSecret()) << "past the secret buffer's capacity";
        EXPECT_EQ(text.assign(full + "x"), !text.isSecret());
        // A plain text ends one byte longer after either edit, while the secret still holds the
        // full text from before both.
        EXPECT_EQ(text.size(), text.isSecret() ? full.size() : full.size() + 1)
            << "a refused edit changes nothing";
    }
}

TEST(FieldText, MovingASecretTakesItsBufferAlong) {
    base::FieldText first = base::FieldText::secret();
    ASSERT_TRUE(first.assign("pass phrase"));
    // Compared below as an address, not as text: a copy with the same contents would fail.
    const char *bytes = first.c_str();

    base::FieldText second = std::move(first);
    EXPECT_TRUE(second.isSecret());
    EXPECT_EQ(second.c_str(), bytes) << "the text was copied, not moved";

    // Starts out plain, to show that move assignment carries over the kind as well as the text.
    base::FieldText third;
    ASSERT_TRUE(third.assign("a plain text"));
    third = std::move(second);
    EXPECT_TRUE(third.isSecret());
    EXPECT_EQ(third.c_str(), bytes);
    EXPECT_EQ(third.view(), "pass phrase");
}

} // namespace
