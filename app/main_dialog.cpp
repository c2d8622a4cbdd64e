#include "app/main_dialog.h"

#include "app/about_dialog.h"
#include "base/c_locale.h"
#include "base/decimal.h"
#include "base/secure_wipe.h"
#include "engine/otp_compute.h"
#include "globals/globals.h"
#include "resources/otpdlg2.h"
#include "settings/clipboard.h"
#include "settings/otp_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::size_t TEXT_BUFFER = 128; // every entry field text: 127 characters
constexpr std::size_t RESULT_BUFFER = 256;

// Scans text as "%u %127s" would, but refuses what that scan would let
// through silently: a "-" sign and a number beyond 32 bits. The number is
// white space, an optional "+" and decimal digits; the seed is the next
// run of non-blank characters.
bool scan_sequence(const char *text, std::uint32_t &number, char (&seed)[TEXT_BUFFER]) {
    text = base::skip_space(text);
    if (*text == '+') {
        ++text;
    }
    std::uint64_t value = 0;
    text = base::scan_decimal(text, UINT32_MAX, value);
    if (text == nullptr) {
        return false;
    }
    text = base::skip_space(text);
    std::size_t length = 0;
    for (; length < TEXT_BUFFER - 1 && *text != '\0' && !base::is_space(*text); ++text) {
        seed[length++] = *text;
    }
    if (length == 0) {
        return false;
    }
    seed[length] = '\0';
    number = static_cast<std::uint32_t>(value);
    return true;
}

void check_button(HWND dialog, ULONG button) {
    WinSendDlgItemMsg(dialog, button, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

// Shows the settings: position, the three radio groups, the check box and
// the parameters. A value outside a group's range checks its first choice
// and stays as stored until the user clicks.
void show_settings(HWND dialog) {
    const POINTL position = appSettings->getPosition();
    WinSetWindowPos(dialog, HWND_TOP, position.x, position.y, 0, 0, SWP_MOVE);

    switch (appSettings->getHashAlg()) {
    case 1:
        check_button(dialog, RB_MD5);
        break;
    case 2:
        check_button(dialog, RB_SHA1);
        break;
    default:
        check_button(dialog, RB_MD4);
        break;
    }
    switch (appSettings->getAppendStr()) {
    case 1:
        check_button(dialog, RB_CR);
        break;
    case 2:
        check_button(dialog, RB_LF);
        break;
    default:
        check_button(dialog, RB_NONE);
        break;
    }
    check_button(dialog, appSettings->getDispWord() != 0 ? RB_WORDS : RB_HEX);
    if (appSettings->getAutoDecrement() != 0) {
        check_button(dialog, CK_AUTODECREMENT);
    }

    const char *params = appSettings->getParams();
    if (params != nullptr && params[0] != '\0') {
        WinSetDlgItemText(dialog, EF_PARAMS, params);
    }
}

// Computes the passphrase of the parameters and the secret. The secret
// field is emptied first and the secret's buffer wiped afterwards, whatever
// the outcome; a failed computation changes nothing else.
void compute(HWND dialog) {
    char parameters[TEXT_BUFFER] = "";
    char secret[TEXT_BUFFER] = "";
    char result[RESULT_BUFFER] = "";
    WinQueryDlgItemText(dialog, EF_PARAMS, sizeof parameters, parameters);
    WinQueryDlgItemText(dialog, EF_SECRET, sizeof secret, secret);
    WinSetDlgItemText(dialog, EF_SECRET, "");

    const char *passphrase = otp_compute(parameters, secret, result);
    base::secure_wipe(secret, sizeof secret);
    if (passphrase == nullptr) {
        return;
    }
    WinSetDlgItemText(dialog, EF_PASSPHRASE, passphrase);
    if (appSettings->getAutoDecrement() != 0) {
        decrement_sequence(dialog); // lowers the number just used
    }
}

} // namespace

MRESULT MainDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        show_settings(dialog);
        return MRFROMLONG(FALSE); // the dialog manager chooses the focus

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case PB_COMPUTE:
            compute(dialog);
            return MRFROMLONG(0);
        case PB_COPY: {
            char passphrase[RESULT_BUFFER] = "";
            WinQueryDlgItemText(dialog, EF_PASSPHRASE, TEXT_BUFFER, passphrase);
            clipboard_copy(passphrase);
            return MRFROMLONG(0);
        }
        case PB_FETCH: {
            char parameters[TEXT_BUFFER];
            if (clipboard_fetch(parameters, sizeof parameters) != 0) {
                WinSetDlgItemText(dialog, EF_PARAMS, parameters);
            }
            return MRFROMLONG(0);
        }
        case PB_DECREMENT:
            decrement_sequence(dialog);
            return MRFROMLONG(0);
        case PB_ABOUT:
            WinDlgBox(HWND_DESKTOP, dialog, AboutDialogProc, NULLHANDLE, DLG_ABOUT, nullptr);
            return MRFROMLONG(0);
        case PB_EXIT:
        case DID_CANCEL: // also the Escape key
            // Closing always goes through WM_CLOSE, which stores the state.
            WinPostMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
            return MRFROMLONG(0);
        }
        break;

    case WM_CONTROL:
        switch (SHORT1FROMMP(mp1)) {
        case RB_WORDS:
            appSettings->setDispWord(1);
            return MRFROMLONG(0);
        case RB_HEX:
            appSettings->setDispWord(0);
            return MRFROMLONG(0);
        case RB_MD4:
            appSettings->setHashAlg(0);
            update_title();
            return MRFROMLONG(0);
        case RB_MD5:
            appSettings->setHashAlg(1);
            update_title();
            return MRFROMLONG(0);
        case RB_SHA1:
            appSettings->setHashAlg(2);
            update_title();
            return MRFROMLONG(0);
        case RB_CR:
            appSettings->setAppendStr(1);
            return MRFROMLONG(0);
        case RB_LF:
            appSettings->setAppendStr(2);
            return MRFROMLONG(0);
        case RB_NONE:
            appSettings->setAppendStr(0);
            return MRFROMLONG(0);
        case CK_AUTODECREMENT: {
            const MRESULT checked =
                WinSendDlgItemMsg(dialog, CK_AUTODECREMENT, BM_QUERYCHECK, MPVOID, MPVOID);
            appSettings->setAutoDecrement(static_cast<std::int32_t>(LONGFROMMR(checked)));
            return MRFROMLONG(0);
        }
        }
        break;

    case WM_CLOSE: {
        SWP swp;
        if (WinQueryWindowPos(dialog, &swp)) {
            appSettings->setPosition(swp.x, swp.y);
        }
        char parameters[TEXT_BUFFER] = "";
        WinQueryDlgItemText(dialog, EF_PARAMS, sizeof parameters, parameters);
        appSettings->setParams(parameters);
        WinPostMsg(dialog, WM_QUIT, MPVOID, MPVOID);
        break; // and on to the default handling
    }
    }
    return WinDefDlgProc(dialog, message, mp1, mp2);
}

void update_title() {
    const char *name = appSettings->algorithmName();
    if (name == nullptr) {
        return;
    }
    char title[64];
    std::snprintf(title, sizeof title, "OTP One-Time Passphrase Generator [%s]", name);
    WinSetWindowText(mainWindow, title);
}

void decrement_sequence(HWND dialog) {
    const HWND field = WinWindowFromID(dialog, EF_PARAMS);
    char text[TEXT_BUFFER] = "";
    char seed[TEXT_BUFFER];
    // The whole field (127 characters at most), so that a seed word that
    // runs to the end of a full field is never cut.
    WinQueryWindowText(field, TEXT_BUFFER, text);

    std::uint32_t number = 0;
    if (!scan_sequence(text, number, seed) || number <= 1) {
        return; // never below 1, and 0 is left alone
    }
    const int length = std::snprintf(text, sizeof text, "%u %s", number - 1, seed);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) {
        return; // longer than the field can hold: left as it was
    }
    WinSetWindowText(field, text);
}
