// What the controls do: push buttons, auto radio groups and check boxes,
// the button messages, entry field texts, limits and notifications, the
// text queries, the tab order and the arrow keys within a group.
#include "tests/platform/window/window_fixture.h"

#include "platform/window/window_state.h"

#include <cstring>

namespace test {
namespace {

using platform::FocusReason;
using platform::Key;
using Strings = std::vector<std::string>;

// Loads a new form dialog for each test. Clicks and keys go in through the headless desktop, and
// what the owner receives is read back from messages() as text.
class ControlsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        dialog = load(DLG_FORM);
        // Whatever loading the dialog sent is dropped, so a test sees just the messages it causes
        // itself.
        messages().clear();
    }
    // The check states of the given controls, as the core and the desktop
    // have them ("core/desktop" for each).
    Strings checks(std::initializer_list<LONG> ids) const {
        // Both sides are reported because each could be right alone: "1/0" would mean that the
        // core took a check the desktop does not show.
        Strings states;
        for (const LONG id : ids) {
            states.push_back(std::to_string(queryCheck(dialog, id)) + "/" +
                             std::to_string(desktop.checkState(item(dialog, id))));
        }
        return states;
    }
    // Sets a check as the program does, without a click: the rest of the radio group keeps its
    // state and the owner is not notified. Tests use it to arrange a starting state.
    void setCheck(LONG id, int state) {
        WinSendDlgItemMsg(dialog, static_cast<ULONG>(id), BM_SETCHECK,
                          MPFROMSHORT(static_cast<USHORT>(state)), nullptr);
    }
    HWND dialog = NULLHANDLE;
};

TEST_F(ControlsTest, APushButtonPostsItsCommand) {
    desktop.click(item(dialog, PB_GO));
    desktop.click(item(dialog, PB_GO));
    // Both clicks are made before the queue is read, so two equal commands must not be merged into
    // one. 103 is PB_GO, and source 1 says that the command came from a push button.
    pump();
    EXPECT_EQ(messages(), (Strings{"WM_COMMAND 103 source 1", "WM_COMMAND 103 source 1"}));
}

TEST_F(ControlsTest, ClicksArriveInTheOrderTheUserClicked) {
    desktop.click(item(dialog, RB_B));
    desktop.click(item(dialog, PB_GO));
    desktop.click(item(dialog, CK_OPT));
    desktop.click(item(dialog, RB_Y));
    // Commands and control notifications wait in the queue together. Pumping after the last click
    // shows that their order holds across both kinds.
    pump();
    EXPECT_EQ(messages(), (Strings{"WM_CONTROL 106 code 1", "WM_COMMAND 103 source 1",
                                   "WM_CONTROL 111 code 1", "WM_CONTROL 110 code 1"}));
}

TEST_F(ControlsTest, AnAutoRadioButtonChecksItselfAndClearsOnlyItsGroup) {
    // With Y checked, clearing that went beyond group one would be seen: Y has to stay "1/1" in
    // each case below.
    setCheck(RB_Y, 1); // the other group
    struct Case {
        const char *name;
        LONG click;
        Strings groupOne;
    } const cases[] = {
        {"first of the group", RB_A, {"1/1", "0/0", "0/0"}},
        {"middle, clears the first", RB_B, {"0/0", "1/1", "0/0"}},
        {"last", RB_C, {"0/0", "0/0", "1/1"}},
        {"the checked one again stays checked", RB_C, {"0/0", "0/0", "1/1"}},
    };
    // The cases build on one another without a reset: the check RB_A leaves behind is the one that
    // RB_B has to clear.
    for (const Case &c : cases) {
        desktop.click(item(dialog, c.click));
        EXPECT_EQ(checks({RB_A, RB_B, RB_C}), c.groupOne) << c.name;
        EXPECT_EQ(checks({RB_X, RB_Y}), (Strings{"0/0", "1/1"})) << c.name << ": other group";
        EXPECT_EQ(checks({RB_PLAIN, CK_OPT}), (Strings{"0/0", "0/0"})) << c.name;
    }
    // The same the other way round: a click in group two moves its check from Y to X and leaves C
    // checked in group one.
    desktop.click(item(dialog, RB_X));
    EXPECT_EQ(checks({RB_X, RB_Y}), (Strings{"1/1", "0/0"}));
    EXPECT_EQ(checks({RB_A, RB_B, RB_C}), (Strings{"0/0", "0/0", "1/1"}));
}

TEST_F(ControlsTest, ButtonsAreCheckedBeforeTheyNotify) {
    Strings seen;
    // The hook reads the check state while the owner is handling the notification. Were the button
    // checked after notifying, the first entry would read "106=0".
    recorder().hook = [&](HWND window, ULONG message, MPARAM mp1, MPARAM mp2, MRESULT &) {
        if (message == WM_CONTROL) {
            const LONG id = SHORT1FROMMP(mp1);
            EXPECT_EQ(LONGFROMMP(mp2), WinWindowFromID(window, static_cast<ULONG>(id)))
                << "mp2: the control";
            seen.push_back(std::to_string(id) + "=" + std::to_string(queryCheck(window, id)));
        }
        return false;
    };
    // Pumping after each click matters for CK_OPT: with both clicks made first, the two
    // notifications would see the same final state instead of 1 and then 0.
    for (const LONG id : {RB_B, CK_OPT, CK_OPT}) {
        desktop.click(item(dialog, id));
        pump();
    }
    EXPECT_EQ(seen, (Strings{"106=1", "111=1", "111=0"}));
}

TEST_F(ControlsTest, AnAutoCheckBoxToggles) {
    // An odd number of clicks, so both directions of the toggle are passed through and the box
    // ends up checked.
    for (const char *expected : {"1/1", "0/0", "1/1"}) {
        desktop.click(item(dialog, CK_OPT));
        EXPECT_EQ(checks({CK_OPT}), Strings{expected});
    }
    pump();
    EXPECT_EQ(messages().size(), 3u);
}

TEST_F(ControlsTest, APlainRadioButtonOnlyNotifies) {
    desktop.click(item(dialog, RB_PLAIN));
    pump();
    // Without the automatic style a click changes no check. The owner is just told of it and has
    // to set the state itself.
    EXPECT_EQ(checks({RB_PLAIN}), Strings{"0/0"});
    EXPECT_EQ(messages(), Strings{"WM_CONTROL 114 code 1"});
}

// BM_CLICK is the user's click sent by the program: the same checks, the
// same messages in the same order, and nothing where a click does nothing.
TEST_F(ControlsTest, BmClickDoesWhatAClickDoes) {
    // Twelve clicks, of which PB_OFF, PB_HIDDEN, ST_LABEL and EF_NAME do nothing. They stand in
    // the middle of the list, so a wrong effect would also change the states recorded after them.
    const LONG clicks[] = {RB_B, CK_OPT, RB_C,      PB_GO,    RB_PLAIN, CK_OPT,
                           RB_Y, PB_OFF, PB_HIDDEN, ST_LABEL, EF_NAME,  RB_C};
    // Makes the clicks on one dialog and returns one string of check states per click, followed by
    // the messages. Comparing two such lists covers both what changed at once and what was posted.
    const auto run = [&](HWND target, bool by_message) {
        messages().clear();
        Strings states;
        for (const LONG id : clicks) {
            if (by_message) {
                EXPECT_EQ(
                    WinSendDlgItemMsg(target, static_cast<ULONG>(id), BM_CLICK, nullptr, nullptr),
                    nullptr);
            } else {
                desktop.click(item(target, id));
            }
            // Seven buttons with two digits each, core and desktop, taken directly after the click
            // and before anything is pumped.
            std::string state;
            for (const LONG check : {RB_A, RB_B, RB_C, RB_X, RB_Y, CK_OPT, RB_PLAIN}) {
                state += std::to_string(queryCheck(target, check)) +
                         std::to_string(desktop.checkState(item(target, check)));
            }
            states.push_back(state);
        }
        pump();
        states.insert(states.end(), messages().begin(), messages().end());
        return states;
    };
    const Strings by_user = run(dialog, false);
    // The second run gets a new dialog, because the checks left by the first would give it a
    // different start. The recorded messages name control ids and not handles, so the two dialogs
    // can be compared.
    const Strings by_message = run(load(DLG_FORM), true);
    EXPECT_EQ(by_message, by_user);
    // Twelve state strings and eight messages, 20 in all. Without this check, two runs that both
    // did nothing would count as equal.
    EXPECT_EQ(by_user.size(), std::size(clicks) + 8) << "eight clicks that do something";
}

TEST_F(ControlsTest, StaticsGroupBoxesAndIconsOnlyShow) {
    for (const LONG id : {ST_LABEL, GB_ONE, ST_ICON}) {
        desktop.click(item(dialog, id));
    }
    desktop.click(item(dialog, PB_OFF));    // disabled
    desktop.click(item(dialog, PB_HIDDEN)); // not shown
    pump();
    EXPECT_TRUE(messages().empty());
}

TEST_F(ControlsTest, SetCheckSetsOnlyThatButton) {
    // This click checks B for the table below and posts the one message that is expected at the
    // end.
    desktop.click(item(dialog, RB_B));
    struct Case {
        const char *name;
        LONG id;
        int state;
        // BM_SETCHECK answers with the state before the change. The cases follow on from each
        // other: C is set with 2, and the next case finds 1 as its previous state.
        ULONG previous;
        Strings groupOne;
    } const cases[] = {
        {"another radio of the group: both checked", RB_A, 1, 0, {"1/1", "1/1", "0/0"}},
        {"unchecking", RB_B, 0, 1, {"1/1", "0/0", "0/0"}},
        {"a state of 2 reads back as 1", RB_C, 2, 0, {"1/1", "0/0", "1/1"}},
        {"checking a checked one", RB_C, 1, 1, {"1/1", "0/0", "1/1"}},
    };
    for (const Case &c : cases) {
        const MRESULT previous =
            WinSendDlgItemMsg(dialog, static_cast<ULONG>(c.id), BM_SETCHECK,
                              MPFROMSHORT(static_cast<USHORT>(c.state)), nullptr);
        EXPECT_EQ(LONGFROMMR(previous), c.previous) << c.name << ": the previous state";
        EXPECT_EQ(checks({RB_A, RB_B, RB_C}), c.groupOne) << c.name;
    }
    setCheck(CK_OPT, 1);
    EXPECT_EQ(checks({CK_OPT}), Strings{"1/1"});
    pump();
    EXPECT_EQ(messages(), Strings{"WM_CONTROL 106 code 1"}) << "BM_SETCHECK notifies nobody";
}

TEST_F(ControlsTest, CheckMessagesToWhatIsNoCheckButtonAnswerZero) {
    // A push button, an entry field and a static text have no check to set. The query after the
    // set shows that the 1 was not stored anywhere either.
    for (const LONG id : {PB_GO, EF_NAME, ST_LABEL}) {
        EXPECT_EQ(
            WinSendDlgItemMsg(dialog, static_cast<ULONG>(id), BM_SETCHECK, MPFROMSHORT(1), nullptr),
            nullptr)
            << id;
        EXPECT_EQ(queryCheck(dialog, id), 0) << id;
    }
}

TEST_F(ControlsTest, TextQueriesCopyAtMostSizeMinusOne) {
    ASSERT_TRUE(WinSetDlgItemText(dialog, EF_NAME, "hello"));
    struct Case {
        const char *name;
        LONG size;
        // The count leaves out the terminator, but the size has to make room for it: "hello" needs
        // a size of 6 to come back whole, and a size of 5 gives "hell" and 4.
        LONG count;
        const char *buffer; // what the buffer holds afterwards
    } const cases[] = {
        {"room to spare", 10, 5, "hello"},
        {"exactly full", 6, 5, "hello"},
        {"one short", 5, 4, "hell"},
        {"size 1: only the terminator", 1, 0, ""},
        {"size 0: nothing copied", 0, 0, "untouched"},
        {"negative size: nothing copied", -1, 0, "untouched"},
    };
    for (const Case &c : cases) {
        // Filled beforehand, so that a call that writes nothing can be told from one that writes
        // an empty string: size 0 leaves "untouched", size 1 leaves "".
        char buffer[16] = "untouched";
        EXPECT_EQ(WinQueryWindowText(item(dialog, EF_NAME), c.size, buffer), c.count) << c.name;
        EXPECT_STREQ(buffer, c.buffer) << c.name;
        // The same sizes through WinQueryDlgItemText, with a buffer of its own so that the first
        // call's result cannot pass for the second's.
        char other[16] = "untouched";
        EXPECT_EQ(WinQueryDlgItemText(dialog, EF_NAME, c.size, other), static_cast<ULONG>(c.count))
            << c.name;
        EXPECT_STREQ(other, c.buffer) << c.name;
    }
    EXPECT_EQ(WinQueryWindowText(item(dialog, EF_NAME), 6, nullptr), 0) << "no buffer";
}

TEST_F(ControlsTest, TypingStopsAtTheLimit) {
    const HWND field = item(dialog, EF_NAME);
    desktop.type(field, std::string(126, 'a'));
    // The field holds 127 bytes. After 126 there is room for the "b", and the other four keys are
    // dropped.
    desktop.type(field, "bcdef");
    const std::string expected = std::string(126, 'a') + "b";
    EXPECT_EQ(text(field), expected);
    EXPECT_EQ(desktop.text(field), expected) << "the desktop shows what the field holds";
    char buffer[128];
    EXPECT_EQ(WinQueryWindowText(field, sizeof buffer, buffer), 127);
    // The limit applies to the text held at the moment, so after clearing there is room to type
    // again.
    desktop.clear(field);
    desktop.type(field, "again");
    EXPECT_EQ(text(field), "again");
}

// An entry field tells its owner what the user did to its text: each
// change (EN_CHANGE), and input that met the limit (EN_OVERFLOW). The
// program's own texts tell nothing.
TEST_F(ControlsTest, AnEntryFieldNotifiesTheUsersChangesAndOverflows) {
    // 101 is EF_NAME and 102 is EF_SECRET; code 4 is the change and 32 the overflow.
    const std::string change_name = "WM_CONTROL 101 code 4";
    const std::string overflow_name = "WM_CONTROL 101 code 32";
    const std::string change_secret = "WM_CONTROL 102 code 4";
    const std::string overflow_secret = "WM_CONTROL 102 code 32";
    using Desktop = platform::HeadlessBackend;
    // One user action on one field. The limit of 127 bytes decides the outcomes: 125 bytes and a
    // paste of "abc" keep "ab" and tell of a change and an overflow, while a secret with 120 bytes
    // refuses a paste of 8 outright, since 128 is one too many.
    struct Case {
        const char *name;
        LONG field;
        std::string before; // the program sets it first
        std::function<void(Desktop &, HWND)> act;
        std::string after;
        Strings notified;
    } const cases[] = {
        {"typing: one change per key",
         EF_NAME,
         "",
         [](Desktop &d, HWND f) { d.type(f, "ab"); },
         "ab",
         {change_name, change_name}},
        {"a key past the limit: the overflow alone",
         EF_NAME,
         std::string(127, 'x'),
         [](Desktop &d, HWND f) { d.type(f, "y"); },
         std::string(127, 'x'),
         {overflow_name}},
        {"typing up to the limit and past it",
         EF_NAME,
         std::string(126, 'x'),
         [](Desktop &d, HWND f) { d.type(f, "yz"); },
         std::string(126, 'x') + "y",
         {change_name, overflow_name}},
        {"a paste that fits",
         EF_NAME,
         "1 ",
         [](Desktop &d, HWND f) { d.paste(f, "seed"); },
         "1 seed",
         {change_name}},
        {"a paste cut to the limit",
         EF_NAME,
         std::string(125, 'x'),
         [](Desktop &d, HWND f) { d.paste(f, "abc"); },
         std::string(125, 'x') + "ab",
         {change_name, overflow_name}},
        {"a secret's paste that does not fit: refused whole",
         EF_SECRET,
         std::string(120, 's'),
         [](Desktop &d, HWND f) { d.paste(f, std::string(8, 'p')); },
         std::string(120, 's'),
         {overflow_secret}},
        {"a secret's paste that fits, up to its line end",
         EF_SECRET,
         "",
         [](Desktop &d, HWND f) { d.paste(f, "pass phrase\nmore"); },
         "pass phrase",
         {change_secret}},
        {"clearing", EF_NAME, "abc", [](Desktop &d, HWND f) { d.clear(f); }, "", {change_name}},
        {"clearing an empty field changes nothing",
         EF_NAME,
         "",
         [](Desktop &d, HWND f) { d.clear(f); },
         "",
         {}},
        // A desktop whose own limit lets more in than the core's: the core
        // cuts, shows the cut text and tells of both.
        {"a text reported longer than the limit",
         EF_NAME,
         "",
         [](Desktop &, HWND f) { platform::core_input().textEdited(f, std::string(130, 'q')); },
         std::string(127, 'q'),
         {change_name, overflow_name}},
        {"a disabled field: nothing",
         EF_NAME,
         "",
         [](Desktop &d, HWND f) {
             // Disabled inside the action, because the loop enables the field before each case.
             WinEnableWindow(f, FALSE);
             d.type(f, "a");
             d.paste(f, std::string(200, 'a'));
         },
         "",
         {}},
        {"a read-only field: nothing",
         EF_READONLY,
         "fixed",
         [](Desktop &d, HWND f) { d.type(f, "a"); },
         "fixed",
         {}},
        {"the program's own text: nothing",
         EF_NAME,
         "",
         [](Desktop &, HWND f) { WinSetWindowText(f, std::string(200, 'a').c_str()); },
         std::string(127, 'a'),
         {}},
    };
    for (const Case &c : cases) {
        const HWND field = item(dialog, c.field);
        // An earlier case may have left the field disabled, and it would then take no input here.
        WinEnableWindow(field, TRUE);
        WinSetWindowText(field, c.before.c_str());
        // Pumping and then clearing drops what the preparation may have queued, so the list
        // compared below holds just the effects of the action.
        pump();
        messages().clear();
        c.act(desktop, field);
        pump();
        EXPECT_EQ(messages(), c.notified) << c.name;
        // Larger than the longest text used, 200 bytes, so a text that was not cut would show here
        // instead of being shortened by the buffer.
        char held[256] = "";
        WinQueryWindowText(field, sizeof held, held);
        EXPECT_EQ(held, c.after) << c.name;
        // Only the lengths are compared, because the desktop shows placeholders for the secret
        // field. The texts are ASCII, so one placeholder per character gives the same count as the
        // bytes.
        EXPECT_EQ(desktop.text(field).size(), c.after.size())
            << c.name << ": as the desktop shows it";
    }
}

TEST_F(ControlsTest, AProgramSetTextIsCutToTheLimit) {
    // The limit counts bytes, but the cut falls between characters. 126 bytes and the two of
    // \xC3\xA9 make 128; cutting at 127 would leave half a character, so 126 remain. After 125
    // bytes the same character ends at exactly 127 and stays, and the "!" goes.
    struct Case {
        const char *name;
        std::string set;
        std::string held;
    } const cases[] = {
        {"127 bytes stay", std::string(127, 'x'), std::string(127, 'x')},
        {"128 bytes lose one", std::string(128, 'y'), std::string(127, 'y')},
        {"200 bytes", std::string(200, 'z'), std::string(127, 'z')},
        {"a UTF-8 character across the limit goes whole", std::string(126, 'a') + "\xC3\xA9",
         std::string(126, 'a')},
        {"a UTF-8 character ending at the limit stays", std::string(125, 'a') + "\xC3\xA9!",
         std::string(125, 'a') + "\xC3\xA9"},
        {"a three-byte character across the limit", std::string(125, 'a') + "\xE2\x82\xAC",
         std::string(125, 'a')},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WinSetDlgItemText(dialog, EF_NAME, c.set.c_str())) << c.name;
        EXPECT_EQ(text(item(dialog, EF_NAME)), c.held) << c.name;
        // The desktop has to be given the text after the cut and not the one that was passed in,
        // or the two would differ from here on.
        EXPECT_EQ(desktop.text(item(dialog, EF_NAME)), c.held) << c.name;
    }
    // Statics and titles have no limit.
    const std::string title(300, 't');
    // 300 bytes pass through whole, which shows that the limit of 127 belongs to the entry field
    // and not to setting texts in general.
    WinSetWindowText(dialog, title.c_str());
    EXPECT_EQ(desktop.title(dialog), title);
}

TEST_F(ControlsTest, ASetTextLimitCutsAndStopsTyping) {
    const HWND field = item(dialog, EF_NAME);
    WinSetWindowText(field, "abcdefgh");
    // The new limit applies to the text already there: eight characters are cut to five at once,
    // before any further input.
    EXPECT_EQ(WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(5), nullptr), MRFROMLONG(TRUE));
    EXPECT_EQ(text(field), "abcde");
    desktop.type(field, "xyz");
    EXPECT_EQ(text(field), "abcde");
    EXPECT_EQ(desktop.text(field), "abcde");
    EXPECT_EQ(desktop.textLimit(field), 5u) << "the backend is told the new limit";
}

TEST_F(ControlsTest, AnUnreadableFieldShowsPlaceholdersOnly) {
    const HWND secret = item(dialog, EF_SECRET);
    desktop.type(secret, "pass phrase");
    // The desktop gets one placeholder for each of the 11 characters, while the program's own
    // query below still returns the real text.
    EXPECT_EQ(desktop.text(secret), std::string(11, '*'));
    char buffer[128];
    EXPECT_EQ(WinQueryDlgItemText(dialog, EF_SECRET, sizeof buffer, buffer), 11u);
    EXPECT_STREQ(buffer, "pass phrase");
    pump();
    // One notification per key typed, holding just the control id and the code.
    EXPECT_EQ(messages(), Strings(11, "WM_CONTROL 102 code 4"))
        << "the owner hears that the text changed, and nothing of it";
}

TEST_F(ControlsTest, AnUnreadableFieldKeepsItsTextInItsSecretBufferAlone) {
    const HWND secret = item(dialog, EF_SECRET);
    // Looks past the API at the core's own window record, because the test is about which buffer
    // holds the text. The reference is good for as long as the dialog exists.
    const platform::Window &window = *platform::find_window(secret);
    ASSERT_TRUE(window.text.isSecret());
    // Five bytes but four characters, since \xC3\xA4 is a single one. This tells counting by byte
    // from counting by character.
    desktop.type(secret, "p\xC3\xA4ss");
    EXPECT_EQ(window.text.view(), "p\xC3\xA4ss");
    EXPECT_EQ(desktop.text(secret), "****") << "one placeholder per character, not per byte";

    // The core's cuts keep whole characters, in the buffer and on the desktop.
    WinSendMsg(secret, EM_SETTEXTLIMIT, MPFROMSHORT(2), nullptr);
    // A limit of 2 bytes would fall in the middle of the two-byte character after "p", so that
    // character goes entirely and one byte is left.
    EXPECT_EQ(window.text.view(), "p");
    EXPECT_EQ(desktop.text(secret), "*");
    char buffer[8];
    EXPECT_EQ(WinQueryWindowText(secret, sizeof buffer, buffer), 1);
    EXPECT_STREQ(buffer, "p");
    WinSetWindowText(secret, "");
    EXPECT_EQ(window.text.view(), "");
    EXPECT_EQ(desktop.text(secret), "");
}

TEST_F(ControlsTest, FieldsThatTakeNoTypingKeepTheirText) {
    desktop.type(item(dialog, EF_READONLY), "more");
    EXPECT_EQ(text(item(dialog, EF_READONLY)), "fixed");
    EXPECT_EQ(desktop.text(item(dialog, EF_READONLY)), "fixed");
    WinEnableWindow(item(dialog, EF_NAME), FALSE);
    desktop.type(item(dialog, EF_NAME), "x");
    EXPECT_EQ(text(item(dialog, EF_NAME)), "");
    // Typing at a push button must not change its caption, although that too is a text the window
    // holds.
    desktop.type(item(dialog, PB_GO), "x");
    EXPECT_EQ(text(item(dialog, PB_GO)), "Go");
}

TEST_F(ControlsTest, TabMovesThroughTheTabStopsInTemplateOrder) {
    // PB_HIDDEN is not shown and PB_OFF is disabled: both are skipped.
    // Each radio group is one stop, at its first button while none is
    // checked.
    const LONG order[] = {EF_SECRET, PB_GO, RB_A, RB_X, CK_OPT, EF_NAME};
    // The focus starts on EF_NAME, so the list begins with the stop after it and comes back to it
    // at the end, which covers the wrap.
    ASSERT_EQ(desktop.focused(), item(dialog, EF_NAME));
    ASSERT_EQ(desktop.focusReason(), FocusReason::other) << "the dialog gave the first focus";
    for (const LONG id : order) {
        desktop.pressTab();
        EXPECT_EQ(desktop.focused(), item(dialog, id)) << "Tab to " << id;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(dialog, id)) << "Tab to " << id;
        EXPECT_EQ(desktop.focusReason(), FocusReason::keyboardForward) << "Tab to " << id;
    }
    // Skips the last entry, EF_NAME, where the focus now is, and goes back from CK_OPT to
    // EF_SECRET. The BackTab after the loop then reaches EF_NAME.
    for (auto it = std::rbegin(order) + 1; it != std::rend(order); ++it) {
        desktop.pressBackTab();
        EXPECT_EQ(desktop.focused(), item(dialog, *it)) << "BackTab to " << *it;
        EXPECT_EQ(desktop.focusReason(), FocusReason::keyboardBackward) << "BackTab to " << *it;
    }
    desktop.pressBackTab();
    EXPECT_EQ(desktop.focused(), item(dialog, EF_NAME)) << "BackTab to the first";
    desktop.pressBackTab();
    EXPECT_EQ(desktop.focused(), item(dialog, CK_OPT)) << "BackTab wraps to the last";
    // RB_Y is not the button at which Tab would enter group two. From there Tab must still leave
    // the group as a whole and not stop at another of its buttons.
    desktop.focus(item(dialog, RB_Y));
    desktop.pressTab();
    EXPECT_EQ(desktop.focused(), item(dialog, CK_OPT)) << "Tab from a clicked-in control";
    WinSetFocus(HWND_DESKTOP, item(dialog, PB_GO));
    EXPECT_EQ(desktop.focusReason(), FocusReason::other) << "the program's focus";
    pump();
    EXPECT_TRUE(messages().empty()) << "moving the focus posts nothing";
}

// A radio group is one tab stop: Tab enters it at its checked button
// (its first that takes the focus while that one cannot), the arrows move
// within it, and the next Tab leaves it, whichever button has the focus.
TEST_F(ControlsTest, ARadioGroupIsOneTabStop) {
    struct Case {
        const char *name;
        // Prepares the checks and enabled states of a case. It runs after the loop's reset, so it
        // needs to name only what differs from "nothing checked, everything enabled".
        std::function<void()> before;
        LONG from;
        Key key;
        LONG to;
    } const cases[] = {
        {"Tab enters group one at its checked button", [&] { setCheck(RB_B, 1); }, PB_GO, Key::tab,
         RB_B},
        {"Shift+Tab enters group two at its checked button", [&] { setCheck(RB_Y, 1); }, CK_OPT,
         Key::backTab, RB_Y},
        {"Tab leaves from the checked button", [&] { setCheck(RB_B, 1); }, RB_B, Key::tab, RB_X},
        {"Tab leaves from a button the focus went to unchecked", [&] { setCheck(RB_B, 1); }, RB_C,
         Key::tab, RB_X},
        {"Shift+Tab leaves backward", [&] { setCheck(RB_C, 1); }, RB_A, Key::backTab, PB_GO},
        {"a checked button that is disabled: the first that takes the focus",
         [&] {
             setCheck(RB_A, 1);
             WinEnableWindow(item(dialog, RB_A), FALSE);
         },
         PB_GO, Key::tab, RB_B},
        {"a group of which no button takes the focus is no stop",
         [&] {
             for (const LONG id : {RB_X, RB_Y}) {
                 WinEnableWindow(item(dialog, id), FALSE);
             }
         },
         RB_C, Key::tab, CK_OPT},
    };
    for (const Case &c : cases) {
        // Cases disable buttons and check them, so both are put back for the two groups before the
        // next one starts.
        for (const LONG id : {RB_A, RB_B, RB_C, RB_X, RB_Y}) {
            setCheck(id, 0);
            WinEnableWindow(item(dialog, id), TRUE);
        }
        c.before();
        desktop.focus(item(dialog, c.from));
        desktop.press(c.key);
        EXPECT_EQ(desktop.focused(), item(dialog, c.to)) << c.name;
        pump();
        // The messages are not cleared between cases, so this covers the preparation and the focus
        // change as well as the key.
        EXPECT_EQ(messages(), Strings{}) << c.name << ": Tab checks nothing";
    }
    // Into group one at B, Down to C (which it checks), Tab out to group
    // two, Shift+Tab back in at C.
    setCheck(RB_B, 1);
    desktop.focus(item(dialog, PB_GO));
    for (const Key key : {Key::tab, Key::down, Key::tab, Key::backTab}) {
        desktop.press(key);
    }
    EXPECT_EQ(desktop.focused(), item(dialog, RB_C));
    EXPECT_EQ(checks({RB_B, RB_C}), (Strings{"0/0", "1/1"}));
}

// The groups of the form: [EF_NAME EF_SECRET PB_GO], [GB_ONE RB_A RB_B
// RB_C], [GB_TWO RB_X RB_Y], [CK_OPT PB_HIDDEN PB_OFF] with the one
// button hidden and the other disabled.
TEST_F(ControlsTest, ArrowKeysMoveWithinTheGroupAndPressTheRadioButtonsTheyReach) {
    // Each WM_CONTROL with the check states both groups had when the
    // owner got it: "106: 010 01" is RB_B with B checked in group one and
    // Y in group two.
    recorder().hook = [&](HWND window, ULONG message, MPARAM mp1, MPARAM, MRESULT &) {
        if (message == WM_CONTROL) {
            std::string states = std::to_string(SHORT1FROMMP(mp1)) + ": ";
            // The 0 is no control; it stands for the space between the digits of group one and
            // those of group two.
            for (const LONG id : {RB_A, RB_B, RB_C, LONG{0}, RB_X, RB_Y}) {
                states += id == 0 ? " " : std::to_string(queryCheck(window, id));
            }
            // Overwrites the entry just recorded for this WM_CONTROL, which relies on the recorder
            // adding a message to the list before it calls the hook.
            messages().back() = states;
        }
        return false;
    };
    struct Case {
        const char *name;
        LONG from; // clicked into: the focus, and no check changed
        std::vector<Key> keys;
        LONG to;
        // Where the focus does not move, the reason stays the one that desktop.focus() left, which
        // is FocusReason::other.
        FocusReason reason;
        Strings notified;
    } const cases[] = {
        {"down through group one, across its end and past its group box",
         RB_A,
         {Key::down, Key::down, Key::down},
         RB_A,
         FocusReason::keyboardForward,
         {"106: 010 01", "107: 001 01", "105: 100 01"}},
        {"right goes forward",
         RB_A,
         {Key::right},
         RB_B,
         FocusReason::keyboardForward,
         {"106: 010 01"}},
        {"up across the group's start",
         RB_A,
         {Key::up},
         RB_C,
         FocusReason::keyboardBackward,
         {"107: 001 01"}},
        {"left goes backward",
         RB_C,
         {Key::left, Key::left},
         RB_A,
         FocusReason::keyboardBackward,
         {"106: 010 01", "105: 100 01"}},
        {"group two keeps to itself",
         RB_Y,
         {Key::down, Key::down},
         RB_Y,
         FocusReason::keyboardForward,
         {"109: 100 10", "110: 100 01"}},
        {"no other control of the group takes the focus",
         CK_OPT,
         {Key::down, Key::up},
         CK_OPT,
         FocusReason::other,
         {}},
        {"a push button moves on to the entry fields of its group",
         PB_GO,
         {Key::down},
         EF_NAME,
         FocusReason::keyboardForward,
         {}},
        {"and back", PB_GO, {Key::up}, EF_SECRET, FocusReason::keyboardBackward, {}},
        {"an entry field keeps its arrows",
         EF_SECRET,
         {Key::up, Key::down, Key::left, Key::right},
         EF_SECRET,
         FocusReason::other,
         {}},
    };
    for (const Case &c : cases) {
        // A and Y are checked before each case. That is the "100 01" from which the expected
        // strings follow: Down from A gives "010 01", and Down from Y wraps to X and gives "100
        // 10".
        setCheck(RB_A, 1);
        setCheck(RB_B, 0);
        setCheck(RB_C, 0);
        setCheck(RB_X, 0);
        setCheck(RB_Y, 1);
        // Gives the focus without clicking, so the starting checks stay as they were set even when
        // the case starts at a button that is not checked.
        desktop.focus(item(dialog, c.from));
        messages().clear();
        for (const Key key : c.keys) {
            desktop.press(key);
            // The queue is emptied after each key, so that the hook reads the states that key
            // produced and not those left by the last one.
            pump();
        }
        EXPECT_EQ(desktop.focused(), item(dialog, c.to)) << c.name;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(dialog, c.to)) << c.name;
        EXPECT_EQ(desktop.focusReason(), c.reason) << c.name;
        EXPECT_EQ(messages(), c.notified) << c.name;
        // The check box must not be taken along when arrow keys check buttons, neither when it has
        // the focus nor when keys are pressed in the radio groups.
        EXPECT_EQ(checks({CK_OPT}), Strings{"0/0"}) << c.name << ": the check box is no radio";
    }
}

TEST_F(ControlsTest, TheFrameTextIsItsTitle) {
    ASSERT_TRUE(WinSetWindowText(dialog, "New title [SHA1]"));
    EXPECT_EQ(desktop.title(dialog), "New title [SHA1]");
    EXPECT_EQ(text(dialog), "New title [SHA1]");
    // A null text is accepted and counts as an empty one.
    ASSERT_TRUE(WinSetWindowText(dialog, nullptr));
    EXPECT_EQ(desktop.title(dialog), "");
}

TEST_F(ControlsTest, WindowFromIdComparesTheLow16Bits) {
    // 0x10000 + PB_GO differs from PB_GO only above the low 16 bits, so it finds the same button.
    // In the same way 0xFFFF matches the id -1, whose low 16 bits are all set.
    EXPECT_EQ(WinWindowFromID(dialog, 0x10000 + PB_GO), item(dialog, PB_GO));
    EXPECT_EQ(WinWindowFromID(dialog, 0xFFFF), item(dialog, ST_LABEL)) << "the id -1";
    EXPECT_EQ(WinWindowFromID(dialog, 4242), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(item(dialog, PB_GO), PB_GO), NULLHANDLE) << "a control is no parent";
}

} // namespace
} // namespace test
