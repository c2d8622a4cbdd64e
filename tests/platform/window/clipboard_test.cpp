// The clipboard over the headless backend's in-memory clipboard: opening,
// the text copies it hands out, and who owns the shared blocks.
#include "platform/api/doscalls.h"
#include "platform/api/pmwin.h"
#include "platform/backends/headless/headless.h"
#include "platform/window/shared_memory_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::shared_memory::live_blocks;

// One set of flags serves block() and the two tests that allocate for themselves. OBJ_GIVEABLE
// marks memory that may be given to another process, which is what a block handed to the clipboard
// needs.
constexpr ULONG clipboardFlags = PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_TILE;

// Gives each test a reset desktop and one live anchor. The backend is a single object reached
// through platform::headless(), so text or a refusal set by one test would reach the next without
// the resets at both ends.
class ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before WinInitialize, so the new anchor does not meet a refusal or a
        // text left over from an earlier test.
        desktop.reset();
        hab = WinInitialize(0);
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_NE(hab, NULLHANDLE);
    }
    void TearDown() override {
        // Ending the anchor also releases the shared blocks a test left behind, as
        // TerminateReleasesEveryBlockAndClosesTheClipboard checks. That is why tests may drop the
        // result of block() without freeing it.
        WinTerminate(hab);
        desktop.reset();
    }

    // A shared block holding text and its terminator.
    std::uintptr_t block(const std::string &text) {
        // The size counts the terminator: "new" asks for 4 bytes and an empty text for 1, so the
        // request is not zero. The check is an EXPECT because gtest's ASSERT macros cannot be used
        // in a function that returns a value.
        PVOID base = nullptr;
        EXPECT_EQ(
            DosAllocSharedMem(&base, nullptr, static_cast<ULONG>(text.size() + 1), clipboardFlags),
            NO_ERROR);
        // Copying size() + 1 bytes from c_str() brings the terminating zero along.
        std::memcpy(base, text.c_str(), text.size() + 1);
        return reinterpret_cast<std::uintptr_t>(base);
    }

    // Puts text on the clipboard the way the program copies.
    void copy(const std::string &text) {
        // The block is not freed here: once WinSetClipbrdData succeeds it belongs to the
        // clipboard, and a DosFreeMem by the program would be refused.
        const std::uintptr_t data = block(text);
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks would still run.
        ASSERT_TRUE(WinOpenClipbrd(hab));
        // Setting a text replaces just the block of that one format. Emptying first is what
        // removes other formats from the desktop.
        EXPECT_TRUE(WinEmptyClipbrd(hab));
        EXPECT_TRUE(WinSetClipbrdData(hab, data, CF_TEXT, CFI_POINTER));
        EXPECT_TRUE(WinCloseClipbrd(hab));
    }

    platform::HeadlessBackend &desktop = platform::headless();
    // Tests that end the anchor themselves must store a new one here, because TearDown terminates
    // whatever this holds.
    HAB hab = NULLHANDLE;
};

TEST_F(ClipboardTest, OpensOnceAtATime) {
    EXPECT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(desktop.clipboardIsOpen());
    // Opens are not counted: the second one fails, and the single close that follows is enough to
    // close the clipboard.
    EXPECT_FALSE(WinOpenClipbrd(hab)) << "already open";
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_FALSE(desktop.clipboardIsOpen());
    EXPECT_FALSE(WinCloseClipbrd(hab)) << "closed twice";
    EXPECT_TRUE(WinOpenClipbrd(hab)) << "open again after close";
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(ClipboardTest, ARefusingDesktopMakesOpenFailAndKeepsTheText) {
    desktop.setClipboardText("kept");
    desktop.refuseClipboard();
    EXPECT_FALSE(WinOpenClipbrd(hab));
    EXPECT_FALSE(desktop.clipboardIsOpen());
    // The refused open left the clipboard closed, so the query answers 0 although the desktop does
    // hold a text.
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    EXPECT_EQ(desktop.clipboardContents(), "kept");
    // The refusal must not stick to the anchor: with it lifted, the same hab opens the clipboard.
    desktop.refuseClipboard(false);
    EXPECT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(ClipboardTest, AnchorsThatDoNotExistGetNothing) {
    desktop.setClipboardText("kept");
    // A null handle, one right next to the valid anchor and one far from it: being close to a live
    // handle must not be enough.
    for (const HAB other : {NULLHANDLE, hab + 1, HAB{0xDEADBEEF}}) {
        EXPECT_FALSE(WinOpenClipbrd(other)) << other;
    }
    // The real anchor opens the clipboard first, so the refusals below are due to the wrong anchor
    // and not to a closed clipboard.
    ASSERT_TRUE(WinOpenClipbrd(hab));
    const HAB stranger = hab + 1;
    EXPECT_FALSE(WinEmptyClipbrd(stranger));
    EXPECT_EQ(WinQueryClipbrdData(stranger, CF_TEXT), 0u);
    EXPECT_FALSE(WinCloseClipbrd(stranger));
    // A stranger's failed close must leave the owner's open in place, or the owner's own close on
    // the next line would fail.
    EXPECT_TRUE(desktop.clipboardIsOpen());
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_EQ(desktop.clipboardContents(), "kept");
}

TEST_F(ClipboardTest, CallsOnAClosedClipboardChangeNothing) {
    desktop.setClipboardText("kept");
    // A valid block of the right kind, so that the closed clipboard is the one reason left for
    // WinSetClipbrdData to refuse it.
    const std::uintptr_t data = block("new");
    EXPECT_FALSE(WinEmptyClipbrd(hab));
    EXPECT_FALSE(WinSetClipbrdData(hab, data, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), 0u);
    EXPECT_EQ(desktop.clipboardContents(), "kept");
    // Nobody took the block: it is still the program's to free.
    EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(data)), NO_ERROR);
}

TEST_F(ClipboardTest, QueryGivesATerminatedCopyOfTheText) {
    struct Case {
        const char *name;
        std::string text;
    } const cases[] = {
        {"plain", "499 ke1234"},
        {"empty text", ""},
        {"line ends kept", "12 seed\r\n"},
        {"UTF-8 bytes as they are", "s\xC3\xA9"
                                    "ed"},
        {"long", std::string(5000, 'x')},
    };
    for (const Case &c : cases) {
        desktop.setClipboardText(c.text);
        ASSERT_TRUE(WinOpenClipbrd(hab)) << c.name;
        // The address holds until WinCloseClipbrd, so the comparison has to come before the close.
        const std::uintptr_t address = WinQueryClipbrdData(hab, CF_TEXT);
        // An empty text must still give an address, one that points at a lone terminator; 0 is
        // kept for "no text", as the next test checks.
        ASSERT_NE(address, 0u) << c.name;
        // Building a string from the pointer reads up to the first zero byte, so it equals the
        // text only when the terminator follows directly after the last character.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(address)), c.text) << c.name;
        EXPECT_TRUE(WinCloseClipbrd(hab));
    }
}

TEST_F(ClipboardTest, QueryGivesZeroWithoutText) {
    struct Case {
        const char *name;
        // A lambda without captures converts to this plain function pointer, which is why the
        // backend is passed in rather than taken from the fixture.
        void (*fill)(platform::HeadlessBackend &);
        ULONG format;
    } const cases[] = {
        {"nothing at all", [](platform::HeadlessBackend &d) { d.clearClipboard(); }, CF_TEXT},
        {"another format only", [](platform::HeadlessBackend &d) { d.setClipboardOtherFormat(); },
         CF_TEXT},
        {"text, asked for another format",
         [](platform::HeadlessBackend &d) { d.setClipboardText("x"); }, CF_TEXT + 1},
    };
    for (const Case &c : cases) {
        c.fill(desktop);
        ASSERT_TRUE(WinOpenClipbrd(hab)) << c.name;
        // The third case asks for CF_TEXT + 1 while a text is present, so the answer must depend
        // on the format and not just on the clipboard having something.
        EXPECT_EQ(WinQueryClipbrdData(hab, c.format), 0u) << c.name;
        EXPECT_TRUE(WinCloseClipbrd(hab)) << c.name;
        EXPECT_FALSE(desktop.clipboardIsOpen()) << c.name;
    }
}

TEST_F(ClipboardTest, EveryCopyStaysValidUntilClose) {
    desktop.setClipboardText("first");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    const auto *first = reinterpret_cast<const char *>(WinQueryClipbrdData(hab, CF_TEXT));
    // The desktop's text changes while the program has the clipboard open. The second query must
    // then make a new copy beside the first; one reused buffer would show up below as first
    // reading "second, from another program".
    desktop.setClipboardText("second, from another program");
    const auto *second = reinterpret_cast<const char *>(WinQueryClipbrdData(hab, CF_TEXT));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(second, "second, from another program");
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(ClipboardTest, CopyPutsTheBlocksTextOnTheDesktop) {
    // Another format is put there first, so that its absence after copy() shows that emptying took
    // it away.
    desktop.setClipboardOtherFormat();
    copy("otp words\n");
    EXPECT_EQ(desktop.clipboardContents(), "otp words\n");
    EXPECT_FALSE(desktop.clipboardHoldsOtherFormat()) << "emptied first";
    copy("");
    // The contents are optional, as the comparisons with std::nullopt elsewhere show, so an empty
    // string here means a text of length 0 and not an empty clipboard.
    EXPECT_EQ(desktop.clipboardContents(), "") << "an empty text is a text";
}

TEST_F(ClipboardTest, ATextEndsAtTheBlocksEndWithoutTerminator) {
    PVOID base = nullptr;
    // The 4 bytes are filled completely with "abcd", leaving no room for a zero. The text has to
    // end at the size that was asked for instead of running on in search of a terminator.
    ASSERT_EQ(DosAllocSharedMem(&base, nullptr, 4, clipboardFlags), NO_ERROR);
    std::memcpy(base, "abcd", 4);
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(
        WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(base), CF_TEXT, CFI_POINTER));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_EQ(desktop.clipboardContents(), "abcd");
}

TEST_F(ClipboardTest, SetRefusesWhatIsNotAnUntakenTextBlock) {
    desktop.setClipboardText("kept");
    // This block is valid, so the two calls that use it below can fail for nothing but the format
    // or the missing CFI_POINTER.
    const std::uintptr_t data = block("new");
    char local[] = "local";
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_FALSE(
        WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(local), CF_TEXT, CFI_POINTER))
        << "not a shared block";
    EXPECT_FALSE(WinSetClipbrdData(hab, 0, CF_TEXT, CFI_POINTER)) << "no block";
    EXPECT_FALSE(WinSetClipbrdData(hab, data, CF_TEXT + 1, CFI_POINTER)) << "another format";
    EXPECT_FALSE(WinSetClipbrdData(hab, data, CF_TEXT, 0)) << "not passed by pointer";
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_EQ(desktop.clipboardContents(), "kept");
    // A refused set does not take the block over, so freeing it remains the program's job and must
    // succeed.
    EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(data)), NO_ERROR) << "still the program's";
}

TEST_F(ClipboardTest, TheClipboardOwnsItsBlockUntilEmptiedOrReplaced) {
    // Counts are compared with this baseline. The two blocks make before + 2, replacing the first
    // leaves before + 1, and emptying brings it back to before.
    const std::size_t before = live_blocks();
    const std::uintptr_t first = block("first");
    const std::uintptr_t second = block("second");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    ASSERT_TRUE(WinSetClipbrdData(hab, first, CF_TEXT, CFI_POINTER));
    // Ownership passed with the successful set, so the address no longer counts as one the program
    // may free.
    EXPECT_EQ(DosFreeMem(reinterpret_cast<PVOID>(first)), ERROR_INVALID_ADDRESS)
        << "the clipboard's now";
    EXPECT_FALSE(WinSetClipbrdData(hab, first, CF_TEXT, CFI_POINTER)) << "taken already";
    // Set without an empty in between: the clipboard itself has to release the block it held for
    // this format.
    ASSERT_TRUE(WinSetClipbrdData(hab, second, CF_TEXT, CFI_POINTER));
    EXPECT_EQ(live_blocks(), before + 1) << "replacing released the first block";
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_EQ(live_blocks(), before) << "emptying released the second";
    EXPECT_EQ(desktop.clipboardContents(), std::nullopt);
    EXPECT_TRUE(WinCloseClipbrd(hab));
}

TEST_F(ClipboardTest, TerminateReleasesEveryBlockAndClosesTheClipboard) {
    copy("on the clipboard");
    block("nobody took this one");
    block("nor this one");
    // Opened again after copy() closed it, so that WinTerminate meets an open clipboard and has to
    // close it.
    ASSERT_TRUE(WinOpenClipbrd(hab));
    // The block on the clipboard plus the two loose ones. The counts here are absolute, so they
    // need a start without live blocks.
    EXPECT_EQ(live_blocks(), 3u);
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_EQ(live_blocks(), 0u);
    EXPECT_FALSE(desktop.clipboardIsOpen());
    EXPECT_EQ(desktop.clipboardContents(), "on the clipboard") << "the desktop keeps its text";
    // TearDown needs an anchor to terminate, and the new one also shows that the open state did
    // not outlive the old.
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    EXPECT_FALSE(WinCloseClipbrd(hab)) << "a new anchor starts closed";
}

TEST_F(ClipboardTest, AtomsNameFormatsOnce) {
    const HATOMTBL table = WinQuerySystemAtomTable();
    const ATOM hint = WinAddAtom(table, "x-kde-passwordManagerHint");
    // Atoms made from names begin at 0xC000; the values below are integer atoms. A name's atom
    // therefore cannot collide with a small predefined format such as CF_TEXT.
    EXPECT_GE(hint, 0xC000u);
    EXPECT_EQ(WinAddAtom(table, "x-kde-passwordManagerHint"), hint) << "the same name";
    const ATOM other = WinAddAtom(table, "text/html");
    EXPECT_NE(other, hint);
    EXPECT_NE(WinAddAtom(table, "TEXT/HTML"), other) << "case counts";
    // 0 is the failure answer, given for an empty name, for a null one and for a table handle that
    // is not the system table.
    EXPECT_EQ(WinAddAtom(table, ""), 0u);
    EXPECT_EQ(WinAddAtom(table, nullptr), 0u);
    EXPECT_EQ(WinAddAtom(table + 1, "text/html"), 0u) << "no such table";
}

// A registered format's block goes to the desktop whole, beside the text;
// each format holds one block, and emptying releases them all.
TEST_F(ClipboardTest, RegisteredFormatsGoBesideTheText) {
    const ATOM hint = WinAddAtom(WinQuerySystemAtomTable(), "x-kde-passwordManagerHint");
    const std::size_t before = live_blocks();
    PVOID data = nullptr;
    // Six bytes without a terminator: unlike a text, this data is as long as its block, so the
    // desktop must receive exactly "secret".
    ASSERT_EQ(DosAllocSharedMem(&data, nullptr, 6, clipboardFlags), NO_ERROR);
    std::memcpy(data, "secret", 6);
    const std::uintptr_t text = block("FULL PEW DOWN ONCE MORT ARC");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinSetClipbrdData(hab, text, CF_TEXT, CFI_POINTER));
    EXPECT_TRUE(WinSetClipbrdData(hab, reinterpret_cast<std::uintptr_t>(data), hint, CFI_POINTER));
    // The atom table is the process's, so other tests' names hold the atoms
    // after hint; the last atom is one that no test comes near registering.
    constexpr ATOM unregistered = 0xFFFF;
    // The refused block stays with the program and is not freed here, so it remains in both counts
    // below until TearDown ends the anchor.
    EXPECT_FALSE(WinSetClipbrdData(hab, block("x"), unregistered, CFI_POINTER)) << "unregistered";
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_EQ(desktop.clipboardContents(), "FULL PEW DOWN ONCE MORT ARC");
    EXPECT_EQ(desktop.clipboardData("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(live_blocks(), before + 3) << "two taken, one refused and still the program's";

    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    // Of the three blocks the clipboard held two, the text and the registered format. The one left
    // is the refused "x".
    EXPECT_EQ(live_blocks(), before + 1) << "emptying released both";
    EXPECT_EQ(desktop.clipboardData("x-kde-passwordManagerHint"), std::nullopt);
}

// When another program replaces the program's data, the anchor that set it
// hears so once, as a message for no window in its queue.
TEST_F(ClipboardTest, AnotherProgramsCopyEndsTheProgramsData) {
    // The notice arrives through the anchor's queue, so the queue has to exist before the
    // clipboard changes hands.
    ASSERT_NE(WinCreateMsgQueue(hab, 0), NULLHANDLE);
    QMSG message{};
    copy("FULL PEW DOWN ONCE MORT ARC");
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE)) << "not for its own copy";

    desktop.setClipboardText("another program's text");
    // PM_REMOVE takes the message out, so a later peek can succeed only if a new one was posted.
    ASSERT_TRUE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.msg, WM_DESTROYCLIPBOARD);
    EXPECT_EQ(message.hwnd, NULLHANDLE);
    // The program's data was already gone after the first replacement, so this second one takes
    // nothing from it.
    desktop.setClipboardText("and again");
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE)) << "told once";

    // The program's own empty and copy tell nothing.
    copy("one");
    // This copy empties out the program's own "one", and the empty below does the same to "two".
    // Neither is a loss to another program, so the queue stays empty.
    copy("two");
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_TRUE(WinEmptyClipbrd(hab));
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE));
}

// An anchor needs no display; the clipboard and a queue do, and open it
// when they are first asked for.
TEST_F(ClipboardTest, WithoutADisplayNoClipboardAndNoQueue) {
    // The fixture's anchor has to end first, so that the display is asked for anew under the
    // refusal.
    WinTerminate(hab);
    desktop.refuseDisplay();
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    EXPECT_FALSE(desktop.isOpen()) << "an anchor alone does not open the display";
    EXPECT_FALSE(WinOpenClipbrd(hab));
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), NULLHANDLE);
    desktop.refuseDisplay(false);
    EXPECT_TRUE(WinOpenClipbrd(hab)) << "tried again when asked again";
    EXPECT_TRUE(desktop.isOpen());
    EXPECT_TRUE(WinCloseClipbrd(hab));
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_FALSE(desktop.isOpen()) << "the last anchor closes it";
    // Leaves a live anchor for TearDown, now that the one used above has been terminated.
    hab = WinInitialize(0);
}

} // namespace
