// The program's resources (module handle 0): the main dialog and About box
// templates and the program icon, found by the window system through
// programResources.
#include "platform/api/pmwin.h"
#include "resources/otpdlg2.h"

#include <iterator>

namespace {

constexpr LONG noId = -1; // static texts that nothing refers to

// Styles that several controls share.
constexpr ULONG labelStyle = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;
constexpr ULONG entryStyle = WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN;
constexpr ULONG pushStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG groupBoxStyle = WS_VISIBLE | WS_GROUP | SS_GROUPBOX;
constexpr ULONG radioStyle = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr ULONG centredStyle = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_TOP;

// The main dialog's status line runs along its bottom, this high; the
// frame is that much taller, and every other control sits that much
// higher, so that all of them keep their places on the screen. Two text
// lines of 8 units: a whole number of pixels at every font height, so no
// rounding moves the others by a pixel.
constexpr SHORT statusCy = 16;

// Template order is the tab order, and it follows a login: the
// parameters, the secret, Compute, then Copy and the rest. Each group box
// starts the group of the radio buttons that follow it, which are one tab
// stop and which the arrow keys move through; the -1 button starts the
// group that the passphrase field closes, so that the arrows on Compute,
// Copy and Fetch stay among those three. No button is a default one: Enter in the parameters moves
// on to the secret, Enter in the secret computes (the dialog sees to both)
// and Enter on a button presses it. The status line takes no focus and
// breaks a long text into its second line.
constexpr DLGTITEM mainItems[] = {
    // class, text, id, x, y, cx, cy, style
    {WC_STATIC, "Enter OTP Parameters:", noId, 5, statusCy + 137, 89, 11, WS_GROUP | labelStyle},
    {WC_STATIC, "Secret Password:", noId, 5, statusCy + 121, 83, 8, labelStyle},
    {WC_STATIC, "One-Time Passphrase:", noId, 5, statusCy + 103, 92, 8, labelStyle},
    {WC_ENTRYFIELD, "", EF_PARAMS, 103, statusCy + 138, 123, 8, WS_GROUP | entryStyle},
    {WC_ENTRYFIELD, "", EF_SECRET, 103, statusCy + 122, 154, 8, entryStyle | ES_UNREADABLE},
    {WC_BUTTON, "Compute One-Time Passphrase", PB_COMPUTE, 132, statusCy + 77, 133, 14,
     WS_GROUP | pushStyle},
    {WC_BUTTON, "Copy Passphrase to Clipboard", PB_COPY, 132, statusCy + 60, 133, 14, pushStyle},
    {WC_BUTTON, "Fetch OTP Params from Clipboard", PB_FETCH, 132, statusCy + 44, 133, 14,
     pushStyle},
    {WC_BUTTON, "-1", PB_DECREMENT, 237, statusCy + 135, 27, 14, WS_GROUP | pushStyle},
    {WC_ENTRYFIELD, "", EF_PASSPHRASE, 103, statusCy + 104, 154, 8, entryStyle},
    {WC_STATIC, "Display As", GB_DISPLAY, 6, statusCy + 46, 48, 45, groupBoxStyle},
    {WC_BUTTON, "Words", RB_WORDS, 10, statusCy + 68, 39, 10, radioStyle},
    {WC_BUTTON, "Hex", RB_HEX, 10, statusCy + 53, 39, 10, radioStyle},
    {WC_STATIC, "Hash Algorithm", GB_HASH, 59, statusCy + 46, 64, 45, groupBoxStyle},
    {WC_BUTTON, "MD4", RB_MD4, 73, statusCy + 71, 39, 10, radioStyle},
    {WC_BUTTON, "MD5", RB_MD5, 73, statusCy + 61, 39, 10, radioStyle},
    {WC_BUTTON, "SHA1", RB_SHA1, 73, statusCy + 51, 39, 10, radioStyle},
    {WC_STATIC, "Append to Clipboard Copy", GB_APPEND, 7, statusCy + 8, 116, 30, groupBoxStyle},
    {WC_BUTTON, "CR", RB_CR, 9, statusCy + 16, 31, 10, radioStyle},
    {WC_BUTTON, "LF", RB_LF, 46, statusCy + 16, 30, 10, radioStyle},
    {WC_BUTTON, "NONE", RB_NONE, 81, statusCy + 16, 39, 10, radioStyle},
    {WC_BUTTON, "Automatic Decrement", CK_AUTODECREMENT, 133, statusCy + 28, 110, 10,
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX},
    {WC_BUTTON, "About...", PB_ABOUT, 170, statusCy + 9, 40, 14, WS_GROUP | pushStyle},
    {WC_BUTTON, "Exit", PB_EXIT, 223, statusCy + 9, 40, 14, pushStyle},
    {WC_STATIC, "", ST_STATUS, 5, 0, 260, statusCy, WS_GROUP | labelStyle | DT_WORDBREAK},
};

constexpr DLGTEMPLATE mainDialog = {
    .id = DLG_MAIN,
    .title = "OTP One-Time Passphrase Generator",
    .x = 50,
    .y = 50,
    .cx = 270,
    .cy = statusCy + 155,
    .style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
    .frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST,
    .items = mainItems,
    .itemCount = std::size(mainItems),
};

// From top to bottom the box reads: the name, the icon, two credit lines,
// the version, this version's credit line, OK.
constexpr DLGTITEM aboutItems[] = {
    {WC_STATIC, "One-Time Passphrase Generator", noId, 24, 108, 161, 12, centredStyle},
    {WC_STATIC, "Derived from an RFC 2289 OTP calculator", noId, 23, 65, 163, 12, centredStyle},
    {WC_STATIC, "Digests: RFC 1320, RFC 1321, FIPS 180-1", noId, 10, 53, 189, 12, centredStyle},
    {WC_BUTTON, "OK", DID_OK, 84, 7, 40, 14, pushStyle | BS_DEFAULT},
    {WC_STATIC, "#3" /* ICON_APP */, ICON_APP, 93, 84, 23, 20, WS_VISIBLE | WS_GROUP | SS_ICON},
    {WC_STATIC, "This version: the VORLIX developers", ST_ABOUT_CREDIT, 10, 26, 188, 12,
     centredStyle},
    {WC_STATIC, "OS/2 GUI: 1.1.0.1 29-Sep-1997", ST_ABOUT_VERSION, 41, 42, 127, 8, centredStyle},
};

constexpr DLGTEMPLATE aboutDialog = {
    .id = DLG_ABOUT,
    .title = "About VORLIX  (OS/2 One-Time Passphrase Generator)",
    .x = 34,
    .y = 54,
    .cx = 206,
    .cy = 127,
    .style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_SYSMODAL | FS_DLGBORDER,
    .frameFlags = FCF_TITLEBAR | FCF_SYSMENU,
    .items = aboutItems,
    .itemCount = std::size(aboutItems),
};

// The key icon: transparent ("None") where the AND mask is set.
#include "resources/key32.xpm"
#include "resources/key40.xpm"

constexpr ICONIMAGE appIconImages[] = {
    {key32_xpm, 32, 32, 16, 16, 16},  // any display
    {key40_xpm, 40, 40, 256, 20, 20}, // displays of 1024 x 768
};

// A screen reader names it after the program.
constexpr ICONRESOURCE appIcon = {ICON_APP, appIconImages, std::size(appIconImages), "VORLIX"};

constexpr const DLGTEMPLATE *dialogs[] = {&mainDialog, &aboutDialog};
constexpr const ICONRESOURCE *icons[] = {&appIcon};

} // namespace

const RESOURCETABLE programResources = {dialogs, std::size(dialogs), icons, std::size(icons)};
