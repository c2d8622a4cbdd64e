// The dialog manager: building a dialog from its template, WM_INITDLG and
// the first focus, dialog units and positions, the default dialog
// procedure, the keys of a dialog, and modal boxes.
#include "tests/platform/window/window_fixture.h"

#include "platform/window/backend_testing.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace test {
namespace {

using platform::Key;
using Strings = std::vector<std::string>;

class DialogTest : public WindowTest {};

TEST_F(DialogTest, InitDialogComesBeforeTheFrameShows) {
    int params = 7;
    MPARAM init_focus = nullptr;
    MPARAM init_params = nullptr;
    // The hook only looks: returning false leaves the message to the normal handling, so the
    // dialog comes up as it would without the hook. The captured variables stay null unless
    // WM_INITDLG really arrives.
    recorder().hook = [&](HWND, ULONG message, MPARAM mp1, MPARAM mp2, MRESULT &) {
        if (message == WM_INITDLG) {
            init_focus = mp1;
            init_params = mp2;
        }
        return false;
    };
    const HWND dialog = load(DLG_FORM, recording_procedure, &params);
    // The recorded text carries the frame's state at the moment of the message. A frame shown
    // before WM_INITDLG would lose the "(hidden)" and fail here, although the checks below, made
    // after loading, would still pass.
    EXPECT_EQ(messages(), Strings{"WM_INITDLG (hidden)"});
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    EXPECT_TRUE(desktop.isVisible(dialog));
    EXPECT_EQ(desktop.activeFrame(), dialog);
    EXPECT_EQ(LONGFROMMP(init_focus), item(dialog, EF_NAME)) << "mp1: the first tab stop";
    EXPECT_EQ(init_params, &params) << "mp2: the creation parameters";
}

TEST_F(DialogTest, TheFirstTabStopGetsTheFocusUnlessTheProcedureTakesIt) {
    const HWND chosen = load(DLG_FORM);
    EXPECT_EQ(desktop.focused(), item(chosen, EF_NAME)) << "WM_INITDLG answered FALSE";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(chosen, EF_NAME));
    WinDestroyWindow(chosen);

    // Returning true makes the hook's result the procedure's answer, and it does so for WM_INITDLG
    // alone. TRUE as that answer means the procedure has seen to the focus itself, so the manager
    // must not move it to the first tab stop. This hook sets no focus, which leaves no control
    // focused at all.
    recorder().hook = [](HWND, ULONG message, MPARAM, MPARAM, MRESULT &result) {
        result = MRFROMLONG(TRUE);
        return message == WM_INITDLG;
    };
    const HWND kept = load(DLG_FORM);
    EXPECT_EQ(desktop.focused(), NULLHANDLE) << "WM_INITDLG answered TRUE";
    // The two queries differ on purpose: the desktop names a focused control, while WinQueryFocus
    // falls back to the active frame when no control has the focus.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), kept) << "only the frame is active";
}

TEST_F(DialogTest, AFrameWithoutVisibleStyleStaysHidden) {
    const HWND dialog = load(DLG_HIDDEN);
    EXPECT_FALSE(WinIsWindowVisible(dialog));
    EXPECT_FALSE(desktop.isVisible(dialog));
    // Visibility is that of the whole chain of parents. The button reads as hidden because its
    // frame is, and showing the frame alone below is enough to bring the button up.
    EXPECT_FALSE(WinIsWindowVisible(item(dialog, DID_OK))) << "a control of a hidden frame";
    EXPECT_TRUE(WinShowWindow(dialog, TRUE));
    EXPECT_TRUE(desktop.isVisible(item(dialog, DID_OK)));
}

TEST_F(DialogTest, TheTemplatesTextsAndStatesReachTheDesktop) {
    const HWND dialog = load(DLG_FORM);
    EXPECT_EQ(desktop.title(dialog), "Form");
    EXPECT_EQ(text(dialog), "Form");
    EXPECT_EQ(desktop.text(item(dialog, PB_GO)), "Go");
    EXPECT_EQ(desktop.text(item(dialog, EF_READONLY)), "fixed");
    EXPECT_EQ(desktop.textLimit(item(dialog, EF_NAME)), 127u);
    EXPECT_FALSE(desktop.isVisible(item(dialog, PB_HIDDEN)));
    EXPECT_FALSE(desktop.isEnabled(item(dialog, PB_OFF)));
    EXPECT_FALSE(WinIsWindowEnabled(item(dialog, PB_OFF)));
    // Later tests find windows by template and control id in this way, because the handle of a
    // modal box is never returned to the caller. These two lines prove that the lookup gives the
    // same handles as the API.
    EXPECT_EQ(desktop.dialog(DLG_FORM), dialog);
    EXPECT_EQ(desktop.control(DLG_FORM, RB_B), item(dialog, RB_B));
    EXPECT_FALSE(desktop.isModal(dialog));
}

TEST_F(DialogTest, DialogUnitsBecomePixelsOfTheHeadlessFont) {
    // One horizontal unit is 8 / 4 = 2 pixels, one vertical unit 16 / 8 = 2.
    const HWND dialog = load(DLG_FORM);
    struct Case {
        const char *name;
        HWND window;
        platform::Rect pixels;
    } const cases[] = {
        {"frame, on the desktop", dialog, {100, 80, 400, 300}},
        {"static at 5, 130", item(dialog, ST_LABEL), {10, 260, 80, 16}},
        {"entry field at 50, 115", item(dialog, EF_SECRET), {100, 230, 200, 16}},
        {"icon at the origin corner", item(dialog, ST_ICON), {10, 10, 46, 40}},
    };
    for (const Case &c : cases) {
        // The desktop's own rectangle and the one from WinQueryWindowPos are compared with the
        // same numbers, so a conversion made on only one of the two paths shows up. For the static
        // text, 5, 130 in units gives 10, 260 in pixels.
        const platform::Rect shown = desktop.rect(c.window);
        EXPECT_EQ((std::vector<LONG>{shown.x, shown.y, shown.cx, shown.cy}),
                  (std::vector<LONG>{c.pixels.x, c.pixels.y, c.pixels.cx, c.pixels.cy}))
            << c.name << " as the backend got it";
        // Starting from zeros keeps a failed query from passing on the values of the case before.
        SWP swp{};
        ASSERT_TRUE(WinQueryWindowPos(c.window, &swp)) << c.name;
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                  (std::vector<LONG>{c.pixels.x, c.pixels.y, c.pixels.cx, c.pixels.cy}))
            << c.name << " as WinQueryWindowPos reports it";
    }
}

// The headless desktop with another font, as a real desktop has: units
// become fractions of pixels and are rounded to the nearest. Its group
// boxes have a frame of 3 pixels and a title of 20 pixels, 5 more than the
// line of the font that templates leave for it.
class OddFontDesktop final : public platform::Backend {
  public:
    // Keeps a reference, so the inner backend must outlive this one. Every call goes on to it
    // unchanged except fontMetrics and desktopRect, which makes the font and the screen size the
    // only differences the dialog manager can see.
    explicit OddFontDesktop(platform::HeadlessBackend &inner) : d_(inner) {}
    bool open() override { return d_.open(); }
    void close() override { d_.close(); }
    // A width of 7 and a height of 15 do not divide evenly by the 4 and 8 units of a character
    // cell, which is what makes rounding visible. The last four numbers are the group box's edges,
    // with the title's 20 pixels at the top.
    platform::FontMetrics fontMetrics() const override { return {7, 15, {3, 3, 3, 20}}; }
    platform::Rect desktopRect() const override { return {0, 0, 1280, 1024}; }
    void createFrame(HWND f, const platform::FrameInfo &i) override { d_.createFrame(f, i); }
    void createControl(HWND c, const platform::ControlInfo &i) override { d_.createControl(c, i); }
    void destroyWindow(HWND w) override { d_.destroyWindow(w); }
    void showWindow(HWND w, bool v) override { d_.showWindow(w, v); }
    void enableWindow(HWND w, bool e) override { d_.enableWindow(w, e); }
    void moveFrame(HWND f, LONG x, LONG y) override { d_.moveFrame(f, x, y); }
    std::optional<POINTL> framePosition(HWND f) const override { return d_.framePosition(f); }
    void setWindowText(HWND w, std::string_view t) override { d_.setWindowText(w, t); }
    void setCheckState(HWND c, int s) override { d_.setCheckState(c, s); }
    void setTextLimit(HWND c, ULONG l) override { d_.setTextLimit(c, l); }
    void setFocus(HWND c, platform::FocusReason r) override { d_.setFocus(c, r); }
    void activateFrame(HWND f) override { d_.activateFrame(f); }
    bool waitForInput(platform::InputSink &s) override { return d_.waitForInput(s); }
    platform::Waited waitForInputUntil(platform::InputSink &s, platform::Milliseconds t) override {
        return d_.waitForInputUntil(s, t);
    }
    platform::Milliseconds now() const override { return d_.now(); }
    bool clipboardOpen() override { return d_.clipboardOpen(); }
    void clipboardClose() override { d_.clipboardClose(); }
    void clipboardEmpty() override { d_.clipboardEmpty(); }
    void clipboardSetText(const std::string &t) override { d_.clipboardSetText(t); }
    void clipboardSetData(const std::string &f, const std::string &b) override {
        d_.clipboardSetData(f, b);
    }
    bool clipboardText(std::string &t) override { return d_.clipboardText(t); }

  private:
    platform::HeadlessBackend &d_;
};

// A plain TEST without the fixture, because the other backend has to be in place before
// WinInitialize and the queue are made. It therefore sets up and takes down the queue and the
// anchor block itself.
TEST(DialogUnits, RoundToTheNearestPixelOfAnyFont) {
    OddFontDesktop desktop(platform::headless());
    platform::set_backend(&desktop);
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    const HWND dialog =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recording_procedure, 0, DLG_FORM, nullptr);
    // Horizontal unit 7 / 4 = 1.75 pixels, vertical unit 15 / 8 = 1.875.
    struct Case {
        const char *name;
        HWND window;
        std::vector<LONG> pixels;
    } const cases[] = {
        {"frame 50, 40, 200 x 150", dialog, {88, 75, 350, 281}},
        {"static 5, 130, 40 x 8", WinWindowFromID(dialog, 0xFFFF), {9, 244, 70, 15}},
        {"button 155, 112, 40 x 14", WinWindowFromID(dialog, PB_GO), {271, 210, 70, 26}},
        // 9, 94, 105 x 103, grown by the frame and the taller title.
        {"group box 5, 50, 60 x 55", WinWindowFromID(dialog, GB_ONE), {6, 91, 111, 111}},
        {"its radio button 10, 85, 40 x 10", WinWindowFromID(dialog, RB_A), {18, 159, 70, 19}},
    };
    for (const Case &c : cases) {
        SWP swp{};
        WinQueryWindowPos(c.window, &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), c.pixels) << c.name;
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // The backend is a global pointer and the desktop above is a local object. Without this line
    // the tests that follow would call through a pointer to an object that no longer exists. It
    // comes after WinTerminate, so the shutdown still reaches the backend that the windows were
    // created on.
    platform::set_backend(&platform::headless());
}

TEST_F(DialogTest, MovesAreDesktopPixelsOfTheLowerLeftCorner) {
    const HWND dialog = load(DLG_FORM);
    SWP swp{};
    struct Case {
        const char *name;
        LONG x, y;
    } const cases[] = {
        {"inside the screen", 300, 200},
        {"negative, off the screen", -40, -25},
        {"beyond the screen", 5000, 4000},
    };
    for (const Case &c : cases) {
        // The zero width and height are ignored because SWP_SIZE is not given, which the size
        // checks below confirm.
        EXPECT_TRUE(WinSetWindowPos(dialog, HWND_TOP, c.x, c.y, 0, 0, SWP_MOVE)) << c.name;
        EXPECT_EQ(desktop.position(dialog).x, c.x) << c.name;
        EXPECT_EQ(desktop.position(dialog).y, c.y) << c.name;
        ASSERT_TRUE(WinQueryWindowPos(dialog, &swp));
        EXPECT_EQ(swp.x, c.x) << c.name;
        EXPECT_EQ(swp.y, c.y) << c.name;
        EXPECT_EQ(swp.cx, 400) << c.name << ": the size stays";
        EXPECT_EQ(swp.cy, 300) << c.name << ": the size stays";
    }
    desktop.dragFrame(dialog, 12, 34);
    ASSERT_TRUE(WinQueryWindowPos(dialog, &swp));
    EXPECT_EQ(swp.x, 12) << "moved by the user";
    EXPECT_EQ(swp.y, 34) << "moved by the user";
    // Here the backend moves the frame but sends no event. The query can only be right if it asks
    // the desktop for the frame's present position instead of relying on the last one it was told.
    desktop.dragFrameUnreported(dialog, 56, 78);
    ASSERT_TRUE(WinQueryWindowPos(dialog, &swp));
    EXPECT_EQ(swp.x, 56) << "moved without a word from the window manager";
    EXPECT_EQ(swp.y, 78) << "moved without a word from the window manager";
}

// Screens of the placement tables: the headless desktop's one, and a pair
// side by side, the second taller.
const std::vector<platform::Rect> oneScreen{{0, 0, 1024, 768}};
// The second screen covers x from 1024 to 2304 and y from 0 to 1024. Above the first screen, from
// y = 768 up, there is no screen at all, so the area covered by the pair is not a rectangle.
const std::vector<platform::Rect> twoScreens{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};

// A dialog of the desktop first shows where its procedure put it at
// WM_INITDLG (a stored position) while a third of it and of its title bar
// are on the screens; else fully on the screen nearest to that place.
// DLG_FORM is 400 x 300 pixels under a title bar of 20: 400 x 320 in all.
TEST_F(DialogTest, ADialogFirstShowsWhereTheUserCanReachIt) {
    struct Case {
        const char *name;
        std::vector<platform::Rect> screens;
        POINTL asked;
        POINTL shown;
    } const cases[] = {
        {"on the screen: exactly there", oneScreen, {300, 200}, {300, 200}},
        {"partly off, a third of it and of its title bar on", oneScreen, {800, -100}, {800, -100}},
        {"less than a third on: onto the screen", oneScreen, {900, -150}, {624, 0}},
        {"7 of the 20 pixel rows of its title bar on", oneScreen, {100, 461}, {100, 461}},
        {"6 of the 20 pixel rows of its title bar on", oneScreen, {100, 462}, {100, 448}},
        {"far beyond the top right corner", oneScreen, {3000, 3000}, {624, 448}},
        {"far below the lower left corner", oneScreen, {-5000, -5000}, {0, 0}},
        {"extreme coordinates", oneScreen, {INT32_MIN, INT32_MAX}, {0, 448}},
        {"wholly on the second screen: exactly there", twoScreens, {1900, 300}, {1900, 300}},
        {"across both screens, a third on them together", twoScreens, {900, 600}, {900, 600}},
        {"mostly off the second screen: onto it", twoScreens, {2200, 300}, {1904, 300}},
        {"off both: onto the nearer", twoScreens, {3000, 900}, {1904, 704}},
        {"left of both, as high as only the second: the first is nearer",
         twoScreens,
         {-600, 800},
         {0, 448}},
        {"larger than its screen: its top left corner on it",
         {{0, 0, 300, 200}},
         {50, 50},
         {0, -120}},
    };
    for (const Case &c : cases) {
        desktop.setScreens(c.screens);
        recorder().hook = [&c](HWND window, ULONG message, MPARAM, MPARAM, MRESULT &) {
            if (message == WM_INITDLG) {
                // Moves the frame while it is still hidden, as a program restoring a stored
                // position does. The placement rule is applied afterwards, when the frame is first
                // shown, and may override this.
                WinSetWindowPos(window, HWND_TOP, c.asked.x, c.asked.y, 0, 0, SWP_MOVE);
            }
            return false;
        };
        const HWND dialog = load(DLG_FORM);
        EXPECT_EQ((std::vector<LONG>{desktop.position(dialog).x, desktop.position(dialog).y}),
                  (std::vector<LONG>{c.shown.x, c.shown.y}))
            << c.name;
        SWP swp{};
        ASSERT_TRUE(WinQueryWindowPos(dialog, &swp)) << c.name;
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y}), (std::vector<LONG>{c.shown.x, c.shown.y}))
            << c.name << ", as WinQueryWindowPos reports it";
        WinDestroyWindow(dialog);
    }
}

// A box opens centred over its owner, wherever the user moved the owner,
// and fully on a screen. DLG_BOX is 220 x 120 pixels under its title bar,
// DLG_FORM 400 x 300.
TEST_F(DialogTest, ABoxOpensCentredOverItsOwnerAndOnAScreen) {
    struct Case {
        const char *name;
        std::vector<platform::Rect> screens;
        POINTL owner;
        POINTL box;
    } const cases[] = {
        {"over its owner", oneScreen, {300, 200}, {390, 290}},
        {"owner partly below and right of the screen", oneScreen, {800, -100}, {804, 0}},
        {"owner partly left of the screen", oneScreen, {-150, 440}, {0, 530}},
        {"owner on the second screen", twoScreens, {1900, 300}, {1990, 390}},
    };
    const HWND owner = load(DLG_FORM);
    for (const Case &c : cases) {
        desktop.setScreens(c.screens);
        desktop.dragFrame(owner, c.owner.x, c.owner.y);
        POINTL shown{};
        // The position has to be read from inside the box's own loop, since the box is already
        // destroyed when WinDlgBox returns. The click on OK is what lets it return.
        desktop.then([&shown](platform::HeadlessBackend &d) {
            shown = d.position(d.dialog(DLG_BOX));
            d.click(d.control(DLG_BOX, DID_OK));
        });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, recording_procedure, 0, DLG_BOX, nullptr),
                  ULONG{DID_OK})
            << c.name;
        EXPECT_EQ((std::vector<LONG>{shown.x, shown.y}), (std::vector<LONG>{c.box.x, c.box.y}))
            << c.name;
    }
}

TEST_F(DialogTest, WhatCannotBeMovedOrResizedStaysPut) {
    const HWND dialog = load(DLG_FORM);
    // A request that includes a resize is refused as a whole: the move that came with it is not
    // carried out either, as the unchanged 100, 80 below shows.
    EXPECT_FALSE(WinSetWindowPos(dialog, HWND_TOP, 1, 2, 10, 10, SWP_MOVE | SWP_SIZE));
    EXPECT_FALSE(WinSetWindowPos(item(dialog, PB_GO), HWND_TOP, 1, 2, 0, 0, SWP_MOVE));
    SWP swp{};
    WinQueryWindowPos(dialog, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{100, 80, 400, 300}));
    WinQueryWindowPos(item(dialog, PB_GO), &swp);
    // The button's place in its template, 155, 112 units, times 2 pixels.
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y}), (std::vector<LONG>{310, 224}));
}

TEST_F(DialogTest, LoadFailsWithoutWhatItNeeds) {
    struct Case {
        const char *name;
        HWND parent, owner;
        HMODULE module;
        ULONG id;
    } const cases[] = {
        {"no such template", HWND_DESKTOP, HWND_DESKTOP, 0, 999},
        {"another module", HWND_DESKTOP, HWND_DESKTOP, 5, DLG_FORM},
        {"an owner that does not exist", HWND_DESKTOP, 0x7777, 0, DLG_FORM},
        {"a parent that is not the desktop", 0x7777, HWND_DESKTOP, 0, DLG_FORM},
    };
    for (const Case &c : cases) {
        // Both ways of opening a dialog must refuse the same inputs, each with its own failure
        // value: NULLHANDLE from WinLoadDlg and DID_ERROR from WinDlgBox. The two checks after the
        // loop show that the refusal comes before the procedure is called and leaves no frame
        // behind.
        EXPECT_EQ(WinLoadDlg(c.parent, c.owner, recording_procedure, c.module, c.id, nullptr),
                  NULLHANDLE)
            << c.name;
        EXPECT_EQ(WinDlgBox(c.parent, c.owner, recording_procedure, c.module, c.id, nullptr),
                  DID_ERROR)
            << c.name;
    }
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(desktop.dialog(DLG_FORM), NULLHANDLE);
}

TEST_F(DialogTest, NoQueueNoDialog) {
    WinDestroyMsgQueue(hmq);
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, recording_procedure, 0, DLG_FORM, nullptr),
              NULLHANDLE);
    // The fixture's own queue was destroyed above, so its member is given a live one again before
    // the test ends.
    hmq = WinCreateMsgQueue(hab, 0);
}

TEST_F(DialogTest, DefaultProcedureRows) {
    const HWND modeless = load(DLG_FORM);
    QMSG posted{};
    struct Case {
        const char *name;
        ULONG message;
        MPARAM mp1;
        Strings posts;
    } const cases[] = {
        {"WM_INITDLG", WM_INITDLG, nullptr, {}},
        {"WM_COMMAND, modeless: nothing", WM_COMMAND, MPFROMSHORT(PB_GO), {}},
        {"WM_CLOSE: DID_CANCEL posted", WM_CLOSE, nullptr, {"WM_COMMAND 2 source 0"}},
        {"WM_CONTROL", WM_CONTROL, MPFROM2SHORT(RB_A, BN_CLICKED), {}},
        {"a message nobody knows", 0x4321, MPFROMLONG(9), {}},
    };
    for (const Case &c : cases) {
        // The default procedure is called directly, past the recorder, so whatever it does shows
        // only in its return value and in the queue. The loop below empties that queue, which
        // keeps one row's posts from counting for the next.
        EXPECT_EQ(WinDefDlgProc(modeless, c.message, c.mp1, nullptr), nullptr) << c.name;
        Strings posts;
        while (WinPeekMsg(hab, &posted, NULLHANDLE, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(posted.hwnd, modeless) << c.name;
            posts.push_back(describe(posted.hwnd, posted.msg, posted.mp1, posted.mp2));
        }
        EXPECT_EQ(posts, c.posts) << c.name;
        EXPECT_TRUE(WinIsWindowVisible(modeless)) << c.name;
    }
}

TEST_F(DialogTest, DefaultProcedureDismissesAModalBoxWithTheCommand) {
    const HWND owner = load(DLG_FORM);
    desktop.then([](platform::HeadlessBackend &d) {
        const HWND box = d.dialog(DLG_BOX);
        EXPECT_TRUE(d.isModal(box));
        // The low word of mp1, the button's id, becomes the result of WinDlgBox. The same message
        // to a modeless dialog does nothing, as the table of the test before has it.
        EXPECT_EQ(WinDefDlgProc(box, WM_COMMAND, MPFROMSHORT(PB_OTHER), nullptr), nullptr);
        EXPECT_FALSE(d.isVisible(box)) << "dismissed at once";
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, owner, recording_procedure, 0, DLG_BOX, nullptr),
              ULONG{PB_OTHER});
    EXPECT_FALSE(desktop.ranOut());
}

TEST_F(DialogTest, KeysAndTheSystemMenu) {
    struct Case {
        const char *name;
        std::function<void(platform::HeadlessBackend &, HWND)> act;
        // In the recorded text the number after WM_COMMAND is the id and the source tells how it
        // came about: 1 a push button, 3 an accelerator, 0 anything else.
        Strings messages;
    } const cases[] = {
        {"Escape: DID_CANCEL from an accelerator",
         [](platform::HeadlessBackend &d, HWND) { d.pressEscape(); },
         {"WM_COMMAND 2 source 3"}},
        {"Close from the system menu: WM_CLOSE, then DID_CANCEL from the default procedure",
         [](platform::HeadlessBackend &d, HWND f) { d.closeFromSystemMenu(f); },
         {"WM_CLOSE", "WM_COMMAND 2 source 0"}},
        {"Enter, without a default button: nothing",
         [](platform::HeadlessBackend &d, HWND) { d.pressEnter(); },
         {}},
        {"Enter on a push button with the focus: presses it",
         [](platform::HeadlessBackend &d, HWND f) {
             d.focus(d.controlOf(f, PB_GO));
             d.pressEnter();
         },
         {"WM_COMMAND 103 source 1"}},
    };
    // One dialog serves all rows, which works because a modeless dialog survives DID_CANCEL. The
    // rows depend on their order: the last one moves the focus to a push button, and Enter in the
    // row before it would then no longer do nothing.
    const HWND dialog = load(DLG_FORM);
    for (const Case &c : cases) {
        messages().clear();
        c.act(desktop, dialog);
        pump();
        EXPECT_EQ(messages(), c.messages) << c.name;
    }
}

TEST_F(DialogTest, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
    using Desktop = platform::HeadlessBackend;
    struct Case {
        const char *name;
        std::function<void(Desktop &, HWND)> act;
        Strings messages;
    } const cases[] = {
        {"Enter in an entry field: the default button",
         [](Desktop &d, HWND) { d.pressEnter(); },
         {"WM_COMMAND 1 source 1"}},
        {"Enter on another push button: that one",
         [](Desktop &d, HWND f) {
             d.focus(d.controlOf(f, PB_OTHER));
             d.pressEnter();
         },
         {"WM_COMMAND 201 source 1"}},
        {"Enter on a check box: the default button, and the box stays as it was",
         [](Desktop &d, HWND f) {
             d.focus(d.controlOf(f, CK_OPT));
             d.pressEnter();
         },
         {"WM_COMMAND 1 source 1"}},
        {"Space on a push button: that one",
         [](Desktop &d, HWND f) {
             d.focus(d.controlOf(f, PB_OTHER));
             d.pressSpace();
         },
         {"WM_COMMAND 201 source 1"}},
        {"Space on a check box: toggles it",
         [](Desktop &d, HWND f) {
             d.focus(d.controlOf(f, CK_OPT));
             d.pressSpace();
         },
         {"WM_CONTROL 111 code 1"}},
        {"Space in an entry field: no button", [](Desktop &d, HWND) { d.pressSpace(); }, {}},
        {"the focused push button disabled since: the default button",
         [](Desktop &d, HWND f) {
             d.focus(d.controlOf(f, PB_OTHER));
             WinEnableWindow(d.controlOf(f, PB_OTHER), FALSE);
             d.pressEnter();
         },
         {"WM_COMMAND 1 source 1"}},
        {"the default button disabled: nothing",
         [](Desktop &d, HWND f) {
             WinEnableWindow(d.controlOf(f, DID_OK), FALSE);
             d.pressEnter();
         },
         {}},
        {"the default button hidden: nothing",
         [](Desktop &d, HWND f) {
             WinShowWindow(d.controlOf(f, DID_OK), FALSE);
             d.pressEnter();
         },
         {}},
    };
    for (const Case &c : cases) {
        // Each row needs a new dialog, since rows move the focus, toggle the check box and disable
        // or hide buttons.
        const HWND dialog = load(DLG_DEFAULT);
        messages().clear();
        c.act(desktop, dialog);
        pump();
        EXPECT_EQ(messages(), c.messages) << c.name;
        // Only the row for Space on the check box expects this message, so it is the only one
        // where the box may end up checked. Enter on the same check box must leave it at 0.
        const bool toggled = c.messages == Strings{"WM_CONTROL 111 code 1"};
        EXPECT_EQ(queryCheck(dialog, CK_OPT), toggled ? 1 : 0) << c.name;
        WinDestroyWindow(dialog);
    }
}

TEST_F(DialogTest, EscapeGoesToTheActiveDialog) {
    const HWND first = load(DLG_FORM);
    const HWND second = load(DLG_DEFAULT);
    EXPECT_EQ(desktop.activeFrame(), second);
    desktop.pressEscape();
    QMSG posted{};
    // The message is taken from the queue without being dispatched, because the window it is
    // addressed to is the point here. PM_REMOVE makes sure the next look finds the next Escape and
    // not this one.
    ASSERT_TRUE(WinPeekMsg(hab, &posted, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(posted.hwnd, second);
    WinSetFocus(HWND_DESKTOP, first); // the program activates it
    desktop.pressEscape();
    ASSERT_TRUE(WinPeekMsg(hab, &posted, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(posted.hwnd, first);
    desktop.focus(item(second, EF_NAME)); // the user clicks into the other one
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), item(second, EF_NAME));
    desktop.pressEscape();
    ASSERT_TRUE(WinPeekMsg(hab, &posted, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(posted.hwnd, second);
}

TEST_F(DialogTest, DismissingAModelessDialogHidesIt) {
    const HWND dialog = load(DLG_FORM);
    EXPECT_TRUE(WinDismissDlg(dialog, 5));
    EXPECT_FALSE(desktop.isVisible(dialog));
    EXPECT_TRUE(desktop.exists(dialog)) << "hidden, not destroyed";
}

// A modal box run from a modeless owner: what the user does meanwhile.
class ModalTest : public WindowTest {
  protected:
    // The messages are cleared after the owner is loaded, so its own WM_INITDLG does not appear in
    // what the tests compare.
    void SetUp() override {
        WindowTest::SetUp();
        owner = load(DLG_FORM);
        messages().clear();
    }
    // Returns only when the box is over, so the steps that act on it must be queued with
    // desktop.then beforehand. The backend runs them while the box's loop waits for input.
    ULONG runBox(ULONG id = DLG_BOX) {
        return WinDlgBox(HWND_DESKTOP, owner, recording_procedure, 0, id, nullptr);
    }
    HWND owner = NULLHANDLE;
};

TEST_F(ModalTest, TheOwnerIsDisabledAndDeafWhileTheBoxLives) {
    // Starts at a value no check state has, so the 0 expected later also proves that the step ran.
    int check_while_boxed = -1;
    desktop.then([&](platform::HeadlessBackend &d) {
        EXPECT_FALSE(d.isEnabled(owner));
        EXPECT_FALSE(WinIsWindowEnabled(owner));
        EXPECT_EQ(d.activeFrame(), d.dialog(DLG_BOX));
        // Everything aimed at the owner is ignored.
        d.click(d.controlOf(owner, PB_GO));
        d.click(d.controlOf(owner, RB_B));
        d.click(d.controlOf(owner, CK_OPT));
        d.type(d.controlOf(owner, EF_NAME), "typed");
        d.press(owner, Key::escape);
        d.closeFromSystemMenu(owner);
        check_while_boxed = d.checkState(d.controlOf(owner, RB_B));
    });
    // A separate step, played after the attempts on the owner and inside the same box. Anything
    // the owner had let through would stand in the messages between WM_INITDLG and this click's
    // WM_COMMAND.
    desktop.then([](platform::HeadlessBackend &d) { d.click(d.control(DLG_BOX, DID_OK)); });
    EXPECT_EQ(runBox(), ULONG{DID_OK});
    EXPECT_FALSE(desktop.ranOut());
    EXPECT_EQ(messages(), (Strings{"WM_INITDLG (hidden)", "WM_COMMAND 1 source 1"}))
        << "only the box heard anything";
    EXPECT_EQ(check_while_boxed, 0);
    EXPECT_EQ(queryCheck(owner, RB_B), 0);
    EXPECT_EQ(queryCheck(owner, CK_OPT), 0);
    EXPECT_EQ(text(item(owner, EF_NAME)), "");
    EXPECT_EQ(desktop.text(item(owner, EF_NAME)), "") << "the desktop shows the refusal";
    EXPECT_EQ(desktop.dialog(DLG_BOX), NULLHANDLE) << "the box is destroyed";
    EXPECT_TRUE(desktop.isEnabled(owner));
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_EQ(desktop.activeFrame(), owner);
    EXPECT_EQ(desktop.focused(), item(owner, EF_NAME)) << "the owner's focus comes back";
}

TEST_F(ModalTest, EscapeAndTheSystemMenuCancelTheBox) {
    desktop.then([](platform::HeadlessBackend &d) { d.pressEscape(); });
    EXPECT_EQ(runBox(), ULONG{DID_CANCEL});
    // This way takes two messages: the default procedure answers WM_CLOSE by posting WM_COMMAND
    // with DID_CANCEL, and that command then dismisses the box with the same result as Escape.
    desktop.then([](platform::HeadlessBackend &d) { d.closeFromSystemMenu(d.dialog(DLG_BOX)); });
    EXPECT_EQ(runBox(), ULONG{DID_CANCEL});
    EXPECT_FALSE(desktop.ranOut());
}

TEST_F(ModalTest, AnOwnerDisabledBeforeStaysDisabled) {
    // The box disables its owner and gives it back at the end. It must restore the state it found
    // and not simply enable the owner, or a frame the program had disabled would come alive.
    WinEnableWindow(owner, FALSE);
    desktop.then([](platform::HeadlessBackend &d) { d.click(d.control(DLG_BOX, PB_OTHER)); });
    EXPECT_EQ(runBox(), ULONG{PB_OTHER});
    EXPECT_FALSE(WinIsWindowEnabled(owner));
}

TEST_F(ModalTest, ASystemModalBoxBlocksEveryOtherFrame) {
    const HWND other = load(DLG_DEFAULT); // not the box's owner
    messages().clear();
    desktop.then([&](platform::HeadlessBackend &d) {
        // The other frame still counts as enabled, unlike the owner of a box. Its input is held
        // back by the system modal box itself, so the enabled state alone does not tell whether a
        // frame can be used.
        EXPECT_TRUE(d.isEnabled(other));
        d.click(d.controlOf(other, DID_OK));
        d.press(other, Key::escape);
        d.type(d.controlOf(other, EF_NAME), "x");
    });
    desktop.then([](platform::HeadlessBackend &d) { d.click(d.control(DLG_SYSMODAL, DID_OK)); });
    EXPECT_EQ(runBox(DLG_SYSMODAL), ULONG{DID_OK});
    EXPECT_EQ(messages(), (Strings{"WM_INITDLG (hidden)", "WM_COMMAND 1 source 1"}));
    EXPECT_EQ(text(item(other, EF_NAME)), "");
    // Once it is gone, the other frame hears again.
    desktop.click(item(other, DID_OK));
    pump();
    EXPECT_EQ(messages().back(), "WM_COMMAND 1 source 1");
    // WM_INITDLG and WM_COMMAND of the box, then the one click made after it closed. The click,
    // the Escape and the typing from during the box were dropped, not kept for later.
    EXPECT_EQ(messages().size(), 3u);
}

TEST_F(ModalTest, QuitDuringTheBoxEndsBothLoops) {
    // The box's loop takes WM_QUIT out of the queue and ends with DID_ERROR. It has to post the
    // message again, or the program's main loop would never learn that it should stop.
    desktop.then([](platform::HeadlessBackend &) { WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0); });
    EXPECT_EQ(runBox(), DID_ERROR);
    EXPECT_EQ(desktop.dialog(DLG_BOX), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    QMSG message{};
    EXPECT_FALSE(WinGetMsg(hab, &message, NULLHANDLE, 0, 0)) << "WM_QUIT posted again";
    EXPECT_EQ(message.msg, WM_QUIT);
    EXPECT_FALSE(desktop.ranOut()) << "the outer loop got it without waiting";
}

TEST_F(ModalTest, InputRunningOutEndsTheBoxInsteadOfHanging) {
    // No step was queued, so the first wait finds no input. The loop must take that as its end and
    // still clean up: the box is destroyed and the owner enabled.
    EXPECT_EQ(runBox(), DID_ERROR);
    EXPECT_TRUE(desktop.ranOut());
    EXPECT_EQ(desktop.dialog(DLG_BOX), NULLHANDLE);
    EXPECT_TRUE(WinIsWindowEnabled(owner));
}

TEST_F(ModalTest, NestedBoxesGiveEachOwnerBackInTurn) {
    ULONG inner = 0;
    recorder().hook = [&](HWND window, ULONG message, MPARAM mp1, MPARAM, MRESULT &) {
        // Both boxes have a PB_OTHER and share this hook. Without the comparison of the window,
        // the inner box's own command would open yet another box instead of dismissing it.
        if (message == WM_COMMAND && SHORT1FROMMP(mp1) == PB_OTHER &&
            window == platform::headless().dialog(DLG_BOX)) {
            inner = WinDlgBox(HWND_DESKTOP, window, recording_procedure, 0, DLG_SYSMODAL, nullptr);
            // The inner result is already stored, so 77 can only come from this call. Returning
            // true keeps the default procedure from also handling the command, which would dismiss
            // the box with PB_OTHER.
            WinDismissDlg(window, 77);
            return true;
        }
        return false;
    };
    desktop.then([](platform::HeadlessBackend &d) { d.click(d.control(DLG_BOX, PB_OTHER)); });
    // Runs in the inner box's loop, nested in the outer one. At that moment both owners in the
    // chain are disabled, and each is given back when the box above it ends.
    desktop.then([&](platform::HeadlessBackend &d) {
        const HWND box = d.dialog(DLG_BOX);
        EXPECT_FALSE(d.isEnabled(box));
        EXPECT_FALSE(d.isEnabled(owner));
        d.click(d.control(DLG_SYSMODAL, PB_OTHER));
    });
    EXPECT_EQ(runBox(), 77u);
    EXPECT_EQ(inner, ULONG{PB_OTHER});
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_EQ(desktop.activeFrame(), owner);
}

TEST_F(ModalTest, DestroyingTheOwnerTakesItsBoxAlong) {
    // Destroys the owner from within the loop of its box. The box goes with it, and the loop must
    // notice that its window is gone: ranOut staying false shows that it ended for this reason and
    // not for lack of input.
    desktop.then([&](platform::HeadlessBackend &) { WinDestroyWindow(owner); });
    EXPECT_EQ(runBox(), DID_ERROR);
    EXPECT_FALSE(desktop.exists(owner));
    EXPECT_EQ(desktop.dialog(DLG_BOX), NULLHANDLE);
    EXPECT_FALSE(desktop.ranOut());
}

} // namespace
} // namespace test
