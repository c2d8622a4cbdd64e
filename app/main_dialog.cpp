#include "app/main_dialog.h"

#include "app/about_dialog.h"
#include "base/secure_wipe.h"
#include "engine/challenge.h"
#include "engine/passphrase.h"
#include "globals/globals.h"
#include "resources/otpdlg2.h"
#include "settings/choices.h"
#include "settings/clipboard.h"
#include "settings/otp_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>

namespace {

constexpr std::size_t textBuffer = 128; // every entry field text: 127 characters
constexpr std::size_t resultBuffer = 256;
constexpr std::size_t statusBuffer = 64; // the longest status text has 55 characters

// The check box's state, which a click on it has just set, goes into
// autoDecrement.
struct CheckState {
    bool operator==(const CheckState &) const = default;
};

// What a click on an option control sets.
using Option = std::variant<Form, Algorithm, LineEnd, CheckState>;

struct OptionControl {
    ULONG id;
    Option sets;
};

// The option controls, in template order: the only place where a button
// stands for a choice.
constexpr OptionControl optionControls[] = {
    {RB_WORDS, Form::words}, // Display As
    {RB_HEX, Form::hex},
    {RB_MD4, Algorithm::md4}, // Hash Algorithm
    {RB_MD5, Algorithm::md5},
    {RB_SHA1, Algorithm::sha1},
    {RB_CR, LineEnd::cr}, // Append to Clipboard Copy
    {RB_LF, LineEnd::lf},
    {RB_NONE, LineEnd::none},
    {CK_AUTODECREMENT, CheckState{}}, // Automatic Decrement
};

const OptionControl *option_control(ULONG id) {
    for (const OptionControl &control : optionControls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

// The control that stands for option.
ULONG control_for(const Option &option) {
    for (const OptionControl &control : optionControls) {
        if (control.sets == option) {
            return control.id;
        }
    }
    return 0;
}

// Says in the status line what the last command did, or why it did
// nothing. The texts never hold the secret or the passphrase.
void show_status(HWND dialog, const char *text) {
    WinSetDlgItemText(dialog, ST_STATUS, text);
}

void check_button(HWND dialog, ULONG button) {
    WinSendDlgItemMsg(dialog, button, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

// What a click on an algorithm's button does, and what a challenge that
// names its algorithm does first: the setting, the group's check marks
// and the title.
void choose_algorithm(HWND dialog, Algorithm algorithm) {
    appSettings->setAlgorithm(algorithm);
    for (const OptionControl &control : optionControls) {
        if (std::holds_alternative<Algorithm>(control.sets)) {
            const bool chosen = control.sets == Option{algorithm};
            WinSendDlgItemMsg(dialog, control.id, BM_SETCHECK, MPFROMSHORT(chosen ? 1 : 0), MPVOID);
        }
    }
    update_title();
}

// Stores what a click on an option control chose.
struct SetOption {
    HWND dialog;
    ULONG id;

    void operator()(Form form) const { appSettings->setForm(form); }
    void operator()(Algorithm algorithm) const { choose_algorithm(dialog, algorithm); }
    void operator()(LineEnd line_end) const { appSettings->setLineEnd(line_end); }
    void operator()(CheckState) const {
        const MRESULT checked = WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID);
        appSettings->setAutoDecrement(static_cast<std::int32_t>(LONGFROMMR(checked)));
    }
};

// Shows the settings: position, the three radio groups, the check box and
// the parameters. A number outside a group's range checks the button of
// MD4 or NONE and stays as stored until the user clicks in that group.
void show_settings(HWND dialog) {
    const POINTL position = appSettings->getPosition();
    WinSetWindowPos(dialog, HWND_TOP, position.x, position.y, 0, 0, SWP_MOVE);

    check_button(dialog, control_for(appSettings->algorithm().value_or(Algorithm::md4)));
    check_button(dialog, control_for(appSettings->lineEnd().value_or(LineEnd::none)));
    check_button(dialog, control_for(appSettings->form()));
    if (appSettings->getAutoDecrement() != 0) {
        check_button(dialog, CK_AUTODECREMENT);
    }

    const char *params = appSettings->getParams();
    if (params != nullptr && params[0] != '\0') {
        WinSetDlgItemText(dialog, EF_PARAMS, params);
    }
}

// A refused computation empties the passphrase field too, so that no
// earlier passphrase stands under a new challenge.
void refuse(HWND dialog, const char *reason) {
    WinSetDlgItemText(dialog, EF_PASSPHRASE, "");
    show_status(dialog, reason);
}

// The secret field's text, read into a buffer of its own, and the field
// emptied at once; the buffer is wiped when it goes.
struct SecretField {
    explicit SecretField(HWND dialog) {
        WinQueryDlgItemText(dialog, EF_SECRET, sizeof text, text);
        WinSetDlgItemText(dialog, EF_SECRET, "");
    }
    ~SecretField() { base::secure_wipe(text, sizeof text); }
    SecretField(const SecretField &) = delete;
    SecretField &operator=(const SecretField &) = delete;

    char text[textBuffer] = "";
};

// Empties the secret field, whatever comes of it, then computes the
// passphrase of parameters and the field's secret into passphrase. A
// challenge that names its algorithm first does what a click on that
// algorithm's button does. Gives null, or why there is no passphrase.
const char *passphrase_from_fields(HWND dialog, const char *parameters, Challenge &challenge,
                                   char *passphrase) {
    const SecretField secret(dialog);
    if (const ChallengeError error = parse_challenge(parameters, challenge);
        error != ChallengeError::none) {
        return challenge_error_text(error);
    }
    if (challenge.algorithm) {
        choose_algorithm(dialog, *challenge.algorithm);
    }
    const PassphraseError error = compute_passphrase(challenge, appSettings->algorithm(),
                                                     appSettings->form(), secret.text, passphrase);
    return error == PassphraseError::none ? nullptr : passphrase_error_text(error);
}

const char *form_phrase(Form form) {
    switch (form) {
    case Form::words:
        break;
    case Form::hex:
        return "in hex";
    }
    return "as six words";
}

// The passphrase into its field, the automatic decrement, and the status
// line's word on both; or why there is no passphrase.
void compute(HWND dialog) {
    char parameters[textBuffer] = "";
    WinQueryDlgItemText(dialog, EF_PARAMS, sizeof parameters, parameters);
    Challenge challenge;
    char passphrase[resultBuffer] = "";
    if (const char *refusal = passphrase_from_fields(dialog, parameters, challenge, passphrase)) {
        refuse(dialog, refusal);
        return;
    }
    WinSetDlgItemText(dialog, EF_PASSPHRASE, passphrase);
    if (appSettings->getAutoDecrement() != 0) {
        decrement_sequence(dialog); // lowers the number just used
    }
    char status[statusBuffer];
    std::snprintf(status, sizeof status, "Computed %s for sequence %d, %s.",
                  appSettings->algorithmName(), static_cast<int>(challenge.sequence),
                  form_phrase(appSettings->form()));
    show_status(dialog, status); // in place of what the decrement said
}

// A number outside the group's range appends nothing (see clipboard_copy).
const char *copied(std::optional<LineEnd> line_end) {
    switch (line_end.value_or(LineEnd::none)) {
    case LineEnd::none:
        break;
    case LineEnd::cr:
        return "Copied the passphrase and a carriage return.";
    case LineEnd::lf:
        return "Copied the passphrase and a line feed.";
    }
    return "Copied the passphrase, with no line end.";
}

void copy(HWND dialog) {
    char passphrase[resultBuffer] = "";
    WinQueryDlgItemText(dialog, EF_PASSPHRASE, textBuffer, passphrase);
    if (passphrase[0] == '\0') {
        // Copying nothing would only throw away what the clipboard holds.
        show_status(dialog, "No passphrase to copy: compute one first.");
        return;
    }
    if (clipboard_copy(passphrase) == 0) {
        show_status(dialog, "Not enough memory to copy the passphrase.");
        return;
    }
    show_status(dialog, copied(appSettings->lineEnd()));
}

void fetch(HWND dialog) {
    char parameters[textBuffer];
    if (clipboard_fetch(parameters, sizeof parameters) == 0) {
        show_status(dialog, "The clipboard holds no text; nothing was fetched.");
        return;
    }
    WinSetDlgItemText(dialog, EF_PARAMS, parameters);
    show_status(dialog, "Fetched the parameters from the clipboard.");
}

// What the status line says when the window opens: that the choices made
// in it will not be kept, when the profile could not be read (the terminal
// has the line that says why); else nothing.
const char *start_status() {
    return appSettings->profileKept() ? nullptr
                                      : "Your settings will not be kept: see the terminal.";
}

} // namespace

MRESULT MainDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        show_settings(dialog);
        if (const char *status = start_status()) {
            show_status(dialog, status);
        }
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
        if (const OptionControl *control = option_control(SHORT1FROMMP(mp1))) {
            std::visit(SetOption{dialog, control->id}, control->sets);
            return MRFROMLONG(0);
        }
        break;

    case WM_CLOSE: {
        SWP swp;
        if (WinQueryWindowPos(dialog, &swp)) {
            appSettings->setPosition(swp.x, swp.y);
        }
        char parameters[textBuffer] = "";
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
    char text[textBuffer] = "";
    // The whole field (127 characters at most), so that a seed word that
    // runs to the end of a full field is never cut.
    WinQueryWindowText(field, textBuffer, text);

    Challenge challenge;
    const ChallengeError error = parse_challenge(text, challenge);
    if (error != ChallengeError::none) {
        show_status(dialog, challenge_error_text(error));
        return;
    }
    char status[statusBuffer];
    if (challenge.sequence <= 1) { // never below 1, and 0 is left alone
        std::snprintf(status, sizeof status, "Nothing to lower: the sequence number is %d.",
                      static_cast<int>(challenge.sequence));
        show_status(dialog, status);
        return;
    }
    const int lowered = challenge.sequence - 1;
    char rebuilt[textBuffer];
    int length = 0;
    if (challenge.algorithm) {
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
