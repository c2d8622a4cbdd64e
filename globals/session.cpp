#include "globals/session.h"

#include "globals/globals.h"
#include "platform/api/pmwin.h"

Session::Session(Kind kind) {
    appAnchor = WinInitialize(0);
    if (kind == Kind::window) {
        messageQueue = WinCreateMsgQueue(appAnchor, 0);
        if (messageQueue == NULLHANDLE) {
            return;
        }
    }
    ownSettings =
        std::make_unique<OtpSettings>(kind == Kind::window ? OtpSettings::ProfileAccess::readWrite
                                                           : OtpSettings::ProfileAccess::readOnly);
    appSettings = ownSettings.get();
}

Session::~Session() {
    appSettings = nullptr;
    ownSettings.reset();
    if (messageQueue != NULLHANDLE) {
        WinDestroyMsgQueue(messageQueue);
    }
    mainWindow = NULLHANDLE;
    WinTerminate(appAnchor);
    appAnchor = NULLHANDLE;
}
