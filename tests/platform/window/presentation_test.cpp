// Presentation parameters: what the program tells a screen reader of a
// window beyond its template, which the desktop is handed whole after
// each change, and the calls that change nothing.
#include "tests/platform/window/window_fixture.h"

#include <cstring>
#include <string>

namespace test {
namespace {

// Sets presentation parameters with WinSetPresParam on the windows of a form and reads back what
// the headless desktop holds for each window. SetUp loads a new DLG_FORM dialog for each test, and
// the helpers wrap the call for a text and for a status number. The tests cover how a text is cut,
// how a status goes on and off, and which calls are refused without a trace.
class PresentationTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        dialog = load(DLG_FORM);
    }

    // The text is copied because the call wants a pointer to writable bytes. The size is passed
    // apart from the string, so a case can announce fewer bytes than it holds.
    BOOL describe(HWND window, const std::string &bytes, ULONG size) {
        std::string copy = bytes;
        return WinSetPresParam(window, PP_DESCRIPTION, size, copy.data());
    }
    BOOL setStatus(HWND window, ULONG status, ULONG size = sizeof(ULONG)) {
        return WinSetPresParam(window, PP_STATUS, size, &status);
    }
    std::string description(HWND window) const { return desktop.presentation(window).description; }

    HWND dialog = NULLHANDLE;
};

TEST_F(PresentationTest, ADescriptionIsTheTextUpToItsEnd) {
    const HWND button = item(dialog, PB_GO);
    struct Case {
        const char *what;
        std::string bytes;
        ULONG size;
        const char *description;
    };
    // The explicit length 6 takes in the literal's own terminator, and 5 keeps the zero byte
    // inside "Go\0on", where a plain literal would stop after "Go".
    const Case cases[] = {
        {"with its terminator", std::string("Go on", 6), 6, "Go on"},
        {"without one", "Go on now", 5, "Go on"},
        {"a zero byte inside ends it", std::string("Go\0on", 5), 5, "Go"},
        {"size 0 takes it away", "", 0, ""},
    };
    // All cases use the same button in turn, so size 0 has the "Go" of the case before to take
    // away.
    for (const Case &c : cases) {
        EXPECT_TRUE(describe(button, c.bytes, c.size)) << c.what;
        EXPECT_EQ(description(button), c.description) << c.what;
    }
    EXPECT_TRUE(describe(dialog, "The form", 8));
    EXPECT_EQ(description(dialog), "The form") << "a frame has a description too";
    EXPECT_EQ(description(button), "") << "and the button keeps its own";
}

TEST_F(PresentationTest, AStatusIsAStaticTextThatSaysSo) {
    const HWND label = item(dialog, ST_LABEL);
    EXPECT_FALSE(desktop.presentation(label).status) << "no static text is one by itself";
    ASSERT_TRUE(describe(label, "What the form did", 17));
    EXPECT_TRUE(setStatus(label, 2));
    EXPECT_TRUE(desktop.presentation(label).status);
    EXPECT_EQ(description(label), "What the form did") << "one parameter leaves the other";
    EXPECT_TRUE(setStatus(label, 0));
    EXPECT_FALSE(desktop.presentation(label).status);
}

TEST_F(PresentationTest, CallsThatChangeNothing) {
    const HWND label = item(dialog, ST_LABEL);
    const HWND button = item(dialog, PB_GO);
    // Both parameters are set beforehand, so a refused call that cleared or replaced either would
    // show.
    ASSERT_TRUE(setStatus(label, 1));
    ASSERT_TRUE(describe(button, "Go on", 5));
    struct Case {
        const char *what;
        HWND window;
        ULONG id;
        ULONG size;
        bool nullValue;
    };
    const ULONG yes = 1;
    const Case cases[] = {
        {"a window that does not exist", 0x7777, PP_DESCRIPTION, 2, false},
        {"a parameter the window system does not know", button, 0x0001, 2, false},
        {"no value of a nonzero size", button, PP_DESCRIPTION, 2, true},
        {"a status on a push button", button, PP_STATUS, sizeof yes, false},
        {"a status on a group box", item(dialog, GB_ONE), PP_STATUS, sizeof yes, false},
        {"a status on the frame", dialog, PP_STATUS, sizeof yes, false},
        {"a status of the wrong size", label, PP_STATUS, 1, false},
    };
    for (const Case &c : cases) {
        // The buffer holds a full status of 1, so the cases with size 1 or 2 stay within it.
        char value[sizeof yes];
        std::memcpy(value, &yes, sizeof yes);
        EXPECT_FALSE(WinSetPresParam(c.window, c.id, c.size, c.nullValue ? nullptr : value))
            << c.what;
        EXPECT_TRUE(desktop.presentation(label).status) << c.what;
        EXPECT_EQ(description(button), "Go on") << c.what;
        EXPECT_FALSE(desktop.presentation(button).status) << c.what;
    }
}

} // namespace
} // namespace test
