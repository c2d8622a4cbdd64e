// Timers: when WM_TIMER comes (on the desktop's clock, after the posted
// messages and the input of the moment, once for a timer that fell
// behind), restarting and stopping, timers of the queue itself, the
// filters, and what ends a timer or refuses one.
#include "tests/platform/window/window_fixture.h"

namespace test {
namespace {

using Strings = std::vector<std::string>;
using platform::HeadlessBackend;
using platform::Milliseconds;

class TimerTest : public WindowTest {
  protected:
    // Each WM_TIMER's id and the desktop's clock when it came, as "7 at 100".
    std::vector<std::string> &ticks() { return ticks_; }

    void SetUp() override {
        WindowTest::SetUp();
        recorder().hook = [this](HWND, ULONG message, MPARAM mp1, MPARAM, MRESULT &) {
            if (message == WM_TIMER) {
                ticks_.push_back(std::to_string(SHORT1FROMMP(mp1)) + " at " +
                                 std::to_string(desktop.now()));
                if (onTick) {
                    onTick(SHORT1FROMMP(mp1));
                }
            }
            return false;
        };
    }

    // The timer messages that a peek finds now, dispatched.
    std::vector<std::string> peekTicks() {
        ticks_.clear();
        pump();
        return ticks_;
    }

    std::function<void(ULONG)> onTick;

  private:
    std::vector<std::string> ticks_;
};

TEST_F(TimerTest, ATimerIsDueAtEveryTimeoutOfTheDesktopsClock) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    ASSERT_EQ(WinStartTimer(hab, dialog, 7, 100), 7u);
    onTick = [&](ULONG) {
        if (ticks().size() == 3) {
            EXPECT_TRUE(WinStopTimer(hab, dialog, 7));
            WinPostMsg(dialog, WM_QUIT, nullptr, nullptr);
        }
    };
    run();
    EXPECT_EQ(ticks(), (Strings{"7 at 100", "7 at 200", "7 at 300"}));
    EXPECT_EQ(messages(), (Strings{"WM_TIMER 7", "WM_TIMER 7", "WM_TIMER 7"}));
    EXPECT_FALSE(desktop.ranOut()) << "the loop waited for the timer, never for input";
}

// Work on a short timer leaves the program's messages and the user's
// input their turn: what is posted, and the input that comes by the
// moment the timer is due, go first.
TEST_F(TimerTest, PostedMessagesAndTheMomentsInputComeFirst) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    WinStartTimer(hab, dialog, 1, 50);
    desktop.thenAt(50, [&](HeadlessBackend &d) { d.click(d.controlOf(dialog, PB_GO)); });
    onTick = [&](ULONG) { WinPostMsg(dialog, WM_QUIT, nullptr, nullptr); };
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(1), nullptr);
    run();
    EXPECT_EQ(messages(),
              (Strings{"WM_COMMAND 1 source 0", "WM_COMMAND 103 source 1", "WM_TIMER 1"}));
    EXPECT_EQ(ticks(), Strings{"1 at 50"});
}

// A step at a moment runs while the program waits on a timer; a step
// without one waits until the program is idle again.
TEST_F(TimerTest, AScriptActsAtItsMomentsOrWhenTheProgramIsIdle) {
    const HWND dialog = load(DLG_FORM);
    messages().clear();
    WinStartTimer(hab, dialog, 2, 10);
    desktop.thenAt(25, [](HeadlessBackend &d) { d.pressEscape(); });
    desktop.then([&](HeadlessBackend &) { WinPostMsg(dialog, WM_QUIT, nullptr, nullptr); });
    onTick = [&](ULONG) {
        if (ticks().size() == 4) {
            WinStopTimer(hab, dialog, 2);
        }
    };
    run();
    EXPECT_EQ(messages(), (Strings{"WM_TIMER 2", "WM_TIMER 2", "WM_COMMAND 2 source 3",
                                   "WM_TIMER 2", "WM_TIMER 2"}));
    EXPECT_EQ(ticks(), (Strings{"2 at 10", "2 at 20", "2 at 30", "2 at 40"}));
    EXPECT_EQ(desktop.stepsLeft(), 0u);
    EXPECT_FALSE(desktop.ranOut());
}

TEST_F(TimerTest, ATimerThatFellBehindGivesOneMessage) {
    const HWND dialog = load(DLG_FORM);
    WinStartTimer(hab, dialog, 1, 10);
    EXPECT_EQ(peekTicks(), Strings{}) << "not due yet";
    desktop.advanceClock(95); // nine timeouts passed
    EXPECT_EQ(peekTicks(), Strings{"1 at 95"});
    desktop.advanceClock(4);
    EXPECT_EQ(peekTicks(), Strings{}) << "next due at 100, its next timeout";
    desktop.advanceClock(1);
    EXPECT_EQ(peekTicks(), Strings{"1 at 100"});
}

TEST_F(TimerTest, PeekingWithoutRemovingLeavesTheTimerDue) {
    const HWND dialog = load(DLG_FORM);
    WinStartTimer(hab, dialog, 4, 10);
    desktop.advanceClock(10);
    QMSG message{};
    ASSERT_TRUE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.msg, WM_TIMER);
    EXPECT_EQ(message.hwnd, dialog);
    EXPECT_EQ(SHORT1FROMMP(message.mp1), 4);
    EXPECT_EQ(peekTicks(), Strings{"4 at 10"});
}

TEST_F(TimerTest, StartingAgainStartsOverAndStoppingLeavesNothing) {
    const HWND dialog = load(DLG_FORM);
    WinStartTimer(hab, dialog, 1, 100);
    desktop.advanceClock(60);
    EXPECT_EQ(WinStartTimer(hab, dialog, 1, 100), 1u);
    desktop.advanceClock(90); // 150
    EXPECT_EQ(peekTicks(), Strings{});
    desktop.advanceClock(10); // 160
    EXPECT_EQ(peekTicks(), Strings{"1 at 160"});
    desktop.advanceClock(100); // due again, and stopped before anyone looks
    EXPECT_TRUE(WinStopTimer(hab, dialog, 1));
    EXPECT_EQ(peekTicks(), Strings{});
    EXPECT_FALSE(WinStopTimer(hab, dialog, 1)) << "stopped already";
}

TEST_F(TimerTest, TimersOfAWindowAndOfTheQueueAreApart) {
    const HWND dialog = load(DLG_FORM);
    const HWND button = item(dialog, PB_GO);
    WinStartTimer(hab, NULLHANDLE, 1, 30);
    WinStartTimer(hab, dialog, 1, 20);
    WinStartTimer(hab, button, 9, 0); // 1 ms at least
    desktop.advanceClock(40);
    // The one due longest first.
    QMSG message{};
    std::vector<std::string> got;
    while (WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE)) {
        got.push_back(std::to_string(message.hwnd == NULLHANDLE ? 0
                                     : message.hwnd == dialog   ? 1
                                                                : 2) +
                      ":" + std::to_string(SHORT1FROMMP(message.mp1)));
        WinDispatchMsg(hab, &message); // a control, and no window: nobody answers
    }
    EXPECT_EQ(got, (Strings{"2:9", "1:1", "0:1"}));
    EXPECT_TRUE(WinStopTimer(hab, NULLHANDLE, 1));
    EXPECT_TRUE(WinStopTimer(hab, dialog, 1)) << "the window's timer 1 is another";
}

TEST_F(TimerTest, TheFiltersApplyToTimers) {
    const HWND dialog = load(DLG_FORM);
    const HWND other = load(DLG_BOX);
    WinStartTimer(hab, dialog, 1, 10);
    desktop.advanceClock(10);
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, other, 0, 0, PM_REMOVE)) << "another window";
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_TRUE(WinPeekMsg(hab, &message, dialog, WM_TIMER, WM_TIMER, PM_REMOVE));

    // A loop that filters the timer out waits for input instead.
    desktop.then([&](HeadlessBackend &) { WinPostMsg(other, WM_QUIT, nullptr, nullptr); });
    EXPECT_FALSE(WinGetMsg(hab, &message, other, 0, 0));
    EXPECT_EQ(desktop.now(), 10u) << "no time passed";
    EXPECT_FALSE(desktop.ranOut());
}

// WinDlgBox's loop is the program's loop while the box lives.
TEST_F(TimerTest, AModalBoxsLoopGivesTheOwnersTimers) {
    const HWND owner = load(DLG_FORM);
    WinStartTimer(hab, owner, 5, 10);
    HWND box = NULLHANDLE;
    recorder().hook = [&](HWND window, ULONG message, MPARAM mp1, MPARAM, MRESULT &) {
        if (message == WM_INITDLG && window != owner) {
            box = window;
        }
        if (message == WM_TIMER && window == owner && SHORT1FROMMP(mp1) == 5) {
            WinDismissDlg(box, 42);
        }
        return false;
    };
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, recording_procedure, 0, DLG_BOX, nullptr), 42u);
    EXPECT_EQ(desktop.now(), 10u);
}

TEST_F(TimerTest, AWindowThatGoesTakesItsTimersAlong) {
    const HWND dialog = load(DLG_FORM);
    WinStartTimer(hab, dialog, 1, 10);
    WinStartTimer(hab, item(dialog, PB_GO), 2, 10);
    WinDestroyWindow(dialog);
    desktop.advanceClock(100);
    EXPECT_EQ(peekTicks(), Strings{});
    EXPECT_FALSE(WinStopTimer(hab, dialog, 1));
    EXPECT_EQ(WinStartTimer(hab, dialog, 1, 10), 0u);
}

TEST_F(TimerTest, WhatCannotHaveATimerGetsNone) {
    const HWND dialog = load(DLG_FORM);
    const struct {
        const char *name;
        HAB hab;
        HWND window;
        ULONG id;
    } cases[] = {
        {"no anchor block", NULLHANDLE, dialog, 1},
        {"an anchor block that does not exist", hab + 1, dialog, 1},
        {"a window that does not exist", hab, 0x7777, 1},
        {"id 0", hab, dialog, 0},
        {"an id beyond TID_USERMAX", hab, dialog, TID_USERMAX + 1},
        {"the same, for the queue", hab, NULLHANDLE, TID_USERMAX + 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WinStartTimer(c.hab, c.window, c.id, 10), 0u) << c.name;
        EXPECT_FALSE(WinStopTimer(c.hab, c.window, c.id)) << c.name;
    }
    EXPECT_EQ(WinStartTimer(hab, dialog, TID_USERMAX, 10), TID_USERMAX) << "the highest id";
    desktop.advanceClock(100);
    EXPECT_EQ(peekTicks(), Strings{std::to_string(TID_USERMAX) + " at 100"});
}

TEST_F(TimerTest, AQueueThatGoesTakesItsTimersAlong) {
    WinStartTimer(hab, NULLHANDLE, 1, 10);
    ASSERT_TRUE(WinDestroyMsgQueue(hmq));
    EXPECT_FALSE(WinStopTimer(hab, NULLHANDLE, 1));
    EXPECT_EQ(WinStartTimer(hab, NULLHANDLE, 1, 10), 0u) << "no queue, no timer";
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    desktop.advanceClock(100);
    QMSG message{};
    EXPECT_FALSE(WinPeekMsg(hab, &message, NULLHANDLE, 0, 0, PM_REMOVE));
}

} // namespace
} // namespace test
