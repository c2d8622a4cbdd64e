// The display backend: what the window-system core asks of a real or a
// simulated desktop. The core owns every window's state (texts, check
// states, positions, enabled and visible flags) and all control behaviour;
// a backend only draws what the core tells it and reports what the user
// did, through the InputSink. Positions crossing this interface are desktop
// pixels from the lower-left corner of the screen, y upward.
#pragma once

#include "platform/api/os2def.h"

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

struct FontMetrics {
    LONG averageCharWidth; // pixels; a horizontal dialog unit is a quarter of it
    LONG height;           // pixels; a vertical dialog unit is an eighth of it
};

// What the core tells a backend about a new frame (a dialog's window).
struct FrameInfo {
    HWND owner; // frame of the owner, or 0 for the desktop
    const char *title;
    Rect rect;        // outer frame rectangle in desktop pixels
    ULONG style;      // WS_* and FS_* bits of the template
    ULONG frameFlags; // FCF_* bits of the template
    bool modal;       // run by WinDlgBox: blocks its owner while it lives
    ULONG dialogId;   // the template it was made from
};

// What the core tells a backend about a new control of a frame.
struct ControlInfo {
    HWND frame;
    ULONG windowClass; // WC_BUTTON, WC_STATIC, WC_ENTRYFIELD
    ULONG style;
    LONG id;
    const char *text;         // initial text (UTF-8 bytes)
    Rect rect;                // pixels relative to the frame's client area, lower-left origin
    ULONG textLimit;          // entry fields: bytes that typing may reach
    const ICONRESOURCE *icon; // SS_ICON statics: the icon, else null
};

enum class Key { Escape, Enter, Tab, BackTab };

// The core's side: every input a backend sees is turned into one of these
// calls, in the order the user acted. The core decides what an input does
// (it ignores input aimed at a disabled or blocked window) and then tells
// the backend the resulting state: after a click on a check box or radio
// button it sets the check states of every button it touched, after an
// edit it sets the text again when it differs from the one reported (cut
// to the limit, or refused). Tab and BackTab move the focus through the
// core, which calls setFocus. These calls may come while the backend is
// inside waitForInput.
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

  protected:
    ~InputSink() = default;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Connects to the display; false when there is none.
    virtual bool open() = 0;
    virtual void close() = 0;

    virtual FontMetrics fontMetrics() const = 0;
    virtual Rect desktopRect() const = 0;

    // A new frame starts hidden and enabled; the core shows it later. A new
    // control starts shown and enabled as its WS_VISIBLE and WS_DISABLED
    // bits say (on screen once its frame shows), unchecked. A frame is
    // destroyed after its controls.
    virtual void createFrame(HWND frame, const FrameInfo &info) = 0;
    virtual void createControl(HWND control, const ControlInfo &info) = 0;
    virtual void destroyWindow(HWND window) = 0;
    virtual void showWindow(HWND window, bool visible) = 0;
    virtual void enableWindow(HWND window, bool enabled) = 0;
    virtual void moveFrame(HWND frame, LONG x, LONG y) = 0;
    // The text a window shows, read during the call only: an ES_UNREADABLE
    // field keeps it in a base::SecretBuffer of its own, and nowhere else.
    virtual void setWindowText(HWND window, std::string_view text) = 0;
    virtual void setCheckState(HWND control, int state) = 0;
    // An entry field's text limit changed (EM_SETTEXTLIMIT).
    virtual void setTextLimit(HWND control, ULONG limit) = 0;
    virtual void setFocus(HWND control) = 0;
    virtual void activateFrame(HWND frame) = 0;

    // Blocks until the user has acted at least once and reports what the
    // user did to sink; returns false when no input can ever come again
    // (the display went away, or a test script ran out).
    virtual bool waitForInput(InputSink &sink) = 0;

    // The desktop clipboard. Texts are UTF-8 bytes.
    virtual bool clipboardOpen() = 0;
    virtual void clipboardClose() = 0;
    virtual void clipboardEmpty() = 0;
    virtual void clipboardSetText(const std::string &text) = 0;
    // False when the clipboard holds no text (nothing, or other formats only).
    virtual bool clipboardText(std::string &text) = 0;
};

// The backend that WinInitialize uses: defined by whichever backend library
// the executable links (headless or Qt). Tests may install another with
// setBackend before WinInitialize.
Backend *defaultBackend();
void setBackend(Backend *backend);
Backend *currentBackend();

} // namespace platform
