#include "app/main_dialog.h"

#include "app/about_dialog.h"
#include "base/secure_wipe.h"
#include "engine/challenge.h"
#include "engine/otp_compute.h"
#include "globals/globals.h"
#include "resources/otpdlg2.h"
#include "settings/clipboard.h"
#include "settings/otp_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t TEXT_BUFFER = 128; // every entry field text: 127 characters
constexpr std::size_t RESULT_BUFFER = 256;
constexpr std::size_t STATUS_BUFFER = 64; // the longest status text has 55 characters

// Says in the status line what the last command did, or why it did
// nothing. The texts never hold the secret or the passphrase.
void show_status(HWND dialog, const char *text) {
    WinSetDlgItemText(dialog, ST_STATUS, text);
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

// The algorithm buttons by the names that the settings and the
// challenges give.
ULONG algorithm_button(const char *name) {
    static constexpr struct {
        const char *name;
        ULONG button;
    } buttons[] = {{"MD4", RB_MD4}, {"MD5", RB_MD5}, {"SHA1", RB_SHA1}};
    for (const auto &entry : buttons) {
        if (std::strcmp(entry.name, name) == 0) {
            return entry.button;
        }
    }
    return 0;
}

// Why otp_compute gave nothing for parameters that are a challenge.
const char *refusal(const Challenge &challenge) {
    if (challenge.algorithm == nullptr && appSettings->algorithmName() == nullptr) {
        return "Unknown stored algorithm: click MD4, MD5 or SHA1.";
    }
    return "Not enough memory to compute the passphrase.";
}

// A refused computation empties the passphrase field too, so that no
// earlier passphrase stands under a new challenge.
void refuse(HWND dialog, const char *reason) {
    WinSetDlgItemText(dialog, EF_PASSPHRASE, "");
    show_status(dialog, reason);
}

// Computes the passphrase of the parameters and the secret. The secret
// field is emptied first and the secret's buffer wiped afterwards,
// whatever the outcome. A challenge that names its algorithm first does
// what a click on that algorithm's button does.
void compute(HWND dialog) {
    char parameters[TEXT_BUFFER] = "";
    char secret[TEXT_BUFFER] = "";
    char result[RESULT_BUFFER] = "";
    WinQueryDlgItemText(dialog, EF_PARAMS, sizeof parameters, parameters);
    WinQueryDlgItemText(dialog, EF_SECRET, sizeof secret, secret);
    WinSetDlgItemText(dialog, EF_SECRET, "");

    Challenge challenge;
    const ChallengeError error = parse_challenge(parameters, challenge);
    if (error != ChallengeError::none) {
        base::secure_wipe(secret, sizeof secret);
        refuse(dialog, challenge_error_text(error));
        return;
    }
    if (challenge.algorithm != nullptr) {
        WinSendDlgItemMsg(dialog, algorithm_button(challenge.algorithm), BM_CLICK, MPVOID, MPVOID);
    }
    const char *passphrase = otp_compute(parameters, secret, result);
    base::secure_wipe(secret, sizeof secret);
    if (passphrase == nullptr) {
        refuse(dialog, refusal(challenge));
        return;
    }
    WinSetDlgItemText(dialog, EF_PASSPHRASE, passphrase);
    if (appSettings->getAutoDecrement() != 0) {
        decrement_sequence(dialog); // lowers the number just used
    }
    // The click's notification still waits in the queue, so a named
    // algorithm is taken from the challenge.
    const char *name =
        challenge.algorithm != nullptr ? challenge.algorithm : appSettings->algorithmName();
    char status[STATUS_BUFFER];
    std::snprintf(status, sizeof status, "Computed %s for sequence %d, %s.", name,
                  static_cast<int>(challenge.sequence),
                  appSettings->getDispWord() != 0 ? "as six words" : "in hex");
    show_status(dialog, status); // in place of what the decrement said
}

const char *copied(const char *lineEnd) {
    if (lineEnd != nullptr && lineEnd[0] == '\r') {
        return "Copied the passphrase and a carriage return.";
    }
    if (lineEnd != nullptr && lineEnd[0] == '\n') {
        return "Copied the passphrase and a line feed.";
    }
    return "Copied the passphrase, with no line end.";
}

void copy(HWND dialog) {
    char passphrase[RESULT_BUFFER] = "";
    WinQueryDlgItemText(dialog, EF_PASSPHRASE, TEXT_BUFFER, passphrase);
    if (passphrase[0] == '\0') {
        // Copying nothing would only throw away what the clipboard holds.
        show_status(dialog, "No passphrase to copy: compute one first.");
        return;
    }
    if (clipboard_copy(passphrase) == 0) {
        show_status(dialog, "Not enough memory to copy the passphrase.");
        return;
    }
    show_status(dialog, copied(appSettings->appendText()));
}

void fetch(HWND dialog) {
    char parameters[TEXT_BUFFER];
    if (clipboard_fetch(parameters, sizeof parameters) == 0) {
        show_status(dialog, "The clipboard holds no text; nothing was fetched.");
        return;
    }
    WinSetDlgItemText(dialog, EF_PARAMS, parameters);
    show_status(dialog, "Fetched the parameters from the clipboard.");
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
        case PB_COPY:
            copy(dialog);
            return MRFROMLONG(0);
        case PB_FETCH:
            fetch(dialog);
            return MRFROMLONG(0);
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
    // The whole field (127 characters at most), so that a seed word that
    // runs to the end of a full field is never cut.
    WinQueryWindowText(field, TEXT_BUFFER, text);

    Challenge challenge;
    const ChallengeError error = parse_challenge(text, challenge);
    if (error != ChallengeError::none) {
        show_status(dialog, challenge_error_text(error));
        return;
    }
    char status[STATUS_BUFFER];
    if (challenge.sequence <= 1) { // never below 1, and 0 is left alone
        std::snprintf(status, sizeof status, "Nothing to lower: the sequence number is %d.",
                      static_cast<int>(challenge.sequence));
        show_status(dialog, status);
        return;
    }
    const int lowered = challenge.sequence - 1;
    char rebuilt[TEXT_BUFFER];
    int length = 0;
    if (challenge.algorithm != nullptr) {
        // A server's line keeps everything but its number, so it can never grow.
        length = std::snprintf(rebuilt, sizeof rebuilt, "%.*s%d%s",
                               static_cast<int>(challenge.numberOffset), text, lowered,
                               text + challenge.numberOffset + challenge.numberLength);
    } else {
        length = std::snprintf(rebuilt, sizeof rebuilt, "%d %s", lowered, challenge.seed);
    }
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof rebuilt) {
        show_status(dialog, "Not lowered: the result would not fit the field.");
        return;
    }
    WinSetWindowText(field, rebuilt);
    std::snprintf(status, sizeof status, "Lowered the sequence number to %d.", lowered);
    show_status(dialog, status);
}
