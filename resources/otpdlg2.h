// Identifiers of the program's resources and of the main dialog's
// controls, shared by the templates and the dialog procedures.
#pragma once

#include "platform/api/os2def.h"

// Resources.
inline constexpr ULONG ICON_APP = 3;    // program icon
inline constexpr ULONG DLG_ABOUT = 100; // About dialog template
inline constexpr ULONG DLG_MAIN = 200;  // main dialog template

// About dialog texts.
inline constexpr ULONG ST_ABOUT_CREDIT = 101;
inline constexpr ULONG ST_ABOUT_VERSION = 114;

// Main dialog controls.
inline constexpr ULONG EF_PARAMS = 102;        // entry field: OTP parameters
inline constexpr ULONG EF_SECRET = 103;        // entry field: secret password
inline constexpr ULONG EF_PASSPHRASE = 104;    // entry field: the computed passphrase
inline constexpr ULONG GB_DISPLAY = 105;       // group box "Display As"
inline constexpr ULONG RB_WORDS = 106;         // radio button "Words"
inline constexpr ULONG RB_HEX = 107;           // radio button "Hex"
inline constexpr ULONG GB_HASH = 108;          // group box "Hash Algorithm"
inline constexpr ULONG RB_MD4 = 109;           // radio button "MD4"
inline constexpr ULONG RB_MD5 = 110;           // radio button "MD5"
inline constexpr ULONG RB_SHA1 = 111;          // radio button "SHA1"
inline constexpr ULONG PB_COMPUTE = 112;       // push button: compute
inline constexpr ULONG PB_COPY = 113;          // push button: copy to clipboard
inline constexpr ULONG PB_ABOUT = 115;         // push button: About box
inline constexpr ULONG PB_EXIT = 116;          // push button: exit
inline constexpr ULONG PB_FETCH = 117;         // push button: fetch from clipboard
inline constexpr ULONG GB_APPEND = 118;        // group box "Append to Clipboard Copy"
inline constexpr ULONG RB_CR = 119;            // radio button "CR"
inline constexpr ULONG RB_LF = 120;            // radio button "LF"
inline constexpr ULONG RB_NONE = 121;          // radio button "NONE"
inline constexpr ULONG PB_DECREMENT = 122;     // push button "-1"
inline constexpr ULONG CK_AUTODECREMENT = 123; // check box "Automatic Decrement"
inline constexpr ULONG ST_STATUS = 124;        // static text: what the last command did
