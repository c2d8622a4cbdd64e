// The session of a window run, the main dialog and the message loop.
#include "app/desktop.h"

#include "app/main_dialog.h"
#include "globals/globals.h"
#include "globals/session.h"
#include "platform/api/pmwin.h"
#include "resources/otpdlg2.h"

#include <cstdio>

namespace {

constexpr char noDisplay[] =
    "vorlix: cannot open the display\n"
    "vorlix: to compute in a terminal, give the challenge: vorlix otp-md5 499 ke1234 "
    "(see vorlix --help)\n";
constexpr char noMainWindow[] = "vorlix: cannot create the main window\n";

// The main dialog and its loop, within a session that is over when this
// returns. Gives null, or what went wrong.
const char *run_main_dialog() {
    const Session session(Session::Kind::window);
    if (!session.ready()) {
        return noDisplay;
    }
    // The dialog's WM_INITDLG reads the settings, which the session made.
    mainWindow =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDialogProc, NULLHANDLE, DLG_MAIN, nullptr);
    if (mainWindow == NULLHANDLE) {
        return noMainWindow; // nothing would ever post WM_QUIT
    }
    QMSG qmsg;
    while (WinGetMsg(appAnchor, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(appAnchor, &qmsg);
    }
    return nullptr;
}

} // namespace

int run_desktop() {
    const char *failure = run_main_dialog();
    if (failure == nullptr) {
        return 0;
    }
    std::fputs(failure, stderr);
    return 1;
}
