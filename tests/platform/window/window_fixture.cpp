/*
 * Supplies the dialog templates and the icon that the window tests load, and the fixture that sets
 * up and clears away the window system around each test. A message that pump or run dispatches to
 * a dialog reaches recording_procedure, which writes it down in words, offers it to the test's
 * hook and otherwise passes it to WinDefDlgProc. The recorded messages and the hook sit in one
 * Recorder shared by the whole test program, so SetUp and TearDown both replace it with a fresh
 * one and reset the desktop. The queue is made after the anchor block and destroyed before it.
 */
#include "tests/platform/window/window_fixture.h"

#include <cstdio>

namespace test {
namespace {

constexpr ULONG visible = WS_VISIBLE;

// DLG_FORM: every kind of control, with two radio groups.
const DLGTITEM formItems[] = {
    {WC_STATIC, "Name:", ST_LABEL, 5, 130, 40, 8, visible | WS_GROUP | SS_TEXT | DT_LEFT},
    {WC_ENTRYFIELD, "", EF_NAME, 50, 130, 100, 8, visible | WS_GROUP | WS_TABSTOP | ES_LEFT},
    {WC_ENTRYFIELD, "", EF_SECRET, 50, 115, 100, 8, visible | WS_TABSTOP | ES_LEFT | ES_UNREADABLE},
    {WC_BUTTON, "Go", PB_GO, 155, 112, 40, 14, visible | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_STATIC, "One", GB_ONE, 5, 50, 60, 55, visible | WS_GROUP | SS_GROUPBOX},
    {WC_BUTTON, "A", RB_A, 10, 85, 40, 10, visible | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {WC_BUTTON, "B", RB_B, 10, 72, 40, 10, visible | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {WC_BUTTON, "C", RB_C, 10, 59, 40, 10, visible | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {WC_STATIC, "Two", GB_TWO, 70, 50, 60, 55, visible | WS_GROUP | SS_GROUPBOX},
    {WC_BUTTON, "X", RB_X, 75, 85, 40, 10, visible | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {WC_BUTTON, "Y", RB_Y, 75, 72, 40, 10, visible | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {WC_BUTTON, "Option", CK_OPT, 135, 85, 60, 10,
     visible | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {WC_BUTTON, "Hidden", PB_HIDDEN, 135, 70, 40, 14, WS_TABSTOP | BS_PUSHBUTTON},
    {WC_BUTTON, "Off", PB_OFF, 135, 55, 40, 14, visible | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_STATIC, "#3", ST_ICON, 5, 5, 23, 20, visible | WS_GROUP | SS_ICON},
    {WC_BUTTON, "Plain", RB_PLAIN, 35, 10, 40, 10, visible | WS_GROUP | BS_RADIOBUTTON},
    {WC_ENTRYFIELD, "fixed", EF_READONLY, 80, 10, 60, 8, visible | ES_READONLY},
};
// The item count is computed from the array here, so a control can be added without touching it.
// The other templates carry their counts as plain numbers.
const DLGTEMPLATE form{DLG_FORM,
                       "Form",
                       50,
                       40,
                       200,
                       150,
                       visible | FS_DLGBORDER,
                       FCF_TITLEBAR | FCF_SYSMENU,
                       formItems,
                       sizeof formItems / sizeof formItems[0]};

// Three templates share these items, each with a count of 2 written by hand; a third button would
// need all three changed.
const DLGTITEM boxItems[] = {
    {WC_BUTTON, "OK", DID_OK, 10, 5, 40, 14, visible | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_BUTTON, "Other", PB_OTHER, 60, 5, 40, 14, visible | WS_TABSTOP | BS_PUSHBUTTON},
};
const DLGTEMPLATE box{
    DLG_BOX,  "Box", 30, 30, 110, 60, visible | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
    boxItems, 2};
const DLGTEMPLATE sysmodal{DLG_SYSMODAL,
                           "System modal",
                           30,
                           30,
                           110,
                           60,
                           visible | FS_SYSMODAL | FS_DLGBORDER,
                           FCF_TITLEBAR | FCF_SYSMENU,
                           boxItems,
                           2};
// Only the frame lacks WS_VISIBLE; its buttons still carry the bit.
const DLGTEMPLATE hidden{DLG_HIDDEN,   "Hidden",     0,        0, 110, 60,
                         FS_DLGBORDER, FCF_TITLEBAR, boxItems, 2};

// The default button is not the first push button.
const DLGTITEM defaultItems[] = {
    {WC_ENTRYFIELD, "", EF_NAME, 5, 30, 100, 8, visible | WS_TABSTOP},
    {WC_BUTTON, "Other", PB_OTHER, 60, 5, 40, 14, visible | WS_TABSTOP | BS_PUSHBUTTON},
    {WC_BUTTON, "OK", DID_OK, 10, 5, 40, 14, visible | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT},
    {WC_BUTTON, "Option", CK_OPT, 5, 45, 60, 10, visible | WS_TABSTOP | BS_AUTOCHECKBOX},
};
const DLGTEMPLATE withDefault{
    DLG_DEFAULT,  "Default", 30, 30, 110, 60, visible | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
    defaultItems, 4};

// In XPM the first string gives width, height, number of colours and characters per pixel: 2 by 2
// pixels, two colours, one character each. Two colour lines and two pixel rows follow, which makes
// five strings.
const char *const iconXpm[] = {"2 2 2 1", ". c None", "# c #000000", ".#", "#."};
const ICONIMAGE iconImages[] = {{iconXpm, 2, 2, 2, 1, 1}};
const ICONRESOURCE icon{ICON_TEST, iconImages, 1};

const DLGTEMPLATE *const dialogs[] = {&form, &box, &sysmodal, &hidden, &withDefault};
const ICONRESOURCE *const icons[] = {&icon};

// A message without a name here keeps its number, so that two different ones can still be told
// apart in a failing comparison.
std::string message_name(ULONG message) {
    switch (message) {
    case WM_INITDLG:
        return "WM_INITDLG";
    case WM_COMMAND:
        return "WM_COMMAND";
    case WM_CONTROL:
        return "WM_CONTROL";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_TIMER:
        return "WM_TIMER";
    default:
        return "message " + std::to_string(message);
    }
}

} // namespace

// The window is left out of the words, so expected texts do not depend on handle values; a test
// with several dialogs can set Recorder::only instead.
std::string describe(HWND, ULONG message, MPARAM mp1, MPARAM mp2) {
    std::string words = message_name(message);
    switch (message) {
    case WM_COMMAND:
        words += " " + std::to_string(SHORT1FROMMP(mp1)) + " source " +
                 std::to_string(SHORT1FROMMP(mp2));
        break;
    case WM_CONTROL:
        // Both values come from mp1: the control's id from its low half, the notification code
        // from its high half. WM_COMMAND takes its source from mp2.
        words +=
            " " + std::to_string(SHORT1FROMMP(mp1)) + " code " + std::to_string(SHORT2FROMMP(mp1));
        break;
    case WM_TIMER:
        words += " " + std::to_string(SHORT1FROMMP(mp1));
        break;
    default:
        break;
    }
    return words;
}

// Constructed at the first call and the same object ever after, which is how a test reaches what
// the dialog procedure recorded.
Recorder &recorder() {
    static Recorder instance;
    return instance;
}

// Recording comes before the hook, so a message that the hook answers itself is still listed, and
// messages sent from inside the hook follow it.
MRESULT recording_procedure(HWND window, ULONG message, MPARAM mp1, MPARAM mp2) {
    Recorder &r = recorder();
    // The filter limits the recording alone; the hook below is called for the other dialogs as
    // well.
    if (r.only == NULLHANDLE || r.only == window) {
        std::string words = describe(window, message, mp1, mp2);
        // Asked while the message is being handled, because the frame may be shown later.
        if (message == WM_INITDLG) {
            words += WinIsWindowVisible(window) ? " (shown)" : " (hidden)";
        }
        r.messages.push_back(words);
    }
    // A hook that returns true without setting the result answers with null.
    MRESULT result = nullptr;
    if (r.hook && r.hook(window, message, mp1, mp2, result)) {
        return result;
    }
    return WinDefDlgProc(window, message, mp1, mp2);
}

// A failed ASSERT here keeps the test's body from running without an anchor block or a queue.
void WindowTest::SetUp() {
    desktop.reset();
    recorder() = Recorder{};
    hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
}

void WindowTest::TearDown() {
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // This drops the hook as well, whose captures may refer to locals of the test that has just
    // ended.
    recorder() = Recorder{};
    desktop.reset();
}

HWND WindowTest::load(ULONG id, PFNWP procedure, PVOID params) {
    const HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, procedure, 0, id, params);
    // ASSERT cannot be used in a function that returns a value, so after a failure the test goes
    // on with NULLHANDLE.
    EXPECT_NE(dialog, NULLHANDLE) << "template " << id;
    return dialog;
}

void WindowTest::pump() {
    QMSG message;
    // PM_REMOVE is what lets the loop end: a message left in the queue would be found again at the
    // next peek.
    while (WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(hab, &message);
    }
}

void WindowTest::run() {
    QMSG message;
    // WinGetMsg returns false for WM_QUIT, so that message is never dispatched and does not appear
    // among the recorded ones.
    while (WinGetMsg(hab, &message, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &message);
    }
}

int WindowTest::queryCheck(HWND dialog, LONG id) const {
    return static_cast<int>(LONGFROMMR(
        WinSendDlgItemMsg(dialog, static_cast<ULONG>(id), BM_QUERYCHECK, nullptr, nullptr)));
}

std::string WindowTest::text(HWND window) const {
    // Starts out empty, so that a query that writes nothing gives an empty string. Texts beyond
    // 511 characters would come back cut.
    char buffer[512] = "";
    WinQueryWindowText(window, sizeof buffer, buffer);
    return buffer;
}

} // namespace test

// The counts 5 and 1 are written by hand and have to follow the two arrays above.
const RESOURCETABLE programResources{test::dialogs, 5, test::icons, 1};
