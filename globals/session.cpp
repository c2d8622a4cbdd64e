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
    own =
        std::make_unique<OtpSettings>(kind == Kind::window ? OtpSettings::ProfileAccess::readWrite
                                                           : OtpSettings::ProfileAccess::readOnly);
    appSettings = own.get();
}

Session::~Session() {
    appSettings = nullptr;
    own.reset();
    if (messageQueue != NULLHANDLE) {
        WinDestroyMsgQueue(messageQueue);
    }
    mainWindow = NULLHANDLE;
    WinTerminate(appAnchor);
    appAnchor = NULLHANDLE;
}
