#include "app/main_dialog.h"

#include "app/about_dialog.h"
#include "base/c_locale.h"
#include "base/secure_wipe.h"
#include "engine/challenge.h"
#include "engine/clipboard_text.h"
#include "engine/passphrase.h"
#include "globals/globals.h"
#include "resources/otpdlg2.h"
#include "settings/choices.h"
#include "settings/clipboard.h"
#include "settings/otp_settings.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

namespace {

constexpr std::size_t textBuffer = 128; // every entry field text: 127 characters
constexpr std::size_t resultBuffer = 256;
constexpr std::size_t statusBuffer = 160; // the two lines of the status line
// Fetch reads this much of the clipboard's text: a challenge a few lines
// into a login's text is found.
constexpr std::size_t fetchBuffer = 4096;

// A computation that takes longer than a slice goes on in slices of about
// this long, one for each WM_TIMER of a timer that is due at once, so that
// between two of them the window repaints, takes input and answers other
// programs (the clipboard, the window manager). One that ends within its
// first slice shows as if it had never been sliced.
using Clock = std::chrono::steady_clock;
constexpr Clock::duration sliceLength = std::chrono::milliseconds(25);
constexpr ULONG sliceTimer = 1;
constexpr ULONG sliceTimeout = 1;            // milliseconds: the slices follow each other
constexpr std::uint32_t stepsPerLook = 4096; // steps between two looks at the clock
constexpr Clock::duration progressEvery = std::chrono::milliseconds(250);

// While a computation runs in slices, these controls take no input: they
// would change what it computes from (or what follows it) under it, or
// open a box over it. The secret field is empty by then.
constexpr ULONG lockedControls[] = {
    EF_PARAMS, EF_SECRET, PB_FETCH, PB_DECREMENT, RB_WORDS,         RB_HEX,
    RB_MD4,    RB_MD5,    RB_SHA1,  PB_ABOUT,     CK_AUTODECREMENT,
};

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

bool is_locked(ULONG id) {
    return std::find(std::begin(lockedControls), std::end(lockedControls), id) !=
           std::end(lockedControls);
}

// Says in the status line what the last command did, or why it did
// nothing. The texts never hold the secret or the passphrase.
void show_status(HWND dialog, const char *text) {
    WinSetDlgItemText(dialog, ST_STATUS, text);
}

void focus_on(HWND dialog, ULONG id) {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, id));
}

void check_button(HWND dialog, ULONG button) {
    WinSendDlgItemMsg(dialog, button, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

// The passphrase on show belongs to the parameters and the choices on
// show: whatever changes one of them takes it away.
void forget_passphrase(HWND dialog) {
    WinSetDlgItemText(dialog, EF_PASSPHRASE, "");
}

// Checks the radio button that stands for chosen and clears the others of
// its group.
void show_choice(HWND dialog, const Option &chosen) {
    for (const OptionControl &control : optionControls) {
        if (control.sets.index() == chosen.index()) {
            const bool on = control.sets == chosen;
            WinSendDlgItemMsg(dialog, control.id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID);
        }
    }
}

// What a click on an algorithm's button does, and what a challenge that
// names its algorithm does first: the setting, the group's check marks
// and the title.
void choose_algorithm(HWND dialog, Algorithm algorithm) {
    appSettings->setAlgorithm(algorithm);
    show_choice(dialog, algorithm);
    update_title();
}

// Stores what a click on an option control chose. Another form or
// algorithm takes the passphrase of the one before away.
struct SetOption {
    HWND dialog;
    ULONG id;

    void operator()(Form form) const {
        if (form != appSettings->form()) {
            forget_passphrase(dialog);
        }
        appSettings->setForm(form);
    }
    void operator()(Algorithm algorithm) const {
        if (appSettings->algorithm() != algorithm) {
            forget_passphrase(dialog);
        }
        choose_algorithm(dialog, algorithm);
    }
    void operator()(LineEnd line_end) const { appSettings->setLineEnd(line_end); }
    void operator()(CheckState) const {
        const MRESULT checked = WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID);
        appSettings->setAutoDecrement(static_cast<std::int32_t>(LONGFROMMR(checked)));
    }
};

// Puts the check marks of clicked's group back as the settings have them.
void show_group_of(HWND dialog, const OptionControl &clicked) {
    if (std::holds_alternative<CheckState>(clicked.sets)) {
        const bool on = appSettings->getAutoDecrement() != 0;
        WinSendDlgItemMsg(dialog, clicked.id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID);
        return;
    }
    show_choice(dialog, std::holds_alternative<Form>(clicked.sets)
                            ? Option{appSettings->form()}
                            : Option{appSettings->algorithm().value_or(Algorithm::md4)});
}

// The status line's text at start: how a login goes, or, when the profile
// could not be read, that the choices made in the window will not be kept
// (the terminal has the line that says why).
const char *start_status() {
    return appSettings->profileKept()
               ? "Fetch or type the challenge, then type your secret pass phrase."
               : "Your settings will not be kept: see the terminal.";
}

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

// What a screen reader says beyond the controls' texts: what -1 does, and
// that the status line reports each command. The fields are named by the
// labels on their rows, the radio buttons grouped by their boxes, as the
// template lays them out.
void describe_for_screen_readers(HWND dialog) {
    char lower[] = "Lower the sequence number by one";
    WinSetPresParam(WinWindowFromID(dialog, PB_DECREMENT), PP_DESCRIPTION, sizeof lower, lower);
    ULONG status = TRUE;
    WinSetPresParam(WinWindowFromID(dialog, ST_STATUS), PP_STATUS, sizeof status, &status);
}

// A refused computation empties the passphrase field too, so that no
// earlier passphrase stands under a new challenge, and the focus goes
// where the fault is.
void refuse(HWND dialog, const char *reason, ULONG fault) {
    forget_passphrase(dialog);
    show_status(dialog, reason);
    focus_on(dialog, fault);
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

// What the status line adds about a secret and seed that compute, but
// that a server may not take: null when there is nothing to add.
const char *warning_about(const char *secret, const char *seed) {
    const bool short_secret = is_short_secret(secret);
    // The seed hash clears the eighth bit of every byte, as RFC 2289's
    // generators of old did; servers that hash the bytes as they are
    // compute another passphrase.
    const bool eight_bit = has_eighth_bit(secret) || has_eighth_bit(seed);
    if (short_secret && eight_bit) {
        return "Short for RFC 2289, and non-ASCII cut to 7 bits: servers may refuse it.";
    }
    if (short_secret) {
        return "RFC 2289 asks for a secret of at least 10 characters.";
    }
    if (eight_bit) {
        return "Non-ASCII was cut to 7 bits: servers that keep 8 will refuse this.";
    }
    return nullptr;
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

// A computation on its way, from Compute to its passphrase, its stop or
// the window's close. The secret is gone by then; the chain's value, which
// the secret gave, is wiped when the work goes.
struct Work {
    OtpChain chain;
    const char *algorithm = "";
    std::int32_t sequence = 0;
    const char *warning = nullptr;
    // Running in slices: the controls are locked and Compute reads Stop.
    bool sliced = false;
    char computeLabel[textBuffer] = "";
    Clock::time_point shown{}; // when the progress was last shown
};

// The main dialog's one computation, if one runs.
std::optional<Work> work;

// The controls back as they were before the slices, and the work gone.
void end_work(HWND dialog) {
    if (work->sliced) {
        WinStopTimer(appAnchor, dialog, sliceTimer);
        for (const ULONG id : lockedControls) {
            WinEnableWindow(WinWindowFromID(dialog, id), TRUE);
        }
        WinSetDlgItemText(dialog, PB_COMPUTE, work->computeLabel);
    }
    work.reset();
}

// The passphrase into its field, the automatic decrement, and the status
// line's word on both; the focus on Copy, so that Enter copies.
void show_passphrase(HWND dialog) {
    char passphrase[resultBuffer] = "";
    work->chain.finish(appSettings->form(), passphrase);
    const char *algorithm = work->algorithm;
    const std::int32_t sequence = work->sequence;
    const char *warning = work->warning;
    end_work(dialog);

    WinSetDlgItemText(dialog, EF_PASSPHRASE, passphrase);
    // The automatic decrement lowers the number just used; the passphrase
    // stays, for it is that number's.
    const bool lowered = appSettings->getAutoDecrement() != 0 && decrement_sequence(dialog);
    char next[32] = "";
    if (lowered) {
        std::snprintf(next, sizeof next, "; %d is next", static_cast<int>(sequence - 1));
    }
    char status[statusBuffer];
    std::snprintf(status, sizeof status, "Computed %s for sequence %d, %s%s.%s%s", algorithm,
                  static_cast<int>(sequence), form_phrase(appSettings->form()), next,
                  warning != nullptr ? " " : "", warning != nullptr ? warning : "");
    show_status(dialog, status); // in place of what the decrement said
    focus_on(dialog, PB_COPY);
}

void show_progress(HWND dialog) {
    const std::uint64_t done = work->chain.stepsDone();
    const std::uint64_t all = done + work->chain.stepsLeft();
    char status[statusBuffer];
    std::snprintf(status, sizeof status, "Computing %s for sequence %d: %d%%. Escape stops it.",
                  work->algorithm, static_cast<int>(work->sequence),
                  static_cast<int>(done * 100 / all));
    show_status(dialog, status);
    work->shown = Clock::now();
}

// Runs the work on for about a slice; true when it is done, and shown.
bool run_slice(HWND dialog) {
    const Clock::time_point end = Clock::now() + sliceLength;
    do {
        work->chain.advance(stepsPerLook);
    } while (work->chain.stepsLeft() > 0 && Clock::now() < end);
    if (work->chain.stepsLeft() > 0) {
        return false;
    }
    show_passphrase(dialog);
    return true;
}

// Compute becomes Stop and takes the focus (so that Enter or Space
// stops too), the controls of the inputs are locked, and the slices go on
// on the timer.
void start_slices(HWND dialog) {
    work->sliced = true;
    WinQueryDlgItemText(dialog, PB_COMPUTE, sizeof work->computeLabel, work->computeLabel);
    WinSetDlgItemText(dialog, PB_COMPUTE, "Stop");
    focus_on(dialog, PB_COMPUTE);
    for (const ULONG id : lockedControls) {
        WinEnableWindow(WinWindowFromID(dialog, id), FALSE);
    }
    show_progress(dialog);
    if (WinStartTimer(appAnchor, dialog, sliceTimer, sliceTimeout) == 0) {
        while (!run_slice(dialog)) { // no timer to be had: all at once, as it must be
        }
    }
}

// Nothing changes but the secret, emptied when the work began.
void stop(HWND dialog) {
    end_work(dialog);
    show_status(dialog, "Stopped before the end: nothing was computed or changed.");
    focus_on(dialog, EF_SECRET);
}

// Takes the secret (the field empties, whatever comes of it) and the
// parameters, and computes their passphrase: within its first slice, or
// on in slices. Without a secret there is nothing to compute. A challenge
// that names its algorithm first does what a click on that algorithm's
// button does.
void compute(HWND dialog) {
    if (work) {
        stop(dialog); // the button reads Stop
        return;
    }
    char parameters[textBuffer] = "";
    WinQueryDlgItemText(dialog, EF_PARAMS, sizeof parameters, parameters);
    const SecretField secret(dialog);
    Challenge challenge;
    if (const ChallengeError error = parse_challenge(parameters, challenge);
        error != ChallengeError::none) {
        refuse(dialog, challenge_error_text(error), EF_PARAMS);
        return;
    }
    if (secret.text[0] == '\0') {
        // The passphrase on show, if any, stays: it is still the one of
        // what is on show.
        show_status(dialog, "Type your secret pass phrase first.");
        focus_on(dialog, EF_SECRET);
        return;
    }
    if (challenge.algorithm) {
        choose_algorithm(dialog, *challenge.algorithm);
    }
    const std::optional<Algorithm> algorithm =
        challenge.algorithm ? challenge.algorithm : appSettings->algorithm();
    if (!algorithm) {
        refuse(dialog, passphrase_error_text(PassphraseError::algorithm), EF_PARAMS);
        return;
    }
    work.emplace();
    if (work->chain.begin(*algorithm, challenge.seed, secret.text,
                          static_cast<std::uint32_t>(challenge.sequence)) !=
        PassphraseError::none) {
        work.reset();
        refuse(dialog, passphrase_error_text(PassphraseError::memory), PB_COMPUTE);
        return;
    }
    work->algorithm = algorithm_name(*algorithm);
    work->sequence = challenge.sequence;
    work->warning = warning_about(secret.text, challenge.seed);
    if (!run_slice(dialog)) {
        start_slices(dialog);
    }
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

// Takes the challenge of the clipboard's text into the parameters field
// (find_challenge says which), or says why there is none.
void fetch(HWND dialog) {
    char text[fetchBuffer];
    const unsigned length = clipboard_fetch(text, sizeof text);
    if (length == 0) {
        show_status(dialog, "The clipboard holds no text; nothing was fetched.");
        return;
    }
    const FoundChallenge found = find_challenge(std::string_view(text, length));
    switch (found.kind) {
    case FoundChallenge::Kind::challenge:
        break;
    case FoundChallenge::Kind::passphrase:
        show_status(dialog, "The clipboard holds a passphrase, not a challenge.");
        return;
    case FoundChallenge::Kind::none:
        show_status(dialog, "The clipboard holds no challenge; nothing was fetched.");
        return;
    }
    char parameters[fetchBuffer];
    std::memcpy(parameters, text + found.offset, found.length);
    parameters[found.length] = '\0';
    WinSetDlgItemText(dialog, EF_PARAMS, parameters); // cut to the field's limit
    forget_passphrase(dialog);
    const auto blank = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return base::is_space(c); });
    };
    const std::string_view all(text, length);
    const bool whole =
        blank(all.substr(0, found.offset)) && blank(all.substr(found.offset + found.length));
    char status[statusBuffer];
    if (found.length > textBuffer - 1) {
        std::snprintf(status, sizeof status,
                      "Fetched the challenge, cut to the field's %u characters: check its seed.",
                      static_cast<unsigned>(textBuffer - 1));
    } else if (whole) {
        std::snprintf(status, sizeof status, "Fetched the parameters from the clipboard.");
    } else {
        std::snprintf(status, sizeof status, "Fetched the challenge from line %u of the clipboard.",
                      static_cast<unsigned>(found.line));
    }
    show_status(dialog, status);
}

// What the user did in an entry field.
void entry_notified(HWND dialog, ULONG id, USHORT code) {
    char status[statusBuffer];
    switch (code) {
    case EN_CHANGE:
        if (id == EF_PARAMS) {
            forget_passphrase(dialog);
        }
        break;
    case EN_OVERFLOW:
        std::snprintf(status, sizeof status,
                      id == EF_SECRET ? "Refused: the secret field holds at most %u characters."
                      : id == EF_PARAMS
                          ? "The parameters field holds at most %u characters; the rest was cut."
                          : "The passphrase field holds at most %u characters; the rest was cut.",
                      static_cast<unsigned>(textBuffer - 1));
        show_status(dialog, status);
        break;
    case EN_ENTER:
        // The login's way: the parameters, then the secret, then Compute.
        if (id == EF_PARAMS) {
            focus_on(dialog, EF_SECRET);
        } else if (id == EF_SECRET) {
            compute(dialog);
        }
        break;
    default:
        break;
    }
}

} // namespace

MRESULT MainDialogProc(HWND dialog, ULONG message, MPARAM mp1, MPARAM mp2) {
    switch (message) {
    case WM_INITDLG:
        work.reset(); // a dialog made anew has no work of an earlier one
        describe_for_screen_readers(dialog);
        show_settings(dialog);
        show_status(dialog, start_status());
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
            if (decrement_sequence(dialog)) {
                forget_passphrase(dialog);
            }
            return MRFROMLONG(0);
        case PB_ABOUT:
            WinDlgBox(HWND_DESKTOP, dialog, AboutDialogProc, NULLHANDLE, DLG_ABOUT, nullptr);
            return MRFROMLONG(0);
        case DID_CANCEL: // also the Escape key
            if (work) {
                stop(dialog);
                return MRFROMLONG(0);
            }
            [[fallthrough]];
        case PB_EXIT:
            // Closing always goes through WM_CLOSE, which stores the state.
            WinPostMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
            return MRFROMLONG(0);
        }
        break;

    case WM_CONTROL:
        if (const OptionControl *control = option_control(SHORT1FROMMP(mp1))) {
            if (work && is_locked(control->id)) {
                // A click that came with Compute, before the lock: the
                // button checked itself, but the work goes on with the
                // choice it started from.
                show_group_of(dialog, *control);
            } else {
                std::visit(SetOption{dialog, control->id}, control->sets);
            }
            return MRFROMLONG(0);
        }
        if (const ULONG id = SHORT1FROMMP(mp1);
            id == EF_PARAMS || id == EF_SECRET || id == EF_PASSPHRASE) {
            entry_notified(dialog, id, SHORT2FROMMP(mp1));
            return MRFROMLONG(0);
        }
        break;

    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == sliceTimer && work) {
            if (!run_slice(dialog) && Clock::now() - work->shown >= progressEvery) {
                show_progress(dialog);
            }
            return MRFROMLONG(0);
        }
        break;

    case WM_CLOSE: {
        if (work) {
            end_work(dialog); // a computation stops, and the parameters stay
        }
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

bool decrement_sequence(HWND dialog) {
    const HWND field = WinWindowFromID(dialog, EF_PARAMS);
    char text[textBuffer] = "";
    // The whole field (127 characters at most), so that a seed word that
    // runs to the end of a full field is never cut.
    WinQueryWindowText(field, textBuffer, text);

    Challenge challenge;
    const ChallengeError error = parse_challenge(text, challenge);
    if (error != ChallengeError::none) {
        show_status(dialog, challenge_error_text(error));
        return false;
    }
    char status[statusBuffer];
    if (challenge.sequence <= 1) { // never below 1, and 0 is left alone
        std::snprintf(status, sizeof status, "Nothing to lower: the sequence number is %d.",
                      static_cast<int>(challenge.sequence));
        show_status(dialog, status);
        return false;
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
        return false;
    }
    WinSetWindowText(field, rebuilt);
    std::snprintf(status, sizeof status, "Lowered the sequence number to %d.", lowered);
    show_status(dialog, status);
    return true;
}
