// The anchor block and message queue, the settings, the main dialog and
// the message loop, then everything taken down in reverse order.
#include "app/desktop.h"

#include "app/main_dialog.h"
#include "globals/globals.h"
#include "platform/api/pmwin.h"
#include "resources/otpdlg2.h"
#include "settings/otp_settings.h"

#include <cstdio>

namespace {

int cannot_open_display() {
    std::fputs("vorlix: cannot open the display\n"
               "vorlix: to compute in a terminal, give the challenge: vorlix otp-md5 499 ke1234 "
               "(see vorlix --help)\n",
               stderr);
    return 1;
}

int cannot_create_main_window() {
    std::fputs("vorlix: cannot create the main window\n", stderr);
    return 1;
}

} // namespace

int run_desktop() {
    appAnchor = WinInitialize(0);
    const HMQ queue = WinCreateMsgQueue(appAnchor, 0);
    if (queue == NULLHANDLE) {
        WinTerminate(appAnchor);
        appAnchor = NULLHANDLE;
        return cannot_open_display();
    }

    // The dialog's WM_INITDLG reads the settings, and loading them needs
    // the anchor block.
    appSettings = new OtpSettings;
    mainWindow =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MainDialogProc, NULLHANDLE, DLG_MAIN, nullptr);
    const bool running = mainWindow != NULLHANDLE;

    // Without a dialog nothing would ever post WM_QUIT.
    if (running) {
        QMSG qmsg;
        while (WinGetMsg(appAnchor, &qmsg, NULLHANDLE, 0, 0)) {
            WinDispatchMsg(appAnchor, &qmsg);
        }
    }

    // Writing the profile needs the anchor block, so the settings go first.
    delete appSettings;
    appSettings = nullptr;
    WinDestroyMsgQueue(queue);
    mainWindow = NULLHANDLE;
    WinTerminate(appAnchor);
    appAnchor = NULLHANDLE;

    return running ? 0 : cannot_create_main_window();
}
