// A seam for tests of the window system and of its backends: a backend of
// the test's own in place of the default one.
#pragma once

#include "platform/window/backend.h"

namespace platform {

// The backend that the window system opens from the next time it needs
// the desktop (before WinInitialize, or after the last WinTerminate); null
// goes back to the default.
void set_backend(Backend *backend);

} // namespace platform
