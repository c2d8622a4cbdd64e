/*
 * Publishes the anchor block and settings through the globals, so that code without the Session
 * can reach them.
 */
#include "globals/session.h"

#include "globals/globals.h"
#include "platform/api/pmwin.h"

Session::Session(Kind kind) {
    appAnchor = WinInitialize(0);
    if (kind == Kind::window) {
        messageQueue_ = WinCreateMsgQueue(appAnchor, 0);
        if (messageQueue_ == NULLHANDLE) {
            // ownSettings_ stays null, which makes ready() false.
            return;
        }
    }
    ownSettings_ =
        std::make_unique<OtpSettings>(kind == Kind::window ? OtpSettings::ProfileAccess::readWrite
                                                           : OtpSettings::ProfileAccess::readOnly);
    appSettings = ownSettings_.get();
}

Session::~Session() {
    // Cleared first, so that the global does not point to settings already deleted.
    appSettings = nullptr;
    ownSettings_.reset();
    if (messageQueue_ != NULLHANDLE) {
        WinDestroyMsgQueue(messageQueue_);
    }
    mainWindow = NULLHANDLE;
    WinTerminate(appAnchor);
    appAnchor = NULLHANDLE;
}
