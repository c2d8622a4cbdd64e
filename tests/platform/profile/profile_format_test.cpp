// The profile file format: the writer's exact output, the tolerant reader,
// and the profile's set rules.

#include "platform/profile/profile_format.h"
#include "profile_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::profile::Application;
using platform::profile::format_profile;
using platform::profile::parse_profile;
using platform::profile::Profile;
using profile_test::hex;

using namespace std::string_literals;

// Tests the profile format in memory, with no file on disk: profiles come from set() or
// parse_profile(), go through format_profile() and are parsed again. The two writer tables hold
// each result against the exact bytes expected, the size that fileSize() gives and the profile it
// was written from. The reader has a table of its own, and after the tables come all 256 byte
// values and the rules of set(). describe() serves the reader's failure messages, one line for a
// section and one for each entry.
std::string describe(const std::vector<Application> &applications) {
    std::string out;
    for (const Application &application : applications) {
        out += "  [" + hex(application.name) + "]\n";
        for (const auto &entry : application.entries) {
            out += "    " + hex(entry.key) + "= " + hex(entry.value) + "\n";
        }
    }
    // An empty profile would otherwise print nothing, which in a failure message looks like a lost
    // part. An application without entries still prints its name, so the two can be told apart.
    return out.empty() ? "  (nothing)\n" : out;
}

// Each case sets one value in an empty profile, so the expected file is one section line and one
// key line. The exact text is compared because a round trip alone would also pass if writer and
// reader drifted together.
TEST(ProfileFormat, WriterOutput) {
    struct Case {
        const char *what;
        // The literals carry the s suffix wherever a zero byte matters. Built from a plain
        // literal, "ab\0" would stop at the zero, hold two bytes and be written as data:6162
        // instead of text:ab.
        std::string app;
        std::string key;
        std::string value;
        std::string file;
    };
    // The value's bytes alone choose the form: a value that ends in a zero and has no other is a
    // text, written without that zero, and anything else is data in hex. So ab and a zero give
    // text:ab, while two zeros give data:0000. A lone zero and no bytes at all are different
    // values, hence text: for the one and data: for the other.
    const Case cases[] = {
        {"a text", "A", "k", "5 abc\0"s, "[A]\nk=text:5 abc\n"},
        {"the empty text", "A", "k", "\0"s, "[A]\nk=text:\n"},
        {"data", "A", "k", "\x01\0\0\xff"s, "[A]\nk=data:010000ff\n"},
        {"no bytes", "A", "k", "", "[A]\nk=data:\n"},
        {"data ending in its only zero reads as a text", "A", "k", "ab\0"s, "[A]\nk=text:ab\n"},
        {"two zeros are data", "A", "k", "\0\0"s, "[A]\nk=data:0000\n"},
        {"a zero inside makes data", "A", "k", "a\0b\0"s, "[A]\nk=data:61006200\n"},
        {"escapes in a text", "A", "k", "\\\n\r\t\x01\x7f\x80\xff []=~\0"s,
         "[A]\nk=text:\\\\\\n\\r\\t\\x01\\x7f\\x80\\xff []=~\n"},
        {"escapes in names, '[' ']' '=' included", "[a]=\\", "[k]=\n", "\0"s,
         "[\\x5ba\\x5d\\x3d\\\\]\n\\x5bk\\x5d\\x3d\\n=text:\n"},
        {"a space at a name's edge is escaped, inside it is not", " a b ", " ", "\0"s,
         "[\\x20a b\\x20]\n\\x20=text:\n"},
    };
    for (const Case &c : cases) {
        Profile profile;
        // Without the value the checks below would fail for a reason that has nothing to do with
        // the writer, so a refused set ends the test here.
        ASSERT_EQ(profile.set(c.app, c.key, c.value), Profile::SetResult::changed) << c.what;
        const std::string file = format_profile(profile);
        EXPECT_EQ(file, c.file) << c.what << "\n  written:  " << hex(file)
                                << "\n  expected: " << hex(c.file);
        // The size must agree with the writer to the byte, since set() refuses by size. [A] with
        // k=text:ab is 4 + 10 = 14 bytes, line ends included, and an escape counts as written, so
        // 0x01 in a text takes four.
        EXPECT_EQ(profile.fileSize(), file.size()) << c.what;
        EXPECT_EQ(parse_profile(file), profile) << c.what << ": does not read back";
    }
}

// parse_profile() reports no errors: it drops a line it cannot use and goes on with the next. The
// whole list of applications is compared, which shows both what was kept and that nothing of a bad
// line came through.
TEST(ProfileFormat, ReaderIsTolerant) {
    struct Case {
        const char *what;
        std::string file;
        // Order counts in this comparison, and a repeated name keeps its first place. With k, j
        // and k again, the entry k holds the later value 03 but still stands before j.
        std::vector<Application> expected;
    };
    // A section line that cannot be read also ends the section before it: j under [B is lost, not
    // given to A, and reading resumes at [C]. A good section line makes an application even if no
    // key under it can be read, hence the rows with A and no entries. A value is taken whole or
    // not at all, so the three digits of data:012 give no entry rather than one byte.
    const Case cases[] = {
        {"empty file", "", {}},
        {"as written",
         "[A]\nk=text:v\nd=data:0102\n",
         {{"A", {{"k", "v\0"s}, {"d", "\x01\x02"s}}}}},
        {"CR-LF line ends", "[A]\r\nk=text:v\r\nd=data:\r\n", {{"A", {{"k", "v\0"s}, {"d", ""}}}}},
        {"last line without a line end", "[A]\nk=text:v", {{"A", {{"k", "v\0"s}}}}},
        {"a raw CR inside a line is a byte", "[A]\nk=text:x\ry\r\n", {{"A", {{"k", "x\ry\0"s}}}}},
        {"blank and comment lines",
         "\n; note\n# note\n[A]\n\nk=text:v\n",
         {{"A", {{"k", "v\0"s}}}}},
        {"a byte-order mark before the first line",
         "\xef\xbb\xbf[A]\nk=text:v\n",
         {{"A", {{"k", "v\0"s}}}}},
        {"a byte-order mark elsewhere is a name's bytes",
         "[A]\n\xef\xbb\xbfk=text:v\n",
         {{"A", {{"\xef\xbb\xbfk", "v\0"s}}}}},
        {"blanks before, inside and after the brackets",
         " \t[ \tA B\t ]\t \nk=text:v\n",
         {{"A B", {{"k", "v\0"s}}}}},
        {"blanks around a key and its '='",
         "[A]\n \tk j \t= \tdata:01\n",
         {{"A", {{"k j", "\x01"s}}}}},
        {"blanks inside a value are the value's",
         "[A]\nk = text: v\t \nj = data: 01\n",
         {{"A", {{"k", " v\t \0"s}}}}},
        {"an escaped blank at a name's edge is the name's",
         "[\\x20A]\n\\x20k\\x20=text:v\n",
         {{" A", {{" k ", "v\0"s}}}}},
        {"a section name of blanks only", "[ \t ]\nk=text:v\n", {}},
        {"a key of blanks only", "[A]\n \t=text:v\n", {{"A", {}}}},
        {"key line before any section", "k=text:v\n[A]\nj=text:w\n", {{"A", {{"j", "w\0"s}}}}},
        {"bad section line hides the keys under it",
         "[A]\nk=text:1\n[B\nj=text:2\n[C]\ni=text:3\n",
         {{"A", {{"k", "1\0"s}}}, {"C", {{"i", "3\0"s}}}}},
        {"empty section name", "[]\nk=text:1\n", {}},
        {"text after the closing bracket", "[A] x\nk=text:1\n", {}},
        {"section name with a zero escape", "[A\\x00]\nk=text:1\n", {}},
        {"line without '='", "[A]\nkey\nk=text:1\n", {{"A", {{"k", "1\0"s}}}}},
        {"empty key", "[A]\n=text:1\n", {{"A", {}}}},
        {"unknown kind of value", "[A]\nk=str:1\nj=TEXT:1\ni=text\n", {{"A", {}}}},
        {"odd number of hex digits", "[A]\nk=data:012\n", {{"A", {}}}},
        {"not a hex digit", "[A]\nk=data:0g\nj=data: 01\n", {{"A", {}}}},
        {"hex digits in either case", "[A]\nk=data:aBcD\n", {{"A", {{"k", "\xab\xcd"s}}}}},
        {"every escape",
         "[A]\nk=text:\\\\ \\n \\r \\t \\x41\\x7e\\xFF\n",
         {{"A", {{"k", "\\ \n \r \t A~\xff\0"s}}}}},
        {"escape cut at the end", "[A]\nk=text:ab\\\nj=text:\\x4\ni=text:\\x\n", {{"A", {}}}},
        {"unknown escape", "[A]\nk=text:\\q\nj=text:\\0\n", {{"A", {}}}},
        {"a zero escape in a text", "[A]\nk=text:a\\x00b\n", {{"A", {}}}},
        {"a raw zero byte", "[A]\nk=text:a\0b\nj\0=text:c\n"s, {{"A", {}}}},
        {"raw bytes that the writer escapes are read as themselves",
         "[a[b]c]\nk[1]=text:caf\xc3\xa9 \t=x\n\x01\x80=data:00\n",
         {{"a[b]c", {{"k[1]", "caf\xc3\xa9 \t=x\0"s}, {"\x01\x80", "\0"s}}}}},
        {"the first '=' ends the key", "[A]\nk=text:a=b\n", {{"A", {{"k", "a=b\0"s}}}}},
        {"an escaped '=' is part of the key", "[A]\nk\\x3dj=text:v\n", {{"A", {{"k=j", "v\0"s}}}}},
        {"a later line replaces the value and keeps the place",
         "[A]\nk=text:1\nj=text:2\nk=data:03\n",
         {{"A", {{"k", "\x03"s}, {"j", "2\0"s}}}}},
        {"a second section of a name adds to the first",
         "[A]\nk=text:1\n[B]\ni=text:2\n[A]\nj=text:3\n",
         {{"A", {{"k", "1\0"s}, {"j", "3\0"s}}}, {"B", {{"i", "2\0"s}}}}},
        {"truncated in a value", "[VORLIX]\nHashAlg=data:0100000", {{"VORLIX", {}}}},
        {"truncated in a section line",
         "[VORLIX]\nHashAlg=data:01000000\n[VORL",
         {{"VORLIX", {{"HashAlg", "\x01\0\0\0"s}}}}},
        {"binary garbage",
         "\x00\xff\xfe[\x80]\n\x01=data:\n[\n]\n[[]\n=\n\xff\xff\xff"s,
         {{"[", {}}}},
    };
    for (const Case &c : cases) {
        const Profile profile = parse_profile(c.file);
        EXPECT_EQ(profile.applications(), c.expected)
            << c.what << "\n  file: " << hex(c.file) << "\n  read:\n"
            << describe(profile.applications()) << "  expected:\n"
            << describe(c.expected);
    }
}

// A profile that was parsed carries the text it came from into format_profile(). The cases fix
// where a change lands and that the lines around it, down to blanks and line ends, stay as they
// were.
TEST(ProfileFormat, WriterKeepsWhatItDidNotWrite) {
    struct Set {
        std::string app;
        std::string key;
        std::string value;
    };
    struct Case {
        const char *what;
        std::string file;
        // Applied in this order, which is also the order in which new keys of an application are
        // written: x, then y. A key that has a line already is written there whatever the order,
        // as in the row that sets d, b and a.
        std::vector<Set> sets;
        std::string written;
    };
    // One text with the things the reader passes over: a comment, a key before any section, a
    // value of no known kind, garbage, a bad section and a last line without a line end. It mixes
    // CR-LF and LF, so a writer that put one kind of line end everywhere would be caught.
    const std::string untouched = "\xef\xbb\xbf; comment\r\n"
                                  "orphan=text:before any section\r\n"
                                  " [A] \r\n"
                                  "key=plain\r\n"
                                  "\x01\xff garbage\r\n"
                                  "k = data:AbCd\r\n"
                                  "[B\n"
                                  "hidden=text:under a bad section\n"
                                  "no line end";
    // If a line of the key could be read, the last such line takes the new value. If none could,
    // the key's last line does: after data:z and data:zz the first stays and the second becomes
    // text:2. A key without a line goes after the last key of its application, or after a later
    // section line of the same name, and a new application goes to the end.
    const Case cases[] = {
        {"nothing set: the text as read", untouched, {}, untouched},
        {"a value set on its line; blanks, CR-LF and the lines around kept",
         untouched,
         {{"A", "k", "\x01"}},
         "\xef\xbb\xbf; comment\r\norphan=text:before any section\r\n [A] \r\nkey=plain\r\n"
         "\x01\xff garbage\r\nk = data:01\r\n[B\nhidden=text:under a bad section\nno line end"},
        {"a value read in another form is written in the writer's",
         "[A]\nk=text:caf\xc3\xa9\\x41\n",
         {{"A", "k", "caf\xc3\xa9!\0"s}},
         "[A]\nk=text:caf\\xc3\\xa9!\n"},
        {"the same value set: the line as read",
         "[A]\nk=data:FF\n",
         {{"A", "k", "\xff"}},
         "[A]\nk=data:FF\n"},
        {"the later line of a key is the one set",
         "[A]\nk=text:1\nk=text:2\n",
         {{"A", "k", "3\0"s}},
         "[A]\nk=text:1\nk=text:3\n"},
        {"a new key after its application's last key, before what follows",
         "[A]\nk=text:1\n\n; about B\n[B]\ni=text:2\n",
         {{"A", "j", "v\0"s}},
         "[A]\nk=text:1\nj=text:v\n\n; about B\n[B]\ni=text:2\n"},
        {"a new key after the later section of its application",
         "[A]\nk=text:1\n[B]\n[A]\n; c\n",
         {{"A", "j", "v\0"s}},
         "[A]\nk=text:1\n[B]\n[A]\nj=text:v\n; c\n"},
        {"new keys of a section without keys follow its section line, in order",
         "[A]\n; no keys yet\n",
         {{"A", "x", "1\0"s}, {"A", "y", "2\0"s}},
         "[A]\nx=text:1\ny=text:2\n; no keys yet\n"},
        {"a last line without a line end gets one before a new key",
         "[A]\nk=text:1",
         {{"A", "k", "2\0"s}, {"A", "j", "v\0"s}},
         "[A]\nk=text:2\nj=text:v\n"},
        {"a value set on a last line without a line end",
         "[A]\nk=text:1\r",
         {{"A", "k", "2\0"s}},
         "[A]\nk=text:2\r"},
        {"a new application at the end, after a line without a line end",
         "[A]\nk=text:1\n; end",
         {{"B", "j", "v\0"s}, {"A", "i", ""}},
         "[A]\nk=text:1\ni=data:\n; end\n[B]\nj=text:v\n"},
        {"a byte-order mark alone, then a new application",
         "\xef\xbb\xbf",
         {{"A", "k", "v\0"s}},
         "\xef\xbb\xbf[A]\nk=text:v\n"},
        {"a bad section's name starts a section of its own",
         "[A\nk=text:1\n",
         {{"A", "k", "2\0"s}},
         "[A\nk=text:1\n[A]\nk=text:2\n"},
        // A key's line whose value does not parse is where its value goes.
        {"a value that did not parse is replaced on its line, blanks and CR-LF kept",
         "[A]\r\nPOINT = data:zz \r\nk=text:1\r\n",
         {{"A", "POINT", "\x64\0\0\0\x64\0\0\0"s}},
         "[A]\r\nPOINT = data:6400000064000000\r\nk=text:1\r\n"},
        {"values that did not parse, set in the other order, each on its own line",
         "[A]\na=data:0\nb=text:\\q\nc=text:3\nd=str:4",
         {{"A", "d", "4\0"s}, {"A", "b", "2\0"s}, {"A", "a", "1\0"s}},
         "[A]\na=text:1\nb=text:2\nc=text:3\nd=text:4"},
        {"of several lines that did not parse, the last is the key's",
         "[A]\nk=data:z\nj=text:1\nk=data:zz\n",
         {{"A", "k", "2\0"s}},
         "[A]\nk=data:z\nj=text:1\nk=text:2\n"},
        {"a line that did not parse after one that did stays as it is",
         "[A]\nk=text:1\nk=data:zz\n",
         {{"A", "k", "2\0"s}},
         "[A]\nk=text:2\nk=data:zz\n"},
        {"a line that did not parse before one that did stays as it is",
         "[A]\nk=data:zz\nk=text:1\n",
         {{"A", "k", "2\0"s}},
         "[A]\nk=data:zz\nk=text:2\n"},
        {"the key's line in the first of two sections of its application",
         "[A]\nk=data:zz\n[B]\n[A]\nj=text:1\n",
         {{"A", "j", "2\0"s}, {"A", "k", "3\0"s}, {"A", "i", "4\0"s}},
         "[A]\nk=text:3\n[B]\n[A]\nj=text:2\ni=text:4\n"},
        {"a key line under a bad section is not the key's",
         "[A\nk=data:zz\n",
         {{"A", "k", "1\0"s}},
         "[A\nk=data:zz\n[A]\nk=text:1\n"},
    };
    for (const Case &c : cases) {
        Profile profile = parse_profile(c.file);
        for (const Set &set : c.sets) {
            // Only a refusal is wrong here. Setting the bytes a key already holds gives
            // SetResult::unchanged, as in the row where data:FF must stay and not turn into
            // data:ff.
            ASSERT_NE(profile.set(set.app, set.key, set.value), Profile::SetResult::refused)
                << c.what;
        }
        const std::string file = format_profile(profile);
        EXPECT_EQ(file, c.written) << c.what << "\n  written:  " << hex(file, 200)
                                   << "\n  expected: " << hex(c.written, 200);
        // The kept text counts too, and so does a line end added before a new key: the 12 bytes of
        // [A] and k=text:1 without a line end become 12 + 1 + 9 = 22 once j=text:v follows.
        EXPECT_EQ(profile.fileSize(), file.size()) << c.what;
        // A line that does not parse stays in the file and must not hide the value that was set:
        // k=text:2 followed by k=data:zz has to read as 2.
        EXPECT_EQ(parse_profile(file), profile) << c.what << ": does not read back";
    }
}

TEST(ProfileFormat, EveryByteRoundTripsAloneAsTextAndAsData) {
    // The counter is an int because a char cannot reach 256, and the loop would never end.
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // For the 255 bytes other than zero, none of these ends in a zero, so they are written as
        // data: 0x0a alone gives data:0a.
        std::vector<std::string> values = {std::string(1, byte), std::string(2, byte),
                                           "<"s + byte + ">"};
        // The zero at the end sends the byte through the text form and its escapes. For byte 0
        // this would be the two zeros already in the list.
        if (b != 0) {
            values.push_back(std::string(1, byte) + '\0');
        }
        for (const std::string &value : values) {
            Profile profile;
            // The byte in both names too, unless it is the zero that ends a name.
            const std::string name = b == 0 ? "n" : "n"s + byte;
            // The byte stands last in both names, where a blank needs its escape: n and a space
            // are written n\x20, as the reader would cut off a plain blank there.
            ASSERT_EQ(profile.set(name, name, value), Profile::SetResult::changed);
            const std::string file = format_profile(profile);
            const Profile read = parse_profile(file);
            const auto *found = read.find(name, name);
            // find() gives a null pointer for a key that is not there, so the test must end before
            // the pointer is used.
            ASSERT_NE(found, nullptr) << "byte " << b << ", file: " << hex(file);
            EXPECT_EQ(*found, value) << "byte " << b << "\n  read:    " << hex(*found)
                                     << "\n  written: " << hex(value) << "\n  file: " << hex(file);
        }
    }
}

// One profile goes through the whole chain of sets, so the order of the calls matters: the sizes
// expected further down hold only for what the earlier calls left.
TEST(ProfileFormat, SetRules) {
    Profile profile;
    // A name needs at least one byte and may hold no zero. The reader drops lines that break
    // either rule, so such a name could be written but never read back.
    EXPECT_EQ(profile.set("", "k", "v"), Profile::SetResult::refused) << "empty application";
    EXPECT_EQ(profile.set("A", "", "v"), Profile::SetResult::refused) << "empty key";
    EXPECT_EQ(profile.set("A\0B"s, "k", "v"), Profile::SetResult::refused) << "zero in a name";
    EXPECT_EQ(profile.set("A", "k\0"s, "v"), Profile::SetResult::refused) << "zero in a key";
    EXPECT_EQ(profile, Profile()) << "refused sets change nothing";

    EXPECT_EQ(profile.set("A", "k", "v"), Profile::SetResult::changed);
    EXPECT_EQ(profile.set("A", "k", "v"), Profile::SetResult::unchanged) << "same bytes";
    // The ending zero is part of the value: v alone is written data:76, v with a zero text:v.
    EXPECT_EQ(profile.set("A", "k", "v\0"s), Profile::SetResult::changed) << "one byte more";

    // "[A]\n" + "k=text:v\n" = 13 bytes; "j=data:\n" needs 8 more.
    ASSERT_EQ(profile.fileSize(), 13u);
    // Kept to show that a refusal leaves nothing half done, such as an application added for a key
    // that then did not fit.
    const Profile before = profile;
    EXPECT_EQ(profile.set("A", "j", "", 20), Profile::SetResult::refused) << "one byte over";
    // The last argument limits the size of the whole file after the set. The longer line takes 14
    // bytes in place of 9, which makes 18.
    EXPECT_EQ(profile.set("A", "k", "longer\0"s, 13), Profile::SetResult::refused);
    // A new application pays for its section line as well: 13 + 4 + 8 = 25.
    EXPECT_EQ(profile.set("B", "k", "", 13), Profile::SetResult::refused) << "new application";
    EXPECT_EQ(profile, before);
    EXPECT_EQ(profile.fileSize(), 13u);
    EXPECT_EQ(profile.set("A", "j", "", 21), Profile::SetResult::changed) << "exactly at the limit";
    EXPECT_EQ(profile.fileSize(), 21u);
    // The file is at its limit already, but the size after the change is what counts: k=text: is
    // one byte shorter than k=text:v, which leaves 20.
    EXPECT_EQ(profile.set("A", "k", "\0"s, 21), Profile::SetResult::changed) << "a shrinking value";
    EXPECT_EQ(profile.fileSize(), format_profile(profile).size());
}

} // namespace
