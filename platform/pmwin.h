// The window-system API: anchor blocks, message queues, dialogs built from
// templates, controls, window texts and positions, and the clipboard.
#pragma once

#include "platform/os2def.h"

// ---------------------------------------------------------------- windows

using PFNWP = MRESULT (*)(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Messages.
inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;

// Command ids of the standard dialog buttons.
inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;

// Sources of a WM_COMMAND (high word of mp2) and button notifications
// (high word of mp1 of WM_CONTROL).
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

// The text limit of an entry field that nobody has set one for.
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

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, QMSG *qmsg, HWND filter, ULONG first, ULONG last);
MRESULT WinDispatchMsg(HAB hab, const QMSG *qmsg);
BOOL WinPostMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND window, ULONG message, MPARAM mp1, MPARAM mp2);

HWND WinLoadDlg(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams);
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP procedure, HMODULE module, ULONG id,
                PVOID createParams);
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2);
BOOL WinDestroyWindow(HWND window);

HWND WinWindowFromID(HWND parent, ULONG id);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG item, ULONG message, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND dialog, ULONG item, PCSZ text);
BOOL WinSetWindowText(HWND window, PCSZ text);
ULONG WinQueryDlgItemText(HWND dialog, ULONG item, LONG size, PSZ buffer);
LONG WinQueryWindowText(HWND window, LONG size, PSZ buffer);
BOOL WinSetWindowPos(HWND window, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
BOOL WinQueryWindowPos(HWND window, SWP *swp);
BOOL WinEnableWindow(HWND window, BOOL enable);
BOOL WinIsWindowEnabled(HWND window);
BOOL WinIsWindowVisible(HWND window);

// -------------------------------------------------------------- clipboard

inline constexpr ULONG CF_TEXT = 1;
inline constexpr ULONG CFI_POINTER = 0x0400;

BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
BOOL WinSetClipbrdData(HAB hab, std::uintptr_t data, ULONG format, ULONG formatInfo);
std::uintptr_t WinQueryClipbrdData(HAB hab, ULONG format);
BOOL WinCloseClipbrd(HAB hab);
