// The window-system API: anchor blocks, message queues, dialogs built from
// templates, controls, window texts and positions, and the clipboard.
#pragma once

#include "platform/api/os2def.h"

// ---------------------------------------------------------------- windows

using PFNWP = MRESULT (*)(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Messages.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_COMMAND = 0x0020;
// A timer of WinStartTimer is due; mp1: its id. It is not posted: a
// queue gives it when nothing else waits (see WinStartTimer).
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_INITDLG = 0x003B;
// Posted, for no window, to the queue of the anchor block that set the
// clipboard's data, when another program replaces it: the data is no
// longer on the clipboard. While it is, WinGetMsg waits for this message
// even when no window is shown.
inline constexpr ULONG WM_DESTROYCLIPBOARD = 0x0059;
inline constexpr ULONG BM_CLICK = 0x0120; // the button acts as if the user clicked it
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;

// Command ids of the standard dialog buttons.
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;
// What WinDlgBox returns when the box could not be made or run to its end.
inline constexpr ULONG DID_ERROR = 0xFFFF;

// Sources of a WM_COMMAND (high word of mp2) and button notifications
// (high word of mp1 of WM_CONTROL).
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;
inline constexpr USHORT BN_CLICKED = 1;

// Window styles (high word) shared by every class.
inline constexpr ULONG WS_VISIBLE = 0x80000000u;
inline constexpr ULONG WS_DISABLED = 0x40000000u;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000u;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000u;
inline constexpr ULONG WS_SAVEBITS = 0x04000000u;
inline constexpr ULONG WS_TABSTOP = 0x00020000u;
inline constexpr ULONG WS_GROUP = 0x00010000u;

// Frame styles and frame creation flags.
inline constexpr ULONG FS_SYSMODAL = 0x00000040u;
inline constexpr ULONG FS_DLGBORDER = 0x00000080u;
inline constexpr ULONG FCF_TITLEBAR = 0x00000001u;
inline constexpr ULONG FCF_SYSMENU = 0x00000002u;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010u;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020u;
inline constexpr ULONG FCF_TASKLIST = 0x00000800u;

// Window classes of the controls that templates name.
inline constexpr ULONG WC_FRAME = 0xFFFF0001u;
inline constexpr ULONG WC_BUTTON = 0xFFFF0003u;
inline constexpr ULONG WC_STATIC = 0xFFFF0005u;
inline constexpr ULONG WC_ENTRYFIELD = 0xFFFF0006u;

// Button styles: the kind in the low bits, flags above.
inline constexpr ULONG BS_PUSHBUTTON = 0u;
inline constexpr ULONG BS_CHECKBOX = 1u;
inline constexpr ULONG BS_AUTOCHECKBOX = 2u;
inline constexpr ULONG BS_RADIOBUTTON = 3u;
inline constexpr ULONG BS_AUTORADIOBUTTON = 4u;
inline constexpr ULONG BS_KIND_MASK = 0x000Fu;
inline constexpr ULONG BS_DEFAULT = 0x0400u;

// Static styles: the kind in the low bits, text alignment above.
inline constexpr ULONG SS_TEXT = 0x0001u;
inline constexpr ULONG SS_ICON = 0x0003u;
inline constexpr ULONG SS_GROUPBOX = 0x0005u;
inline constexpr ULONG SS_KIND_MASK = 0x007Fu;
inline constexpr ULONG DT_LEFT = 0x0000u;
inline constexpr ULONG DT_TOP = 0x0000u;
inline constexpr ULONG DT_CENTER = 0x0100u;
inline constexpr ULONG DT_RIGHT = 0x0200u;
inline constexpr ULONG DT_VCENTER = 0x0400u;
inline constexpr ULONG DT_BOTTOM = 0x0800u;

// Entry field styles.
inline constexpr ULONG ES_LEFT = 0x0000u;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004u;
inline constexpr ULONG ES_MARGIN = 0x0008u;
inline constexpr ULONG ES_READONLY = 0x0040u;
inline constexpr ULONG ES_UNREADABLE = 0x0080u;

// The text limit of an entry field that nobody has set one for. Limits
// count bytes, the unit the program reads texts in; a UTF-8 text is never
// cut inside a character.
inline constexpr ULONG ENTRYFIELD_DEFAULT_LIMIT = 127;

// Queue message record.
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};

// WinPeekMsg options.
inline constexpr ULONG PM_NOREMOVE = 0x0000u;
inline constexpr ULONG PM_REMOVE = 0x0001u;

// Window position record.
inline constexpr ULONG SWP_SIZE = 0x0001u;
inline constexpr ULONG SWP_MOVE = 0x0002u;
inline constexpr ULONG SWP_ZORDER = 0x0004u;
inline constexpr ULONG SWP_SHOW = 0x0008u;
inline constexpr ULONG SWP_HIDE = 0x0010u;

struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG reserved1;
    ULONG reserved2;
};

// ------------------------------------------------------- dialog templates

// One control of a dialog template. Coordinates and sizes are dialog
// units from the dialog's lower-left corner, y upward. The text of an
// SS_ICON static names its icon resource as "#<id>".
struct DLGTITEM {
    ULONG windowClass;
    const char *text;
    LONG id;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    ULONG style;
};

// A dialog template: the frame and its controls in template order (which
// is also the tab order).
struct DLGTEMPLATE {
    ULONG id;
    const char *title;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    ULONG style;
    ULONG frameFlags;
    const DLGTITEM *items;
    ULONG itemCount;
};

// An icon image in XPM form (lines of the XPM array) with its hot spot.
struct ICONIMAGE {
    const char *const *xpm;
    LONG width;
    LONG height;
    LONG colours;
    LONG hotX;
    LONG hotY;
};

struct ICONRESOURCE {
    ULONG id;
    const ICONIMAGE *images;
    ULONG imageCount;
};

// The resources bound into the program (module handle 0). The program
// defines this table; the platform looks templates and icons up in it.
struct RESOURCETABLE {
    const DLGTEMPLATE *const *dialogs;
    ULONG dialogCount;
    const ICONRESOURCE *const *icons;
    ULONG iconCount;
};

extern const RESOURCETABLE programResources;

// -------------------------------------------------------------- functions
//
// A call with a handle that does not exist does nothing and returns
// FALSE, 0 or a null handle.

// The anchor block of the calling thread. A thread that has one gets it
// again. It needs no display: the display is opened when the program
// first needs it, for a message queue or the clipboard.
HAB WinInitialize(ULONG options);
// Destroys the thread's queue and windows and closes a clipboard it has
// open; the last anchor also releases every shared block and closes the
// display.
BOOL WinTerminate(HAB hab);
// One queue per thread: null when the thread has one already, and when no
// display can be opened.
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
// Destroys every window of the queue, and the messages waiting in it.
BOOL WinDestroyMsgQueue(HMQ hmq);
// Takes the oldest message that passes the filter (a window, or 0 for
// all; a message range, or 0 and 0 for all), waiting for user input or a
// timer's WM_TIMER while there is none. FALSE for WM_QUIT; also FALSE,
// with WM_QUIT in *qmsg, when the backend reports that no input can ever
// come again and no timer runs, so that no loop waits forever.
BOOL WinGetMsg(HAB hab, QMSG *qmsg, HWND filter, ULONG first, ULONG last);
// As WinGetMsg, but never waits: FALSE when no message passes the filter
// and no timer that passes it is due. PM_REMOVE takes the message (a
// timer's WM_TIMER: the timer is next due a timeout later), PM_NOREMOVE
// leaves it where it was.
BOOL WinPeekMsg(HAB hab, QMSG *qmsg, HWND filter, ULONG first, ULONG last, ULONG options);
MRESULT WinDispatchMsg(HAB hab, const QMSG *qmsg);
// Appends to the queue of the window's thread (window 0: the caller's).
BOOL WinPostMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
// Calls the window's procedure at once and returns its result.
MRESULT WinSendMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

// The highest id that a timer may have; ids start at 1.
inline constexpr ULONG TID_USERMAX = 0x7FFF;
// Starts the timer idTimer of window hwnd, a window of the calling
// thread's queue (hab: that thread's anchor block), or of the queue itself
// for hwnd NULLHANDLE; starting it again starts its timeout over. From now
// on, every dtTimeout milliseconds (1 at least), the timer is due, and the
// queue gives WM_TIMER (hwnd, mp1: the id) once no posted message waits
// and the input that came before the moment has been taken: work that runs
// on a short timer leaves the desktop its paints and the user's input in
// between. A timer that fell behind (the program was busy over several
// timeouts) gives one WM_TIMER and is next due at the next timeout from
// then; WinGetMsg waits for it as for input, and WinPeekMsg gives it when it
// is due. Returns idTimer, or 0 when hab, hwnd or the id (1 to TID_USERMAX)
// is not valid. A timer ends with WinStopTimer, its window or its queue.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
// FALSE when no such timer runs.
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// Parent: HWND_DESKTOP. Owner: HWND_DESKTOP or a window of the caller's
// queue. Module: 0, the program's own resources (programResources).
// WM_INITDLG (mp1: the first tab stop, mp2: createParams) is sent before
// the frame shows; when the procedure answers FALSE the first tab stop
// gets the focus. The frame shows (and becomes active) when the template
// has WS_VISIBLE. A dialog with an owner starts centred over its owner and
// shows fully on a screen; one without stays where it was put unless its
// title bar or more than two thirds of it would be off the screens, and
// is then moved fully onto the nearest one.
HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams);
// Loads the dialog as WinLoadDlg does, disables the owner's frame, shows
// the box and runs a loop of its own until WinDismissDlg; then destroys
// the box, gives the owner back its enabled state, activates it and
// returns the dismiss value. DID_ERROR when the box cannot be made, or
// when the loop ends without a dismissal (WM_QUIT, which is posted again
// for the caller's loop, or no more input).
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams);
// Hides the dialog and ends its WinDlgBox with result.
BOOL WinDismissDlg(HWND dialog, ULONG result);
// WM_INITDLG: FALSE. WM_COMMAND: a modal dialog is dismissed with the
// command id, a modeless one does nothing. WM_CLOSE: posts WM_COMMAND
// DID_CANCEL to the dialog. Everything else: 0.
MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);
// A frame goes with its controls and the frames it owns.
BOOL WinDestroyWindow(HWND window);

// The control of a dialog with that id (compared in its low 16 bits).
HWND WinWindowFromID(HWND parent, ULONG id);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG item, ULONG message, MPARAM mp1, MPARAM mp2);
// Replace a control's text or a frame's title; an entry field's text is
// cut to its limit.
BOOL WinSetDlgItemText(HWND dialog, ULONG item, PCSZ text);
BOOL WinSetWindowText(HWND window, PCSZ text);
// Copy at most size - 1 bytes and a terminator, and return their count;
// a size of 0 or less copies nothing.
ULONG WinQueryDlgItemText(HWND dialog, ULONG item, LONG size, PSZ buffer);
LONG WinQueryWindowText(HWND window, LONG size, PSZ buffer);
// SWP_MOVE moves a frame to x, y (desktop pixels of its lower-left
// corner) exactly; a frame that has not shown yet starts there and is put
// on the screens when it first shows, as WinLoadDlg says. SWP_SHOW and
// SWP_HIDE show and hide; SWP_ZORDER is the desktop's business and
// ignored. Sizes cannot be changed: SWP_SIZE, or SWP_MOVE on a control,
// gives FALSE and changes nothing.
BOOL WinSetWindowPos(HWND window, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
// A frame's rectangle in desktop pixels, where the desktop has it at that
// moment; a control's within its frame.
BOOL WinQueryWindowPos(HWND window, SWP *swp);
BOOL WinEnableWindow(HWND window, BOOL enable);
// The window's own state.
BOOL WinIsWindowEnabled(HWND window);
// Shown itself and, for a control, its frame shown.
BOOL WinIsWindowVisible(HWND window);
BOOL WinShowWindow(HWND window, BOOL show);
// Desktop: HWND_DESKTOP. Focus on a control; a frame is activated and
// its control that last had the focus gets it back.
BOOL WinSetFocus(HWND desktop, HWND window);
// The control with the focus, the active frame when none has it, or 0.
HWND WinQueryFocus(HWND desktop);

// -------------------------------------------------------------- clipboard

inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CFI_POINTER = 0x0400;

// Atoms: names registered once for the process in the system atom table,
// each given a number of its own from 0xC000 up, the same number for the
// same name (case counts). A clipboard format other than CF_TEXT is the
// atom of its name, which the desktop sees as the format's MIME type.
using HATOMTBL = LHANDLE;
using ATOM = ULONG;
HATOMTBL WinQuerySystemAtomTable();
// The atom of name, registered on its first use; 0 for a table that does
// not exist and for a null or empty name.
ATOM WinAddAtom(HATOMTBL table, PCSZ name);

// One clipboard for the process; hab must be an anchor block. Open fails
// while it is open already or when the desktop refuses; the other calls
// fail unless hab has it open. What is set between open and close reaches
// the desktop as one offer: all its formats at once.
// WinSetClipbrdData takes CFI_POINTER and the address of a block from
// DosAllocSharedMem: for CF_TEXT its text (up to the terminator or the end
// of the block) becomes the clipboard's text; for a registered format its
// bytes, the whole block, become that format's data. Each block belongs
// to the clipboard, which releases it when it is emptied or given another
// block of the same format.
// WinQueryClipbrdData(CF_TEXT) gives the address of a terminated copy of
// the clipboard's text, valid until WinCloseClipbrd, or 0 when it holds no
// text.
BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
BOOL WinSetClipbrdData(HAB hab, std::uintptr_t data, ULONG format, ULONG formatInfo);
std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG format);
BOOL WinCloseClipbrd(HAB hab);
