// The clipboard transfer over the headless backend's in-memory clipboard.
#include "settings/clipboard.h"

#include "globals/globals.h"
#include "platform/api/pmwin.h"
#include "platform/backends/headless/headless.h"
#include "platform/window/shared_memory_testing.h"
#include "settings/otp_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

// Bytes shown with their escapes, so that a stray CR or LF is visible.
std::string shown(const std::optional<std::string> &text) {
    // Keeps a clipboard without text apart from one that holds an empty text: the first gives (no
    // text), the second a pair of quotes with nothing between them.
    if (!text) {
        return "(no text)";
    }
    std::string out = "\"";
    for (char c : *text) {
        // Only CR and LF are escaped; a tab or a byte above 0x7F goes through as it is.
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return out + "\"";
}

// Neither clipboard_copy nor clipboard_fetch is handed an anchor block or settings, so the fixture
// sets the globals appAnchor and appSettings for the length of each test. The fixture owns the
// settings object; the global is a plain pointer to it.
class ClipboardTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Made before the anchor exists, the settings object cannot open
        // its profile, so no test touches one.
        ASSERT_EQ(appAnchor, NULLHANDLE);
        settings = std::make_unique<OtpSettings>();
        appSettings = settings.get();
        desktop.reset();
        appAnchor = WinInitialize(0);
        ASSERT_NE(appAnchor, NULLHANDLE);
    }
    void TearDown() override {
        WinTerminate(appAnchor);
        // Has to go back to NULLHANDLE, since the next SetUp asserts that before it makes its
        // settings object.
        appAnchor = NULLHANDLE;
        desktop.reset();
        // Cleared before the object is destroyed, so that the global never points at a dead one.
        appSettings = nullptr;
        settings.reset();
    }

    platform::HeadlessBackend &desktop = platform::headless();
    std::unique_ptr<OtpSettings> settings;
};

// Choice 1 adds a CR and 2 an LF; 0 and the values tried beyond 2 add nothing and are no error, as
// the copy still returns 1.
TEST_F(ClipboardTransferTest, CopyAppendsTheChosenLineEnd) {
    struct Case {
        const char *name;
        std::uint32_t appendStr;
        const char *expected;
    };
    const Case cases[] = {
        {"nothing appended", 0, "FULL PEW DOWN ONCE MORT ARC"},
        {"one carriage return", 1, "FULL PEW DOWN ONCE MORT ARC\r"},
        {"one line feed", 2, "FULL PEW DOWN ONCE MORT ARC\n"},
        {"unknown choice appends nothing", 3, "FULL PEW DOWN ONCE MORT ARC"},
        {"largest choice appends nothing", 0xFFFFFFFFu, "FULL PEW DOWN ONCE MORT ARC"},
    };
    for (const Case &c : cases) {
        // Laid down anew for each row, so that a copy that did nothing would show up as "earlier
        // text" and not pass on the result of the row before.
        desktop.setClipboardText("earlier text");
        settings->setAppendStr(c.appendStr);
        EXPECT_EQ(clipboard_copy("FULL PEW DOWN ONCE MORT ARC"), 1) << c.name;
        EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string(c.expected))) << c.name;
        EXPECT_FALSE(desktop.clipboardIsOpen()) << c.name << ": left open";
    }
}

TEST_F(ClipboardTransferTest, CopyReplacesWhateverTheClipboardHeld) {
    // Begins with a format that is not text: a copy that merely added its text would leave this
    // one standing beside it.
    desktop.setClipboardOtherFormat();
    settings->setAppendStr(2);
    EXPECT_EQ(clipboard_copy("8706 6DD9 644B F206"), 1);
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string("8706 6DD9 644B F206\n")));
    EXPECT_FALSE(desktop.clipboardHoldsOtherFormat());
}

// An empty passphrase still empties the clipboard and leaves an empty text.
TEST_F(ClipboardTransferTest, CopyOfTheEmptyText) {
    // No line end is chosen in this test, so the empty result also relies on new settings
    // appending nothing.
    desktop.setClipboardText("earlier text");
    EXPECT_EQ(clipboard_copy(""), 1);
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string()));
}

// The longest text of the output field with its line end.
TEST_F(ClipboardTransferTest, CopyOfAFullFieldWithItsLineEnd) {
    settings->setAppendStr(1);
    // 127 characters and the CR make 128, and all of them must arrive: the limit that a fetch has
    // from its buffer does not apply to the copy.
    const std::string text(127, 'w');
    EXPECT_EQ(clipboard_copy(text.c_str()), 1);
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(text + "\r"));
}

// The copy carries the hint that keeps clipboard managers from storing it.
TEST_F(ClipboardTransferTest, CopyCarriesThePasswordHint) {
    settings->setAppendStr(2);
    ASSERT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 1);
    EXPECT_EQ(shown(desktop.clipboardContents()),
              shown(std::string("ROME MUG FRED SCAN LIVE LACE\n")));
    // The hint is a separate format beside the text, so the text itself is unchanged by it.
    EXPECT_EQ(desktop.clipboardData("x-kde-passwordManagerHint"), std::string("secret"));

    // Another program's copy comes without it.
    desktop.setClipboardText("99 ke1234");
    // nullopt means that the format is gone, not that it is there with an empty value.
    EXPECT_EQ(desktop.clipboardData("x-kde-passwordManagerHint"), std::nullopt);
}

// Without its hint's block the passphrase is not copied at all, and its own
// block goes back.
TEST_F(ClipboardTransferTest, FailedHintAllocationLeavesTheClipboardAsItWas) {
    desktop.setClipboardText("kept text");
    // Blocks may be alive before the copy, so the test compares with this count and not with zero.
    const std::size_t blocks = platform::shared_memory::live_blocks();
    // Lets one allocation through and fails the one after it: the text gets its block, the hint
    // does not.
    platform::shared_memory::fail_allocation_after(1);
    EXPECT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 0);
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string("kept text")));
    // An equal count shows that the text's block, which had already been allocated, was freed
    // again.
    EXPECT_EQ(platform::shared_memory::live_blocks(), blocks);
    EXPECT_FALSE(desktop.clipboardIsOpen());
}

// Without its block the copy fails and the clipboard keeps what it had.
TEST_F(ClipboardTransferTest, FailedAllocationLeavesTheClipboardAsItWas) {
    desktop.setClipboardText("kept text\r\n");
    const std::size_t blocks = platform::shared_memory::live_blocks();
    // Here the very first allocation fails, the one for the text, so no block exists that would
    // have to be given back.
    desktop.failNextSharedAllocation();
    EXPECT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 0);
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string("kept text\r\n")));
    EXPECT_FALSE(desktop.clipboardIsOpen());
    EXPECT_EQ(platform::shared_memory::live_blocks(), blocks);

    // The same failure once more over a format that is not text, which must survive as well.
    desktop.setClipboardOtherFormat();
    desktop.failNextSharedAllocation();
    EXPECT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 0);
    EXPECT_TRUE(desktop.clipboardHoldsOtherFormat()) << "other format lost";

    // The failure is used up by a single allocation, so it has to be requested before each copy
    // that should fail. This success also shows that the two zeros above came from it.
    EXPECT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 1) << "only the next one fails";
}

// Once the block exists the copy reports 1, whatever the clipboard calls
// gave; a clipboard that refuses to open keeps its text.
TEST_F(ClipboardTransferTest, CopyToARefusingClipboard) {
    desktop.setClipboardText("kept text");
    desktop.refuseClipboard();
    EXPECT_EQ(clipboard_copy("ROME MUG FRED SCAN LIVE LACE"), 1);
    // Read straight from the backend and not through the clipboard calls, so the contents can be
    // checked even while opening is refused.
    EXPECT_EQ(shown(desktop.clipboardContents()), shown(std::string("kept text")));
    EXPECT_FALSE(desktop.clipboardIsOpen());
}

// Repeats a piece of several bytes, which the std::string constructor cannot do. The count is of
// pieces: 61 times a two-byte character is 122 bytes. Zero times gives an empty string.
std::string repeated(const std::string &piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Lengths are in bytes and leave out the terminating zero. The length is checked against the
// return value and the text against the buffer, so the two must agree.
struct FetchCase {
    const char *name;
    std::string clipboard;
    unsigned expectedLength;
    std::string expectedText;
};

// The rows are fetched with size 128, which leaves 127 bytes for text. "12 a" takes 4 of them, and
// 61 two-byte characters bring it to 126; a 62nd would end at 128, so it is dropped whole. After
// "12 ", 62 of them end exactly at 127 and nothing is stepped back. Of the four-byte character
// after 125 letters only two bytes would fit, so 125 remain.
const FetchCase fetchCases[] = {
    {"challenge parameters", "99 ke1234", 9, "99 ke1234"},
    {"127 characters fit whole", std::string(127, 'c'), 127, std::string(127, 'c')},
    {"128 characters are cut to 127", std::string(128, 'c'), 127, std::string(127, 'c')},
    {"300 characters are cut to 127", std::string(300, 'c'), 127, std::string(127, 'c')},
    {"trailing CR LF kept", "99 ke1234\r\n", 11, "99 ke1234\r\n"},
    {"CR kept, LF past the cut", std::string(126, 'c') + "\r\n", 127, std::string(126, 'c') + "\r"},
    {"blanks and line ends inside kept", " 5\tseed \n x ", 12, " 5\tseed \n x "},
    {"empty text gives 0", "", 0, ""},
    // A cut steps back to the end of the last whole UTF-8 character.
    {"cut inside a two-byte character", "12 a" + repeated("\xC3\xA9", 100), 126,
     "12 a" + repeated("\xC3\xA9", 61)},
    {"cut at a character's end", "12 " + repeated("\xC3\xA9", 62) + "xyz", 127,
     "12 " + repeated("\xC3\xA9", 62)},
    {"cut inside a four-byte character", std::string(125, 'c') + "\xF0\x9F\x94\x91", 125,
     std::string(125, 'c')},
    {"a text that is not UTF-8 is cut as bytes", std::string(126, 'c') + "\xC3\xC3\xC3", 127,
     std::string(126, 'c') + "\xC3"},
    {"Latin-1 bytes are cut as bytes", "12 " + std::string(200, '\xE9'), 127,
     "12 " + std::string(124, '\xE9')},
};

TEST_F(ClipboardTransferTest, FetchCopiesAtMostSizeMinusOneCharacters) {
    for (const FetchCase &c : fetchCases) {
        desktop.setClipboardText(c.clipboard);
        char buffer[256];
        // The buffer is twice the size that the fetch is told, and filled with a pattern, so that
        // a write past the 128th byte can be seen.
        std::memset(buffer, 0x5A, sizeof buffer);
        EXPECT_EQ(clipboard_fetch(buffer, 128), c.expectedLength) << c.name;
        EXPECT_EQ(shown(std::string(buffer)), shown(c.expectedText)) << c.name;
        // ASSERT stops at the first overwritten byte; an EXPECT could report the same overrun up
        // to 128 times.
        for (std::size_t i = 128; i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], 0x5A) << c.name << ": byte " << i << " written";
        }
        EXPECT_FALSE(desktop.clipboardIsOpen()) << c.name << ": left open";
        // Fetching only reads: even a text that was cut for the buffer stays whole on the
        // clipboard.
        EXPECT_EQ(shown(desktop.clipboardContents()), shown(c.clipboard))
            << c.name << ": the clipboard changed";
    }
}

TEST_F(ClipboardTransferTest, FetchWithoutTextGivesZero) {
    struct Case {
        const char *name;
        // A plain function pointer is enough, because the lambdas below capture nothing and get
        // the backend as their argument.
        void (*prepare)(platform::HeadlessBackend &);
    };
    const Case cases[] = {
        {"other formats only", [](platform::HeadlessBackend &d) { d.setClipboardOtherFormat(); }},
        {"nothing at all", [](platform::HeadlessBackend &d) { d.clearClipboard(); }},
        {"clipboard refuses to open",
         [](platform::HeadlessBackend &d) {
             d.setClipboardText("5 seed");
             d.refuseClipboard();
         }},
    };
    for (const Case &c : cases) {
        // Each row starts from a reset desktop, so that what one row prepared does not reach the
        // next.
        desktop.reset();
        c.prepare(desktop);
        char buffer[128] = "untouched";
        EXPECT_EQ(clipboard_fetch(buffer, sizeof buffer), 0u) << c.name;
        // Without a text not even a terminating zero is written, whereas an empty text gives 0 as
        // well but leaves an empty string. A caller that reads the buffer after a 0 must have
        // initialised it.
        EXPECT_STREQ(buffer, "untouched") << c.name;
        EXPECT_FALSE(desktop.clipboardIsOpen()) << c.name << ": left open";
        // The clipboard can be opened again afterwards.
        desktop.refuseClipboard(false);
        EXPECT_TRUE(WinOpenClipbrd(appAnchor)) << c.name;
        WinCloseClipbrd(appAnchor);
    }
}

TEST_F(ClipboardTransferTest, FetchIntoTinyBuffers) {
    desktop.setClipboardText("5 seed");
    // The three calls share this buffer and go from small to large, so each check for 'x' has to
    // come before the call that may overwrite that byte. Size 0 writes nothing, size 1 only the
    // terminating zero, size 2 one character and the zero.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(clipboard_fetch(buffer, 0), 0u) << "size 0";
    EXPECT_EQ(buffer[0], 'x') << "size 0 wrote a byte";
    EXPECT_EQ(clipboard_fetch(buffer, 1), 0u) << "size 1";
    EXPECT_EQ(buffer[0], '\0') << "size 1";
    EXPECT_EQ(buffer[1], 'x') << "size 1 wrote past the buffer";
    EXPECT_EQ(clipboard_fetch(buffer, 2), 1u) << "size 2";
    EXPECT_STREQ(buffer, "5") << "size 2";
    EXPECT_EQ(buffer[2], 'x') << "size 2 wrote past the buffer";
    EXPECT_FALSE(desktop.clipboardIsOpen());
}

// What the copy puts there, the fetch brings back.
TEST_F(ClipboardTransferTest, FetchGivesBackWhatCopyPut) {
    settings->setAppendStr(1);
    ASSERT_EQ(clipboard_copy("498 gr4269"), 1);
    char buffer[128];
    // Ten characters and the appended CR: the fetch does not strip the line end that the copy
    // added.
    EXPECT_EQ(clipboard_fetch(buffer, sizeof buffer), 11u);
    EXPECT_EQ(shown(std::string(buffer)), shown(std::string("498 gr4269\r")));
}

} // namespace
