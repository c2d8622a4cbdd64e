// What Fetch finds in another program's text: which line decides, what of
// it is the challenge, and the passphrases it must not take for one.
#include "engine/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = FoundChallenge::Kind;

// Two shapes count as a passphrase: six dictionary words in any case, or sixteen hex digits
// however blanks group them. Each may follow its own label, "word:" or "hex:". The false rows miss
// one condition at a time, such as one word or one digit too few or too many.
TEST(ClipboardText, PassphrasesInEveryFormGeneratorsWrite) {
    const struct {
        const char *name;
        const char *line;
        bool passphrase;
    } cases[] = {
        {"six words", "BAIL TUFT BITS GANG CHEF THY", true},
        {"in lower case, white space around", "\t bail tuft bits gang chef thy \r", true},
        {"words of one to three letters", "A AD ADD NE RISE MART", true},
        {"after word:", "word:BAIL TUFT BITS GANG CHEF THY", true},
        {"after Word: and a blank", "Word: BAIL TUFT BITS GANG CHEF THY", true},
        {"hex in four groups", "50FE 1962 C496 5880", true},
        {"hex in one run, lower case", "50fe1962c4965880", true},
        {"hex in pairs", "50 FE 19 62 C4 96 58 80", true},
        {"after hex:", "hex:50FE 1962 C496 5880", true},
        {"five words", "BAIL TUFT BITS GANG CHEF", false},
        {"seven words", "BAIL TUFT BITS GANG CHEF THY A", false},
        {"a word not in the dictionary", "BAIL TUFT BITS GANG CHEF ZZZZ", false},
        {"a word of five letters", "BAILS TUFT BITS GANG CHEF THY", false},
        {"fifteen hex digits", "50FE 1962 C496 588", false},
        {"seventeen", "50FE 1962 C496 5880 1", false},
        {"a letter beyond F", "50FE 1962 C496 588G", false},
        {"a challenge", "499 ke1234", false},
        {"a server's challenge", "otp-md5 499 ke1234", false},
        {"nothing", "", false},
        {"word: alone", "word:", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(is_passphrase(c.line), c.passphrase) << c.name;
    }
}

TEST(ClipboardText, TheFirstServersLineElseTheFirstPlainOneDecides) {
    const struct {
        const char *name;
        std::string text;
        Kind kind;
        // For a passphrase row this is the passphrase itself, without the white space around it.
        std::string challenge; // what offset and length give
        // Counted from 1, with 0 when nothing is found. CR LF ends one line, not two, and a CR
        // alone ends one as well.
        std::size_t line;
    } cases[] = {
        {"one plain line", "499 ke1234", Kind::challenge, "499 ke1234", 1},
        {"white space around it", "  499 ke1234 \r\n", Kind::challenge, "499 ke1234", 1},
        {"a server's line from its otp-", "Response to otp-md5 99 TeSt ext\n", Kind::challenge,
         "otp-md5 99 TeSt ext", 1},
        {"in brackets", "Password [ otp-sha1 5 x ]:", Kind::challenge, "otp-sha1 5 x ]:", 1},
        {"the server's line first", "99 test\r\n\r\notp-md4 5 x", Kind::challenge, "otp-md4 5 x",
         3},
        {"CR alone ends a line", "a\rb\r7 seed", Kind::challenge, "7 seed", 3},
        {"the first of two servers' lines", "otp-md5 1 a\notp-md5 2 b", Kind::challenge,
         "otp-md5 1 a", 1},
        {"an otp- that does not parse", "otp-md5 x\n5 y", Kind::challenge, "5 y", 2},
        {"an otp- inside a word", "xotp-md5 5 x", Kind::none, "", 0},
        {"a passphrase first", "50FE 1962 C496 5880\r\n5 y", Kind::passphrase,
         "50FE 1962 C496 5880", 1},
        {"a plain line first", "5 y\nBAIL TUFT BITS GANG CHEF THY", Kind::challenge, "5 y", 1},
        {"words after noise", "Your answer:\n BAIL TUFT BITS GANG CHEF THY", Kind::passphrase,
         "BAIL TUFT BITS GANG CHEF THY", 2},
        {"nothing of either", "login: alice\nPassword:", Kind::none, "", 0},
        {"empty", "", Kind::none, "", 0},
    };
    for (const auto &c : cases) {
        const FoundChallenge found = find_challenge(c.text);
        EXPECT_EQ(found.kind, c.kind) << c.name;
        EXPECT_EQ(found.line, c.line) << c.name;
        // With nothing found there is no stretch of text to compare, so offset and length are not
        // looked at.
        if (found.kind != Kind::none) {
            // Fatal, because substr throws when the offset lies beyond the end of the text.
            ASSERT_LE(found.offset + found.length, c.text.size()) << c.name;
            // In "Response to otp-md5 99 TeSt ext\n" the offset is 12 and the length 19, which
            // leaves out the line end.
            EXPECT_EQ(c.text.substr(found.offset, found.length), c.challenge) << c.name;
        }
    }
}

} // namespace
