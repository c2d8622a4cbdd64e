// The headless backend: a desktop in memory, the reference implementation
// of platform::Backend, and the driver that tests use to act as the user
// and to read what the desktop shows.
//
// Desktop 1024 x 768 pixels on one screen (tests may set others), font
// 8 x 16 pixels (one dialog unit is 2 x 2 pixels) with group boxes drawn as
// templates expect them, frames whose title bar (when titled) is 20 pixels
// above their rectangle and which have no border, and a clipboard in memory
// that can hold text, data of another format only, or nothing, and can
// refuse to open.
//
// Input goes to the window system at once, as the user's would: a click
// on an auto radio button has checked it (and posted WM_CONTROL) when
// click returns. A whole run can be scripted instead: whenever the
// program waits for input with an empty queue, the backend runs the next
// step of the script. When the program waits and no step is left, the run
// has failed: ranOut() turns true, a line goes to standard error, and
// waitForInput returns false from then on, so that WinGetMsg ends the
// program's loop instead of hanging.
//
// Time is simulated. The desktop's clock (now()) stands still until a
// wait with a deadline moves it on to that deadline, or a test moves it
// (advanceClock), so that timers fall due at the same point of every run,
// however long the program's work takes. A step of the script runs at a
// wait with no deadline (the program is idle); a step given a moment
// (thenAt) runs at the first wait of either kind that reaches it, which
// is how a test acts while the program works on a timer.
#pragma once

#include "base/field_text.h"
#include "platform/api/pmwin.h"
#include "platform/window/backend.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class HeadlessBackend final : public Backend {
  public:
    static constexpr LONG desktopWidth = 1024;
    static constexpr LONG desktopHeight = 768;
    static constexpr LONG charWidth = 8;
    static constexpr LONG charHeight = 16;
    static constexpr LONG titleBarHeight = 20;

    using Step = std::function<void(HeadlessBackend &)>;

    // Back to a fresh desktop: no script, empty clipboard that opens,
    // display available, no allocation failure pending, one screen of the
    // desktop's size. Windows belong to the window system and are not
    // touched.
    void reset();

    // ---- the script
    void script(std::vector<Step> steps); // appended to what is left
    void then(Step step);
    // Appended to the script as well: runs once the clock reads time (or
    // at once, should it have passed when the step's turn comes).
    void thenAt(Milliseconds time, Step step);
    std::size_t stepsLeft() const { return steps_.size(); }
    // True once the program waited for input with no step left.
    bool ranOut() const { return ranOut_; }

    // ---- input, as the user gives it
    void click(HWND control);
    // Types text at the end of the field, one UTF-8 character at a time,
    // up to the field's limit; a key past it is refused (textRefused) and
    // ends the typing.
    void type(HWND control, std::string_view text);
    // Pastes text at the end of the field, as the desktop's fields take a
    // paste: a secret field takes it up to its first line end, whole or
    // not at all, another field as much of it as fits; what does not fit
    // is refused.
    void paste(HWND control, std::string_view text);
    // Selects the whole text and deletes it.
    void clear(HWND control);
    // Clicks into a control: it gets the focus and its frame becomes active.
    void focus(HWND control);
    void press(Key key); // to the active frame
    void press(HWND frame, Key key);
    void pressEscape() { press(Key::escape); }
    void pressEnter() { press(Key::enter); }
    void pressTab() { press(Key::tab); }
    void pressBackTab() { press(Key::backTab); }
    // Space, as the desktop's buttons take it: a click on the focused
    // button; nothing anywhere else.
    void pressSpace();
    // Close from the frame's system menu.
    void closeFromSystemMenu(HWND frame);
    // The user drags the frame to x, y (desktop pixels of its lower-left corner).
    void dragFrame(HWND frame, LONG x, LONG y);
    // The same, where the window manager tells the program nothing (some do
    // under Xwayland): only asking the desktop finds the frame there.
    void dragFrameUnreported(HWND frame, LONG x, LONG y);

    // ---- what the desktop shows
    bool exists(HWND window) const;
    // The newest frame made from dialog template dialog_id, or 0.
    HWND dialog(ULONG dialog_id) const;
    // Control id of the newest frame of dialog_id, or of frame; or 0.
    HWND control(ULONG dialog_id, LONG id) const;
    HWND controlOf(HWND frame, LONG id) const;
    // Every control of frame, in the order they were made.
    std::vector<HWND> controls(HWND frame) const;
    // A control's text as shown: secret (ES_UNREADABLE) fields show one '*'
    // per character (the text itself stays in the field's secret buffer).
    // A frame's title.
    std::string text(HWND window) const;
    std::string title(HWND frame) const { return text(frame); }
    int checkState(HWND control) const;
    Rect rect(HWND window) const; // a frame's in desktop pixels, a control's within its frame
    POINTL position(HWND window) const;
    bool isEnabled(HWND window) const;
    // On screen: shown itself, and its frame shown.
    bool isVisible(HWND window) const;
    bool isModal(HWND frame) const;
    HWND owner(HWND frame) const;
    HWND focused() const { return focus_; }
    // Why the focused control got the focus (a click into it: Other).
    FocusReason focusReason() const { return focusReason_; }
    HWND activeFrame() const { return active_; }
    ULONG textLimit(HWND control) const;
    bool isOpen() const { return open_; }
    // What a screen reader is told: the facts a control was made with
    // (with its relations), and what the program set for a window.
    ControlFacts facts(HWND control) const;
    Presentation presentation(HWND window) const;

    // ---- the clock (0 after reset)
    void advanceClock(Milliseconds by) { clock_ += by; }

    // ---- the clipboard, as another program changes it (which takes the
    // program's offer off it, if the clipboard held one)
    void setClipboardText(std::string_view text);
    void setClipboardOtherFormat(); // data, but no text
    void clearClipboard();
    void refuseClipboard(bool refuse = true) { refuseClipboard_ = refuse; }
    // The clipboard's text, or nothing when it holds no text.
    std::optional<std::string> clipboardContents() const;
    // The data of a format the program set with its text (by MIME type),
    // or nothing.
    std::optional<std::string> clipboardData(const std::string &format) const;
    bool clipboardHoldsOtherFormat() const { return otherFormat_; }
    bool clipboardIsOpen() const { return clipboardOpen_; }

    // ---- the screens (desktop pixels, lower-left origin; none overlap)
    void setScreens(std::vector<Rect> screens) { screens_ = std::move(screens); }

    // ---- failures
    void refuseDisplay(bool refuse = true) { refuseDisplay_ = refuse; }
    // The next DosAllocSharedMem with valid arguments fails with
    // ERROR_NOT_ENOUGH_MEMORY.
    void failNextSharedAllocation();

    // ---- Backend
    bool open() override;
    void close() override;
    FontMetrics fontMetrics() const override { return {charWidth, charHeight}; }
    Rect desktopRect() const override;
    void createFrame(HWND frame, const FrameInfo &info) override;
    void createControl(HWND control, const ControlInfo &info) override;
    void destroyWindow(HWND window) override;
    void showWindow(HWND window, bool visible) override;
    void enableWindow(HWND window, bool enabled) override;
    void moveFrame(HWND frame, LONG x, LONG y) override;
    std::optional<POINTL> framePosition(HWND frame) const override;
    void setWindowText(HWND window, std::string_view text) override;
    void setCheckState(HWND control, int state) override;
    void setTextLimit(HWND control, ULONG limit) override;
    void setFocus(HWND control, FocusReason reason) override;
    void activateFrame(HWND frame) override;
    void setPresentation(HWND window, const Presentation &presentation) override;
    bool waitForInput(InputSink &sink) override;
    Waited waitForInputUntil(InputSink &sink, Milliseconds deadline) override;
    Milliseconds now() const override { return clock_; }
    bool clipboardOpen() override;
    void clipboardClose() override;
    void clipboardEmpty() override;
    void clipboardSetText(const std::string &text) override;
    void clipboardSetData(const std::string &format, const std::string &bytes) override;
    bool clipboardText(std::string &text) override;
    // The clipboard holds what the program set last.
    bool clipboardHoldsProgramOffer() const { return programOffer_; }

  private:
    struct Shown {
        bool isFrame = false;
        HWND frame = NULLHANDLE;
        ULONG dialogId = 0;
        ControlFacts facts{}; // a control's, as it was made; a frame's are the defaults
        Presentation presentation{};
        LONG id = 0;
        base::FieldText text; // a secret field's a secret
        Rect rect{};
        bool visible = false;
        bool enabled = true;
        int check = 0;
        ULONG textLimit = 0;
        HWND owner = NULLHANDLE;
        bool modal = false;
        LONG titleBar = 0;
        Placement placement = Placement::reachable;
        bool placed = false; // shown once, and placed then
    };

    static std::vector<Rect> oneScreen() { return {{0, 0, desktopWidth, desktopHeight}}; }
    void place(HWND frame, Shown &shown);

    const Shown *find(HWND window) const;
    InputSink &sink();

    std::map<HWND, Shown> windows_;
    HWND focus_ = NULLHANDLE;
    FocusReason focusReason_ = FocusReason::other;
    HWND active_ = NULLHANDLE;
    bool open_ = false;
    bool refuseDisplay_ = false;
    std::vector<Rect> screens_ = oneScreen();

    struct Scripted {
        Step step;
        std::optional<Milliseconds> at; // none: when the program is idle
    };
    void runStep(InputSink &sink);

    std::deque<Scripted> steps_;
    bool ranOut_ = false;
    Milliseconds clock_ = 0;
    InputSink *waitingSink_ = nullptr; // set while waitForInput runs a step

    std::optional<std::string> clipboard_;
    std::map<std::string, std::string> clipboardData_;
    bool programOffer_ = false; // the clipboard holds what the program set
    bool otherFormat_ = false;
    bool clipboardOpen_ = false;
    bool refuseClipboard_ = false;
};

// The process's headless backend: the default backend of every program
// that links vorlix_platform_headless.
HeadlessBackend &headless();

} // namespace platform
