// Anchor blocks, queues and messages: the order of the queue, when the
// loop waits for input, scripted runs and how they end, destroying a
// queue, and handles that do not exist.
#include "tests/platform/window/window_fixture.h"

namespace test {
namespace {

using Strings = std::vector<std::string>;

// Runs the message queue against a headless desktop whose scripted steps stand in for the user.
// Posted messages wait until run() or pump() hands them to a dialog procedure, which notes them in
// the list behind messages(), while sent ones reach the procedure at once. Steps given to the
// desktop run when the loop finds the queue empty. Tests that destroy the queue or the anchor put
// new handles into the fixture's hmq and hab.
class QueueTest : public WindowTest {};

TEST_F(QueueTest, MessagesComeOldestFirstAndQuitEndsTheLoop) {
    const HWND dialog = load(DLG_FORM);
    // Loading a dialog records WM_INITDLG, so the list is emptied to hold just what the test
    // posts.
    messages().clear();
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(1), nullptr);
    // The two halves of mp1 are the control's id and its code: (2, 1) is recorded as "WM_CONTROL 2
    // code 1".
    WinPostMsg(dialog, WM_CONTROL, MPFROM2SHORT(2, 1), nullptr);
    WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(3), nullptr);
    run();
    EXPECT_EQ(messages(), (Strings{"WM_COMMAND 1 source 0", "WM_CONTROL 2 code 1"}));
    EXPECT_FALSE(desktop.ranOut()) << "never waited: the queue was never empty";
    QMSG left{};
    ASSERT_TRUE(WinPeekMsg(hab, &left, NULLHANDLE, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(SHORT1FROMMP(left.mp1), 3) << "what came after WM_QUIT waits in the queue";
}

TEST_F(QueueTest, TheLoopWaitsForInputOnlyWhenTheQueueIsEmpty) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    int steps = 0;
    // The click in this step posts a command, which the loop must handle before it takes the
    // second step. That second step posts WM_QUIT, so the run ends with no step left to ask for.
    desktop.then([&](platform::HeadlessBackend &d) {
        ++steps;
        EXPECT_EQ(messages().size(), 2u) << "both waiting messages came first";
        d.click(d.controlOf(dialog, PB_GO));
    });
    desktop.then([&](platform::HeadlessBackend &) {
        ++steps;
        WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
    });
    // These are posted after the steps were given, yet are handled first: a step has to wait for
    // an empty queue.
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(1), nullptr);
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(2), nullptr);
    run();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(messages(), (Strings{"WM_COMMAND 1 source 0", "WM_COMMAND 2 source 0",
                                   "WM_COMMAND 103 source 1"}));
    EXPECT_FALSE(desktop.ranOut());
}

// A small program: Go copies the name into the title, Cancel closes, and
// the close ends the loop.
MRESULT small_program(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    // Recorded before it is handled, so the list keeps the order of arrival even when handling
    // posts more messages.
    recorder().messages.push_back(describe(dialog, message, mp1, mp2));
    switch (message) {
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == PB_GO) {
            char name[128];
            WinQueryDlgItemText(dialog, EF_NAME, sizeof name, name);
            WinSetWindowText(dialog, name);
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            // The close is posted, not sent: it is handled after this command returns, and only
            // then is WM_QUIT posted.
            WinPostMsg(dialog, WM_CLOSE, nullptr, nullptr);
        }
        return nullptr;
    case WM_CLOSE:
        WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
        return nullptr;
    default:
        return WinDefDlgProc(dialog, message, mp1, mp2);
    }
}

TEST_F(QueueTest, AScriptedRunFromStartToQuit) {
    const HWND dialog = load(DLG_FORM, small_program);
    // Each step starts after the messages of the one before are handled. That is why the third can
    // expect the title that the Go command set, while the two clicks of the second are both made
    // before either is handled.
    desktop.script({
        [&](platform::HeadlessBackend &d) { d.type(d.controlOf(dialog, EF_NAME), "scripted"); },
        [&](platform::HeadlessBackend &d) {
            d.click(d.controlOf(dialog, RB_C));
            d.click(d.controlOf(dialog, PB_GO));
        },
        [&](platform::HeadlessBackend &d) {
            EXPECT_EQ(d.title(dialog), "scripted");
            d.pressEscape();
        },
    });
    run();
    EXPECT_FALSE(desktop.ranOut());
    EXPECT_EQ(desktop.stepsLeft(), 0u);
    // "scripted" has 8 letters and gives 8 notifications. Then come the radio button, Go as
    // command 103 and Escape as command 2, which leads to WM_CLOSE. WM_QUIT is not in the list,
    // since the loop ends on it without calling the procedure.
    Strings expected{"WM_INITDLG"};
    expected.insert(expected.end(), 8, "WM_CONTROL 101 code 4"); // each key typed
    expected.insert(expected.end(), {"WM_CONTROL 107 code 1", "WM_COMMAND 103 source 1",
                                     "WM_COMMAND 2 source 3", "WM_CLOSE"});
    EXPECT_EQ(messages(), expected);
}

TEST_F(QueueTest, AScriptThatRunsOutEndsTheLoopWithAFailure) {
    load(DLG_FORM);
    desktop.then([](platform::HeadlessBackend &d) { d.pressTab(); }); // no way out
    // The capture has to begin before run(), because the complaint is written to stderr while the
    // loop is ending.
    testing::internal::CaptureStderr();
    run();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(desktop.ranOut());
    EXPECT_NE(said.find("script ran out"), std::string::npos) << said;
    QMSG message{};
    // WinGetMsg returns FALSE for WM_QUIT, so a further call meets the same end instead of
    // waiting.
    EXPECT_FALSE(WinGetMsg(hab, &message, NULLHANDLE, 0, 0)) << "and stays ended";
    EXPECT_EQ(message.msg, WM_QUIT);
    desktop.reset();
    EXPECT_FALSE(desktop.ranOut());
}

TEST_F(QueueTest, SendCallsTheProcedureAtOnce) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    // When the hook returns true its result is the procedure's answer. It does so for 0x1000
    // alone, which the recorder writes in decimal as "message 4096".
    recorder().hook = [](HWND, ULONG message, MPARAM, MPARAM, MRESULT &result) {
        result = MRFROMLONG(42);
        return message == 0x1000;
    };
    EXPECT_EQ(LONGFROMMR(WinSendMsg(dialog, 0x1000, nullptr, nullptr)), 42u);
    EXPECT_EQ(messages(), Strings{"message 4096"});
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "nothing queued";
}

TEST_F(QueueTest, PeekFiltersByWindowAndRange) {
    const HWND first = load(DLG_FORM);
    const HWND second = load(DLG_BOX);
    WinPostMsg(first, WM_COMMAND, MPFROMSHORT(1), nullptr);
    WinPostMsg(second, WM_CLOSE, nullptr, nullptr);
    WinPostMsg(item(second, DID_OK), WM_CONTROL, nullptr, nullptr);
    WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    QMSG message{};
    // The first dialog's WM_COMMAND is older but belongs to another window, so the filter passes
    // over it. PM_REMOVE takes out each message found, which lets the next call reach the one
    // behind it.
    ASSERT_TRUE(WinPeekMsg(hab, &message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.msg, WM_CLOSE) << "the window's oldest";
    ASSERT_TRUE(WinPeekMsg(hab, &message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.msg, WM_CONTROL) << "its controls' messages are its own";
    ASSERT_TRUE(WinPeekMsg(hab, &message, NULLHANDLE, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.hwnd, NULLHANDLE) << "posted to the queue itself";
    // Only the first dialog's WM_COMMAND is left, and it lies below this range. The next call
    // gives 0 and 0, which means no range, and finds it.
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, WM_CONTROL, WM_INITDLG, PM_REMOVE));
    ASSERT_TRUE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, first);
}

TEST_F(QueueTest, OneAnchorAndOneQueuePerThread) {
    EXPECT_EQ(WinInitialize(0), hab) << "the thread's anchor again";
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), NULLHANDLE) << "a second queue";
}

TEST_F(QueueTest, DestroyingTheQueueDestroysEveryWindowAndMessage) {
    const HWND first = load(DLG_FORM);
    const HWND second = load(DLG_BOX);
    const HWND control = item(first, EF_NAME);
    WinPostMsg(first, WM_COMMAND, MPFROMSHORT(1), nullptr);
    ASSERT_TRUE(WinDestroyMsgQueue(hmq));
    // The control was never destroyed by name; it goes with its dialog.
    for (const HWND window : {first, second, control}) {
        EXPECT_FALSE(desktop.exists(window)) << window;
        EXPECT_FALSE(WinIsWindowVisible(window)) << window;
        EXPECT_EQ(WinWindowFromID(first, EF_NAME), NULLHANDLE);
    }
    EXPECT_FALSE(WinDestroyMsgQueue(hmq)) << "twice";
    // The old handle is dead, so the new queue goes into hmq for the fixture.
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE) << "a new queue for the thread";
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "and empty";
}

TEST_F(QueueTest, TerminateTakesTheQueueAndItsWindowsAlong) {
    const HWND dialog = load(DLG_FORM);
    ASSERT_TRUE(WinTerminate(hab));
    EXPECT_FALSE(desktop.exists(dialog));
    EXPECT_FALSE(desktop.isOpen()) << "the last anchor closes the display";
    EXPECT_FALSE(WinDestroyMsgQueue(hmq));
    // The anchor comes first, because creating the queue needs it.
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
}

TEST_F(QueueTest, DestroyingWindowsWhileTheirMessagesWait) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    // The click only posts its command; the dialog is destroyed before pump() could deliver it.
    desktop.click(item(dialog, PB_GO));
    WinDestroyWindow(item(dialog, RB_A)); // one control
    EXPECT_EQ(WinWindowFromID(dialog, RB_A), NULLHANDLE);
    desktop.click(item(dialog, RB_B)); // the group goes on without it
    // The check mark moves during the click itself, before any message is pumped.
    EXPECT_EQ(queryCheck(dialog, RB_B), 1);
    WinDestroyWindow(dialog);
    pump();
    EXPECT_TRUE(messages().empty()) << "messages of a destroyed dialog go nowhere";
}

TEST_F(QueueTest, HandlesThatDoNotExistDoNothing) {
    const HWND dialog = load(DLG_FORM);
    // The handle is fetched while the dialog lives, so that after the destruction it is a stale
    // one.
    const HWND field = item(dialog, EF_NAME);
    WinDestroyWindow(dialog);
    messages().clear();
    const HWND windows[] = {NULLHANDLE, HWND_DESKTOP, dialog, field, 0x12345678};
    for (const HWND w : windows) {
        // The known contents of buffer and swp.x show that a failing query leaves the caller's
        // memory alone.
        char buffer[8] = "same";
        SWP swp{};
        swp.x = 99;
        EXPECT_FALSE(WinSetWindowText(w, "x")) << w;
        EXPECT_EQ(WinQueryWindowText(w, sizeof buffer, buffer), 0) << w;
        EXPECT_EQ(WinQueryDlgItemText(w, EF_NAME, sizeof buffer, buffer), 0u) << w;
        EXPECT_STREQ(buffer, "same") << w;
        EXPECT_FALSE(WinSetDlgItemText(w, EF_NAME, "x")) << w;
        EXPECT_EQ(WinSendMsg(w, BM_SETCHECK, MPFROMSHORT(1), nullptr), nullptr) << w;
        EXPECT_EQ(WinSendDlgItemMsg(w, RB_A, BM_QUERYCHECK, nullptr, nullptr), nullptr) << w;
        EXPECT_FALSE(WinSetWindowPos(w, HWND_TOP, 1, 1, 0, 0, SWP_MOVE)) << w;
        EXPECT_FALSE(WinQueryWindowPos(w, &swp)) << w;
        EXPECT_EQ(swp.x, 99) << w;
        EXPECT_FALSE(WinEnableWindow(w, TRUE)) << w;
        EXPECT_FALSE(WinIsWindowEnabled(w)) << w;
        EXPECT_FALSE(WinIsWindowVisible(w)) << w;
        EXPECT_FALSE(WinShowWindow(w, TRUE)) << w;
        EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, w)) << w;
        EXPECT_EQ(WinWindowFromID(w, EF_NAME), NULLHANDLE) << w;
        EXPECT_FALSE(WinDestroyWindow(w)) << w;
        EXPECT_FALSE(WinDismissDlg(w, 1)) << w;
        // Posting to NULLHANDLE is valid and reaches the queue itself, so it would spoil the check
        // for an empty queue after the loop.
        if (w != NULLHANDLE) {
            EXPECT_FALSE(WinPostMsg(w, WM_COMMAND, nullptr, nullptr)) << w;
        }
        EXPECT_EQ(WinDefDlgProc(w, WM_CLOSE, nullptr, nullptr), nullptr) << w;
        // As an owner, NULLHANDLE or HWND_DESKTOP does not stand for a missing window, so just the
        // other handles must make the box fail.
        if (w != NULLHANDLE && w != HWND_DESKTOP) {
            EXPECT_EQ(WinDlgBox(HWND_DESKTOP, w, recording_procedure, 0, DLG_BOX, nullptr),
                      DID_ERROR)
                << "owner " << w;
        }
        // The user acting on it changes nothing either.
        desktop.click(w);
        desktop.type(w, "x");
        desktop.press(w, platform::Key::escape);
        desktop.closeFromSystemMenu(w);
        desktop.focus(w);
    }
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "nothing posted";

    // The offsets make nonzero handles that differ from the live anchor and queue.
    const LHANDLE others[] = {NULLHANDLE, hab + 1000, hmq + 1000};
    for (const LHANDLE h : others) {
        // This must return at once: waiting with no script would make the desktop run out, which
        // the last check rules out.
        EXPECT_FALSE(WinGetMsg(h, &message, NULLHANDLE, 0, 0)) << h;
        EXPECT_FALSE(WinPeekMsg(h, &message, NULLHANDLE, 0, 0, PM_REMOVE)) << h;
        EXPECT_EQ(WinDispatchMsg(h, &message), nullptr) << h;
        EXPECT_EQ(WinCreateMsgQueue(h, 0), NULLHANDLE) << h;
        EXPECT_FALSE(WinDestroyMsgQueue(h)) << h;
        EXPECT_FALSE(WinTerminate(h)) << h;
    }
    EXPECT_FALSE(desktop.ranOut()) << "a foreign anchor never waits";
}

} // namespace
} // namespace test
