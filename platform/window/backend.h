// The display backend: what the window-system core asks of a real or a
// simulated desktop. The core owns every window's state (texts, check
// states, positions, enabled and visible flags) and all control behaviour;
// a backend only draws what the core tells it and reports what the user
// did, through the InputSink. Positions crossing this interface are desktop
// pixels from the lower-left corner of the screen, y upward.
#pragma once

#include "platform/api/os2def.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ICONRESOURCE; // pmwin.h

namespace platform {

struct Rect {
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
};

// Pixels between each edge of a rectangle and what lies inside it.
struct Insets {
    LONG left = 0;
    LONG bottom = 0;
    LONG right = 0;
    LONG top = 0;
};

// What turning a template's dialog units into pixels needs of the desktop:
// its dialog font, measured as dialog managers measure their base units,
// and how the desktop draws the one control that frames others.
struct FontMetrics {
    LONG averageCharWidth; // pixels; a horizontal dialog unit is a quarter of it
    LONG height;           // pixels; a vertical dialog unit is an eighth of it
    // Where the contents of a titled group box begin, from each of its
    // edges: its frame, and at the top its title. Templates leave the title
    // one line of the font and the frame nothing, as this default says; the
    // dialog manager grows each group box by what the desktop takes beyond.
    Insets groupBox{0, 0, 0, height};
};

// Where a frame goes when it first shows, in the desktop's screens.
enum class Placement {
    // Where it was asked to be, unless that leaves its title bar or more
    // than two thirds of it off the screens; then as inside.
    reachable,
    // Fully on the nearest screen, as close to where it was asked as fits.
    inside,
};

// What a backend is told of a window is what the core decided of it, not
// the template's bits: the core reads the class and style bits once
// (style_facts.h) and hands over facts, which a backend shows as its
// desktop does. Facts that relate one control to others join them here.

// What the core decided of a new frame.
struct FrameFacts {
    bool titled = false;        // a title bar, which shows the title
    bool closable = false;      // a system menu with Close, and a close button
    bool minimisable = false;   // a minimise button; no frame can be maximised (its size is fixed)
    bool taskListEntry = false; // an entry of its own in the desktop's task list
    bool modal = false;         // run by WinDlgBox: blocks its owner while it lives
    bool systemModal = false;   // blocks every other frame of the program while it shows
};

// What the core tells a backend about a new frame (a dialog's window).
struct FrameInfo {
    HWND owner; // frame of the owner, or 0 for the desktop
    const char *title;
    Rect rect; // outer frame rectangle in desktop pixels
    FrameFacts facts;
    ULONG dialogId; // the template it was made from
    Placement placement = Placement::reachable;
};

// The kinds of control. A control of a class or kind that the core does
// not know is `other`: it shows nothing and takes no input.
enum class ControlKind {
    pushButton,
    checkBox,
    radioButton,
    entryField,
    staticText,
    groupBox,
    icon,
    other,
};

enum class HorizontalAlignment { left, centre, right };
enum class VerticalAlignment { top, centre, bottom };

// What the core decided of a new control. The facts of one kind are left
// at their defaults for the others.
struct ControlFacts {
    ControlKind kind = ControlKind::other;
    bool visible = false; // shown (on screen once its frame shows)
    bool enabled = true;  // takes input
    // Tab and Shift+Tab stop here. Any control that can take the focus
    // takes it from a click, whether a tab stop or not.
    bool tabStop = false;
    // Push buttons: the button that Enter presses where no push button has
    // the focus (the core presses it; the desktop may draw it as such).
    bool defaultButton = false;
    // Entry fields.
    bool readOnly = false; // the user cannot change the text
    // The text is a secret: shown as placeholders only, kept in a
    // base::SecretBuffer of the backend's and nowhere else, and never
    // offered to the desktop (no copy, cut, drag, undo or input method).
    bool secret = false;
    bool margin = false; // a frame around the text, outside its rectangle
    // Static texts: where the text lies within the control's rectangle.
    HorizontalAlignment horizontal = HorizontalAlignment::left;
    VerticalAlignment vertical = VerticalAlignment::top;
};

// What the core tells a backend about a new control of a frame.
struct ControlInfo {
    HWND frame;
    ControlFacts facts;
    LONG id;
    const char *text;         // initial text (UTF-8 bytes)
    Rect rect;                // pixels relative to the frame's client area, lower-left origin
    ULONG textLimit;          // entry fields: bytes that typing may reach
    const ICONRESOURCE *icon; // icons: the icon, or null
};

// The keys of a dialog. A backend reports the arrow keys only while a
// button has the focus: in an entry field they move the caret, which is
// the field's own business.
enum class Key { escape, enter, tab, backTab, up, down, left, right };

// Why a control gets the focus. Focus that the keyboard moved, forward
// (Tab, Down, Right) or backward (Shift+Tab, Up, Left), is always drawn;
// focus given any other way (a click, the program, the frame's
// activation) is drawn as the desktop's style decides.
enum class FocusReason { other, keyboardForward, keyboardBackward };

// The core's side: every input a backend sees is turned into one of these
// calls, in the order the user acted. The core decides what an input does
// (it ignores input aimed at a disabled or blocked window) and then tells
// the backend the resulting state: after a click on a check box or radio
// button it sets the check states of every button it touched, after an
// edit it sets the text again when it differs from the one reported (cut
// to the limit, or refused). The keys of a dialog move the focus through
// the core, which calls setFocus, and press buttons as clicks do; a
// backend leaves Space on a button to the button, which reports a click.
// These calls may come while the backend is inside waitForInput.
class InputSink {
  public:
    virtual void clicked(HWND control) = 0;
    // The user changed the text of an entry field; text is the whole new
    // text, read during the call only.
    virtual void textEdited(HWND control, std::string_view text) = 0;
    virtual void keyPressed(HWND frame, Key key) = 0;
    virtual void closeRequested(HWND frame) = 0;
    // The user (or the window manager) moved a frame to x, y.
    virtual void frameMoved(HWND frame, LONG x, LONG y) = 0;
    virtual void focusChanged(HWND control) = 0;
    // Another program replaced the clipboard that held the program's offer.
    virtual void clipboardLost() = 0;

  protected:
    ~InputSink() = default;
};

// Milliseconds on the desktop's clock, from a start of its own; timers run
// on it.
using Milliseconds = std::uint64_t;

// How a wait with a deadline ended.
enum class Waited {
    input,    // the user acted, and the sink has heard of it
    timedOut, // the deadline came first
    never,    // no input can ever come again (the display went away, a test script failed)
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Connects to the display; false when there is none.
    virtual bool open() = 0;
    virtual void close() = 0;

    virtual FontMetrics fontMetrics() const = 0;
    virtual Rect desktopRect() const = 0;

    // A new frame starts hidden and enabled; the core shows it later. When
    // it first shows, the backend places it in its screens as its
    // placement says and reports the place through frameMoved when it
    // differs from the one asked for (on a real desktop also later, once the
    // window manager has framed the window and its title bar is known). A new
    // control starts shown and enabled as its facts say (on screen once its
    // frame shows), unchecked. A frame is destroyed after its controls.
    virtual void createFrame(HWND frame, const FrameInfo &info) = 0;
    virtual void createControl(HWND control, const ControlInfo &info) = 0;
    virtual void destroyWindow(HWND window) = 0;
    virtual void showWindow(HWND window, bool visible) = 0;
    virtual void enableWindow(HWND window, bool enabled) = 0;
    // Moves a frame to x, y exactly; before the frame first shows, that is
    // where its placement starts from.
    virtual void moveFrame(HWND frame, LONG x, LONG y) = 0;
    // Where the frame is at this moment, asked of the desktop now (the user
    // may have moved it without the desktop saying so); nothing for a
    // frame the backend does not know. A desktop that cannot place windows
    // answers where the frame was last put.
    virtual std::optional<POINTL> framePosition(HWND frame) const = 0;
    // The text a window shows, read during the call only: a secret field
    // keeps it in a base::SecretBuffer of its own, and nowhere else.
    virtual void setWindowText(HWND window, std::string_view text) = 0;
    virtual void setCheckState(HWND control, int state) = 0;
    // An entry field's text limit changed (EM_SETTEXTLIMIT).
    virtual void setTextLimit(HWND control, ULONG limit) = 0;
    virtual void setFocus(HWND control, FocusReason reason) = 0;
    virtual void activateFrame(HWND frame) = 0;

    // Blocks until the user has acted at least once and reports what the
    // user did to sink; returns false when no input can ever come again
    // (the display went away, or a test script ran out, or nothing is on
    // screen and the clipboard holds no offer of the program's).
    virtual bool waitForInput(InputSink &sink) = 0;
    // The same, but only until the clock reads deadline: a deadline that has
    // passed takes the input that has come, and waits no longer. While
    // nothing is on screen it waits for the deadline alone. The desktop
    // repaints and answers other programs (the clipboard) meanwhile.
    virtual Waited waitForInputUntil(InputSink &sink, Milliseconds deadline) = 0;
    // The clock's time now.
    virtual Milliseconds now() const = 0;

    // The desktop clipboard. Texts are UTF-8 bytes. What is emptied and set
    // between open and close is one offer: a desktop backend publishes it
    // at close, whole, so that no clipboard manager sees a text without
    // the formats that go with it.
    virtual bool clipboardOpen() = 0;
    virtual void clipboardClose() = 0;
    virtual void clipboardEmpty() = 0;
    virtual void clipboardSetText(const std::string &text) = 0;
    // Data of another format, named by its MIME type.
    virtual void clipboardSetData(const std::string &format, const std::string &bytes) = 0;
    // False when the clipboard holds no text (nothing, or other formats only).
    virtual bool clipboardText(std::string &text) = 0;
};

// The core's side of the interface, the sink that waitForInput is given.
// A backend that reports input outside waitForInput (the headless desktop,
// where a test acting as the user reaches the window system at once)
// reports it here.
InputSink &core_input();

// The backend that the window system opens when it first needs the
// desktop: defined by whichever backend library the executable links
// (headless or Qt). Tests may install another (backend_testing.h).
Backend *default_backend();

} // namespace platform
