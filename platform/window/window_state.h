// The window system's own state, shared by the pieces of the core: anchor
// blocks, message queues and windows in their handle tables. Internal to
// the core: the program sees only pmwin.h, a backend only backend.h.
//
// The window system serves one thread at a time (the program has one);
// nothing here is locked.
#pragma once

#include "base/field_text.h"
#include "base/handle_table.h"
#include "platform/api/pmwin.h"
#include "platform/window/backend.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

struct Anchor {
    std::thread::id thread;
    HMQ queue = NULLHANDLE;
};

// A timer of WinStartTimer: not a message in the queue, but a moment at
// which the queue gives one.
struct Timer {
    HWND window = NULLHANDLE; // 0: the queue's own
    ULONG id = 0;
    ULONG timeout = 1; // milliseconds, 1 at least
    Milliseconds due = 0;
};

struct Queue {
    HAB anchor = NULLHANDLE;
    std::deque<QMSG> messages;
    std::vector<Timer> timers; // in the order they were first started
};

// A frame (a dialog's window) or one of its controls.
struct Window {
    bool isFrame = false;
    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE; // a control's frame; a frame's own handle
    ULONG windowClass = 0;
    ULONG style = 0;
    LONG id = 0;
    base::FieldText text; // a frame's title, a control's text; a secret in an ES_UNREADABLE field
    Rect rect{};          // frame: desktop pixels; control: pixels within its frame
    bool visible = false;
    bool enabled = true;
    int check = 0;       // buttons
    ULONG textLimit = 0; // entry fields, in bytes
    Presentation presentation;
    // Frames only.
    PFNWP procedure = nullptr; // never null: WinDefDlgProc when none was given
    HWND owner = NULLHANDLE;   // owner frame, or 0 for the desktop
    ULONG dialogId = 0;
    bool modal = false;         // run by WinDlgBox
    bool dismissed = false;     // WinDismissDlg was called
    ULONG result = 0;           // the value it was called with
    std::vector<HWND> controls; // template order, which is also the tab order
    HWND focus = NULLHANDLE;    // the control of this frame that has the focus
};

struct Core {
    base::HandleTable<HAB, Anchor> anchors{0x00010001};
    base::HandleTable<HMQ, Queue> queues{0x00020001};
    base::HandleTable<HWND, Window> windows{0x00100001};
    Backend *backend = nullptr; // the open backend, from the first need of the desktop on
    HWND active = NULLHANDLE;   // the active frame
};

Core &core();

// The backend to open: the one a test installed, else the default.
Backend *current_backend();

// Opens the display backend unless it is open already: the first message
// queue or clipboard of the program needs it, a program that only reads
// its profile never does. False when no display can be opened.
bool open_desktop();

Anchor *thread_anchor();
Queue *thread_queue();
Window *find_window(HWND window);
Window *find_frame(HWND window);
Window *find_control(HWND window);
// The frame of a window: the window itself when it is a frame.
Window *frame_of(HWND window);

// Whether a message passes a filter of WinGetMsg: its window (or a control
// of that frame), and a message range (0 and 0: all).
bool passes_filter(const QMSG &message, HWND filter, ULONG first, ULONG last);

// Timers (timer.cpp). The moment the first timer of queue that passes the
// filter is due; nothing when none does.
std::optional<Milliseconds> next_timer_due(const Queue &queue, HWND filter, ULONG first,
                                           ULONG last);
// The WM_TIMER of the timer that passes the filter and has been due
// longest at now, into out; with remove, the timer is next due at its
// next timeout after now. False when none is due.
bool take_timer(Queue &queue, QMSG &out, HWND filter, ULONG first, ULONG last, Milliseconds now,
                bool remove);
// A window that goes takes its timers along.
void drop_timers(HWND window);

// Takes the oldest message that passes the filter, waiting for input (or
// for a timer to be due) while there is none. Gives up when stop (if any)
// turns true after a wait, or when the backend reports that no input can
// come again.
enum class Next { message, quit, stopped, noInput };
Next next_message(HAB hab, QMSG &out, HWND filter, ULONG first, ULONG last,
                  const std::function<bool()> &stop);

// Appends a message to the queue of window (window 0: this thread's queue).
bool post_message(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
// Appends a message for no window to the queue of an anchor block.
bool post_anchor_message(HAB hab, ULONG message);
// Destroys a frame with its controls, or one control.
bool destroy_window(HWND window);
// Destroys every window of a queue and drops its messages.
void destroy_queue_windows(HMQ queue);

// Where a frame is now, as the desktop answers; the core holds that from
// then on. The position the core holds when the desktop does not answer.
POINTL frame_position(HWND frame);
// The bytes an entry field's text may reach: its limit, within what its
// text can hold.
std::size_t limit_of(const Window &field);

// What of text a window keeps as its own: up to its first zero byte and,
// for an entry field, cut to its limit on a character.
std::string_view fitted_text(const Window &window, std::string_view text);
// Keeps text as the window's own, as fitted_text says. True when less
// than text was kept. text must not be the window's own.
bool store_text(Window &window, std::string_view text);

// Changes of a window's state, told to the backend.
void set_text(HWND window, std::string_view text);
void set_check(HWND control, int state);
void set_enabled(HWND window, bool enabled);
void set_visible(HWND window, bool visible);
void set_focus(HWND control, FocusReason reason);
void activate(HWND frame);

bool is_checkable(const Window &window);
// Whether Tab and Shift+Tab stop at the control now: a WS_TABSTOP control
// that is enabled and shown.
bool is_tab_stop(const Window &window);

// Whether input aimed at window may reach it: the window and its frame
// exist, are enabled and shown, and no system-modal frame other than its
// own is showing.
bool accepts_input(HWND window);

// The procedure of a control class: buttons and entry fields answer their
// messages here.
MRESULT control_procedure(HWND control, ULONG message, MPARAM mp1, MPARAM mp2);

// Clipboard and shared memory, taken down with the last anchor block.
void clipboard_anchor_ended(HAB anchor);
// Another program took the desktop clipboard: tells the anchor whose data
// it held (WM_DESTROYCLIPBOARD).
void clipboard_lost();
void clipboard_shutdown();

} // namespace platform
