// One run of the program: its anchor block, its message queue, its
// settings and the globals that reach them, set up in one place and taken
// down in one place, in reverse order.
#pragma once

#include "platform/api/os2def.h"
#include "settings/otp_settings.h"

#include <memory>

class Session {
  public:
    enum class Kind {
        window,   // a message queue, and settings that read the profile and write it back
        terminal, // no message queue (no display), and settings that only read the profile
    };

    // Sets appAnchor, then makes the queue (a window session), then sets
    // appSettings to new settings, which read the profile with the anchor
    // block. A window session whose queue cannot be made (no display)
    // stops before the settings and is not ready.
    explicit Session(Kind kind);
    // Deletes the settings (a window session's write the profile back
    // while the anchor block is valid), destroys the queue and every
    // window of it, terminates the anchor block, and clears appSettings,
    // mainWindow and appAnchor.
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Whether everything that its kind needs was set up.
    bool ready() const { return ownSettings_ != nullptr; }
    // The settings of a session that is ready.
    OtpSettings &settings() const { return *ownSettings_; }
    // A window session's queue; null for a terminal session.
    HMQ queue() const { return messageQueue_; }

  private:
    HMQ messageQueue_ = NULLHANDLE;
    std::unique_ptr<OtpSettings> ownSettings_;
};
